#pragma once
// The sound clips the game can play, by name: every .wav and .ogg file of a folder, named
// after the file without its extension ("BRAKE" for BRAKE.ogg).
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

struct ClipInfo {
  std::string name;
  std::filesystem::path path;  // empty for clips registered by tests
  double seconds = 0.0;        // length; 0 when the file could not be read
};

class ClipLibrary {
 public:
  // Registers every clip of the folder; a missing folder gives an empty library.
  static ClipLibrary scan(const std::filesystem::path& folder);

  void add(ClipInfo clip);
  const ClipInfo* find(std::string_view name) const;
  std::size_t size() const { return clips_.size(); }
  const std::map<std::string, ClipInfo, std::less<>>& all() const { return clips_; }

 private:
  std::map<std::string, ClipInfo, std::less<>> clips_;
};

// Length of a WAV (PCM header) or Ogg Vorbis file in seconds; 0 when it cannot be told.
double clipLengthSeconds(const std::filesystem::path& file);

}  // namespace engine
