#include "engine/core/library_pages.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/files.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {
namespace {

// The next field of a maps line, split at spaces; `rest` keeps what follows.
std::string_view field(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view f = rest.substr(0, end);
  rest.remove_prefix(end);
  return f;
}

bool hex(std::string_view text, std::uintptr_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

LibraryPages LibraryPages::fromMaps(std::string_view maps, std::string_view fileName) {
  LibraryPages code;
  bool taken = false;  // the mapping of the last header line was taken
  while (!maps.empty()) {
    const std::size_t eol = std::min(maps.find('\n'), maps.size());
    std::string_view rest = maps.substr(0, eol);
    maps.remove_prefix(std::min(eol + 1, maps.size()));
    const std::string_view span = field(rest);
    if (!span.empty() && span.back() == ':') {
      // A field of smaps under the mapping: one with pages written to is not as the file
      // holds it (relocated data, patched code), and releasing those pages would lose them.
      if (taken && span == "Private_Dirty:" && field(rest) != "0") code.ranges_.pop_back();
      if (span == "Private_Dirty:") taken = false;
      continue;
    }
    taken = false;
    const std::string_view perms = field(rest);
    field(rest);  // offset
    field(rest);  // device
    field(rest);  // inode
    const std::size_t pathStart = rest.find_first_not_of(' ');
    if (pathStart == std::string_view::npos) continue;  // anonymous memory
    const std::string_view path = rest.substr(pathStart);
    if (path.front() != '/') continue;  // [heap], [vdso] and the like
    const std::string_view name = path.substr(path.rfind('/') + 1);
    // Read-only and private: how the loader maps a library's code and constants.
    if (perms.size() != 4 || perms[0] != 'r' || perms[1] != '-' || perms[3] != 'p') continue;
    if (name.substr(0, fileName.size()) != fileName) continue;
    const std::size_t dash = span.find('-');
    Range r{};
    if (dash == std::string_view::npos || !hex(span.substr(0, dash), r.begin) || !hex(span.substr(dash + 1), r.end) ||
        r.end <= r.begin)
      continue;
    code.ranges_.push_back(r);
    taken = true;
  }
  return code;
}

std::string LibraryPages::memoryMap() {
#if defined(__linux__)
  return readFile("/proc/self/smaps").value_or(std::string());
#else
  return {};
#endif
}

LibraryPages LibraryPages::find(std::string_view fileName) { return fromMaps(memoryMap(), fileName); }

std::size_t LibraryPages::bytes() const {
  std::size_t total = 0;
  for (const Range& r : ranges_) total += r.end - r.begin;
  return total;
}

bool LibraryPages::release() const {
  bool ok = true;
#if defined(__linux__)
  // Only for pages nobody wrote to is this lossless; a read-only private mapping has none.
  for (const Range& r : ranges_)
    ok = madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED) == 0 && ok;
#endif
  return ok;
}

}  // namespace engine
