#include "engine/core/library_pages.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using engine::LibraryPages;

TEST(LibraryPages, OnlyTheNamedLibrariesReadOnlyPrivateMappingsAreTaken) {
  struct Case {
    const char* line;
    const char* name;
    std::size_t bytes;  // of the line's mapping when taken, else 0
  };
  const Case cases[] = {
      {"7f0000000000-7f0000100000 r-xp 00000000 fe:00 332525   /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1", "libLLVM", 0x100000},
      {"7f0000000000-7f0000002000 r-xp 00000000 fe:00 9   /usr/lib/libLLVM.so.18.1", "libLLVM", 0x2000},
      {"7f0000000000-7f0000002000 r--p 00000000 fe:00 9   /usr/lib/libLLVM.so.18.1", "libLLVM", 0x2000},  // constants
      {"7f0000000000-7f0000002000 rw-p 00000000 fe:00 9   /usr/lib/libLLVM.so.18.1", "libLLVM", 0},  // data
      {"7f0000000000-7f0000002000 rwxp 00000000 fe:00 9   /usr/lib/libLLVM.so.18.1", "libLLVM", 0},  // writable
      {"7f0000000000-7f0000002000 r-xs 00000000 fe:00 9   /usr/lib/libLLVM.so.18.1", "libLLVM", 0},  // shared
      {"7f0000000000-7f0000002000 r--s 00000000 fe:00 9   /tmp/cache/index", "", 0},                 // shared
      {"7f0000000000-7f0000002000 r-xp 00000000 fe:00 9   /opt/libLLVM/lib/other.so", "libLLVM", 0},  // folder
      {"7f0000000000-7f0000002000 r-xp 00000000 fe:00 9   /tmp/a b/libLLVM.so", "libLLVM", 0x2000},
      {"7f0000000000-7f0000002000 r-xp 00000000 00:00 0 ", "libLLVM", 0},      // anonymous
      {"7fff00000000-7fff00002000 r-xp 00000000 00:00 0   [vdso]", "", 0},     // no file
      {"7f0000002000-7f0000000000 r-xp 00000000 fe:00 9   /usr/lib/libc.so.6", "", 0},  // backwards
      {"7f00zz000000-7f0000002000 r-xp 00000000 fe:00 9   /usr/lib/libc.so.6", "", 0},  // not a number
      {"7f0000000000-7f0000003000 r-xp 00000000 fe:00 9   /usr/lib/libc.so.6", "", 0x3000},  // every file
      {"7f0000000000-7f0000003000 r-xp", "", 0},                                      // cut short
  };
  for (const Case& c : cases) {
    const LibraryPages pages = LibraryPages::fromMaps(c.line, c.name);
    EXPECT_EQ(pages.bytes(), c.bytes) << c.line;
    EXPECT_EQ(pages.empty(), c.bytes == 0) << c.line;
  }
  // Lines add up, and the last needs no line end.
  const std::string maps = std::string(cases[0].line) + "\n" + cases[3].line + "\n" + cases[1].line;
  EXPECT_EQ(LibraryPages::fromMaps(maps, "libLLVM").bytes(), 0x102000u);

  // In the smaps layout, a mapping with pages written to (relocated by the loader) stays.
  const std::string smaps = std::string(cases[0].line) + "\nRss: 8 kB\nPrivate_Dirty:         4 kB\nSwap: 0 kB\n" +
                            cases[1].line + "\nPrivate_Dirty:         0 kB\n";
  EXPECT_EQ(LibraryPages::fromMaps(smaps, "libLLVM").bytes(), 0x2000u);
}

// The resident size of this process's mapping that starts at `at`, from its smaps.
long residentKiB(const void* at) {
  std::ifstream in("/proc/self/smaps");
  std::ostringstream start;
  start << std::hex << reinterpret_cast<std::uintptr_t>(at) << '-';
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start.str(), 0) == 0) inside = true;
    if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  return -1;
}

TEST(LibraryPages, ReleasedPagesReadTheSameAndAreNoLongerResident) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("libpages_test_" + std::to_string(::getpid()) + ".so");
  const std::size_t size = 16 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  std::ofstream(file, std::ios::binary) << bytes;
  const int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Written back, as a library's file is: pages still to be written count as dirty.
  ASSERT_EQ(::fsync(fd), 0);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  ASSERT_EQ(std::memcmp(mapped, bytes.data(), size), 0);  // every page faulted in
  const long before = residentKiB(mapped);

  const LibraryPages pages = LibraryPages::find(file.filename().string());
  EXPECT_EQ(pages.bytes(), size);
  EXPECT_TRUE(pages.release());
  const long after = residentKiB(mapped);
  EXPECT_GT(before, 0);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(std::memcmp(mapped, bytes.data(), size), 0);

  ::munmap(mapped, size);
  fs::remove(file);
}

}  // namespace
