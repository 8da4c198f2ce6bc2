#pragma once
// The read-only pages of loaded shared libraries as mapped into this process: their code
// and constants (symbol tables, literals, unwinding tables). What runs or is read only now
// and then (at start-up: the loader's symbol look-ups, constructors; or in bursts, such as
// a shader compiler's) stays resident once touched, and the kernel maps the pages around
// each one it faults in as well. Handing those pages back costs nothing but a fault when
// they are used again: they are read-only and come back from the file as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LibraryPages {
 public:
  // The read-only private mappings of the libraries whose file name (the path's last
  // part) starts with `fileName`, or of every mapped file for an empty one, read from this
  // process's memory map; those with pages written to (relocated data the loader made
  // read-only afterwards, code it had to patch) are left out. Empty where there is no such
  // map (not Linux) or no such library.
  static LibraryPages find(std::string_view fileName);
  // The same from the text of a memory map, in the layout of /proc/<pid>/maps or smaps.
  static LibraryPages fromMaps(std::string_view maps, std::string_view fileName);
  // This process's memory map in the smaps layout, which find reads (empty where there is
  // none): read it once to take the pages of several names from the same map.
  static std::string memoryMap();

  bool empty() const { return ranges_.empty(); }
  // The size of the mappings, resident or not.
  std::size_t bytes() const;
  // Drops this process's resident pages of the mappings; they fault back in from the file
  // when the code next runs. False if the system refused (nothing is lost then either).
  bool release() const;

 private:
  struct Range {
    std::uintptr_t begin, end;
  };
  std::vector<Range> ranges_;
};

}  // namespace engine
