// The committed art and sounds are what the game and its screens ask for by name.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"

namespace fs = std::filesystem;

namespace {

// A clip marked loop must last at least one second; the others only need a length above zero.
struct ClipCase {
  const char* name;
  bool loop;
};

// Every clip the game plays by name; loops must be long enough not to buzz when repeated.
constexpr std::array<ClipCase, 23> kClips = {{
    {"BRAKE", false},
    {"trainHorn", false},
    {"train_horn_02", false},
    {"trainBell", false},
    {"train station announcement", false},
    {"trainCrash01", false},
    {"engine_slow", true},
    {"engine_medium", true},
    {"engine_fast", true},
    {"rail_clack", true},
    {"electric_slow", true},
    {"electric_medium", true},
    {"electric_fast", true},
    {"steam_slow", true},
    {"steam_medium", true},
    {"steam_fast", true},
    {"steam_chuff", false},
    {"rail_joint", false},
    {"brake_squeal", true},
    {"button_click", false},
    {"coin", false},
    {"level_complete", false},
    {"level_failed", false},
}};

TEST(Assets, EveryClipIsAReadableOggOfSomeLength) {
  const fs::path folder = engine::assetsDir() / "audio";
  const auto library = engine::ClipLibrary::scan(folder);
  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / (std::string(c.name) + ".ogg");
    if (!fs::exists(file)) {
      // Records the failure and moves on, so one run names all the missing clips.
      ADD_FAILURE() << "missing " << file;
      continue;
    }
    const double seconds = engine::clipLengthSeconds(file);
    EXPECT_GT(seconds, 0.0);
    if (c.loop) {
      EXPECT_GE(seconds, 1.0);
    }
    const engine::ClipInfo* found = library.find(c.name);
    // The null test comes first, so a clip unknown to the library fails the check without being
    // dereferenced. The lengths are compared exactly: both must come out as the same double.
    EXPECT_TRUE(found && found->seconds == seconds) << "the library does not find the clip by its name";
  }
}

struct PictureRow {
  std::string name;
  int width = 0;
  int height = 0;
};

// The rows of the pictures' README: | `name` | design size | W x H | what it is for |
std::vector<PictureRow> readmeRows(const fs::path& readme) {
  // A README that cannot be opened yields no rows, which the test below reports through its
  // ASSERT_FALSE.
  std::ifstream in(readme);
  std::vector<PictureRow> rows;
  // Captures the name and the W x H column and skips over the design size between them. A row for
  // "panel" with design size 64 x 64 and size 128 x 96 gives panel, 128, 96; lines without a
  // backquoted name in the first column do not match.
  const std::regex row(R"(^\| `([^`]+)` \| [^|]+ \| (\d+) x (\d+) \|)");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, row)) rows.push_back({m[1], std::stoi(m[2]), std::stoi(m[3])});
  }
  return rows;
}

TEST(Assets, EveryListedPictureLoadsAtItsListedSizeAndNoneIsUnlisted) {
  const fs::path folder = engine::assetsDir() / "ui";
  const auto rows = readmeRows(folder / "README.md");
  ASSERT_FALSE(rows.empty()) << "no picture rows in " << (folder / "README.md");
  std::set<std::string> listed;
  for (const PictureRow& r : rows) {
    SCOPED_TRACE(r.name);
    // Listed before loading, so a picture that fails to load is not reported a second time as
    // missing from the README.
    listed.insert(r.name);
    const auto tex = engine::loadImageFile(folder / (r.name + ".png"));
    if (!tex) {
      ADD_FAILURE() << "does not load";
      continue;
    }
    EXPECT_EQ(tex->width, r.width);
    EXPECT_EQ(tex->height, r.height);
    bool visible = false;
    // Pixels are four bytes with alpha last, so the scan starts at byte 3 and steps by 4. It stops
    // at the first alpha above zero; a single faint pixel is enough to pass.
    for (std::size_t i = 3; i < tex->rgba.size() && !visible; i += 4) visible = tex->rgba[i] != 0;
    EXPECT_TRUE(visible) << "fully transparent";
  }
  // The reverse check: the stem drops ".png", leaving the form in which the README lists names.
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") {
      EXPECT_TRUE(listed.count(entry.path().stem().string())) << entry.path().filename() << " is not in the README";
    }
  }
}

TEST(Assets, SplashVideoIsAnMp4) {
  const fs::path file = engine::assetsDir() / "video" / "SplashVideo.mp4";
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::array<char, 8> head{};
  in.read(head.data(), head.size());
  // A file shorter than 8 bytes stops the test here, before the zeroes left in head are compared.
  ASSERT_EQ(in.gcount(), 8);
  // An MP4 file normally opens with a box made of a 4-byte size and a 4-letter type, so the type
  // is read from offset 4.
  EXPECT_EQ(std::string(head.data() + 4, 4), "ftyp") << "not an MP4 container";
}

}  // namespace
