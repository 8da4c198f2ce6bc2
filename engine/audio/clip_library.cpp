/*
 * Finds the playable clips of a folder and works out how long each lasts from a few header fields,
 * without decoding any sound. A scan picks files by extension, measures each one and stores it in
 * a map that look-ups by name then search. A file whose bytes do not fit the expected layout still
 * gets its entry, with length 0.
 */
#include "engine/audio/clip_library.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <system_error>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/text.hpp"

namespace engine {
namespace {

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

double wavSeconds(std::span<const unsigned char> b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return 0.0;
  std::uint32_t byteRate = 0;
  // Walks the chunks, each an 8-byte header and a body. The format chunk must come before the data
  // chunk, or the byte rate is still 0 and so is the result. 176400 data bytes at 176400 bytes per
  // second give 1.0.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = le32(b.data() + at + 4);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && at + 8 + 12 <= b.size()) byteRate = le32(b.data() + at + 16);
    if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // A data size larger than the rest of the file counts only the bytes present.
      const std::size_t available = b.size() - (at + 8);
      const std::size_t bytes = size < available ? size : available;
      return byteRate ? double(bytes) / byteRate : 0.0;
    }
    // Bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1u);
  }
  return 0.0;
}

// Vorbis: the sample rate is in the identification header of the first page, the length
// in samples is the granule position of the last page.
double oggSeconds(std::span<const unsigned char> b) {
  if (b.size() < 58 || std::memcmp(b.data(), "OggS", 4) != 0) return 0.0;
  const unsigned char* id = nullptr;
  for (std::size_t i = 0; i + 16 < b.size() && i < 512; ++i) {
    if (b[i] == 1 && std::memcmp(b.data() + i + 1, "vorbis", 6) == 0) {
      id = b.data() + i;
      break;
    }
  }
  if (!id) return 0.0;
  const std::uint32_t rate = le32(id + 12);
  // Searching backwards makes the first match the last page. Starting 14 bytes before the end
  // keeps the granule's bytes 6 to 13 inside the file; 132300 samples at 44100 give 3.0.
  for (std::size_t i = b.size() - 14; i-- > 0;) {
    if (std::memcmp(b.data() + i, "OggS", 4) == 0) {
      std::uint64_t granule = 0;
      for (int k = 7; k >= 0; --k) granule = granule << 8 | b[i + 6 + std::size_t(k)];
      return rate ? double(granule) / rate : 0.0;
    }
  }
  return 0.0;
}

}  // namespace

double clipLengthSeconds(const std::filesystem::path& file) {
  const std::string data = readFile(file).value_or(std::string());
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  const std::string ext = toLowerAscii(file.extension().string());
  if (ext == ".wav") return wavSeconds(bytes);
  if (ext == ".ogg") return oggSeconds(bytes);
  return 0.0;
}

ClipLibrary ClipLibrary::scan(const std::filesystem::path& folder) {
  ClipLibrary lib;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = toLowerAscii(entry.path().extension().string());
    if (ext != ".wav" && ext != ".ogg") continue;
    lib.add({entry.path().stem().string(), entry.path(), clipLengthSeconds(entry.path())});
  }
  return lib;
}

void ClipLibrary::add(ClipInfo clip) {
  // The key is copied before the clip is moved from. A name already present is replaced, so of
  // BRAKE.wav and BRAKE.ogg the one listed later stays.
  std::string key = clip.name;
  clips_[std::move(key)] = std::move(clip);
}

const ClipInfo* ClipLibrary::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

}  // namespace engine
