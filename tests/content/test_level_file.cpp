// Reading level files: the shipped levels are sound, and a bad file is refused with a
// message naming the file and the place in it.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "content/level_file.hpp"

namespace {

using content::LevelFile;
using content::LevelFileError;
using nlohmann::json;

// The fields left out here, such as the station's zone and the horn's "to", are left out so that
// the first test can see their defaults. The main line is 400 m of straight plus a 200 m radius
// through 30 degrees, about 105 m, so it ends near 505 m and each place named below fits on it.
const char* kSmall = R"({
  "scene": "Level1", "stops": 1,
  "route": {"segments": [{"straight": 400}, {"curve": 200, "angle": 30}]},
  "junctions": [{"name": "Siding", "at": 200, "side": "left", "branch": [{"curve": 300, "angle": 10}, {"straight": 80}]}],
  "stations": [{"stop": 300}],
  "speedLimits": [{"from": 50, "to": 150, "limit": 40}],
  "horns": [{"from": 160}],
  "tutorials": [{"volume": "HornPopUp", "at": 150}]
})";

// Gives an empty string when the text parses, so a bad file that is wrongly accepted fails the
// searches below with nothing after "got: ".
std::string errorOf(const std::string& text) {
  auto r = content::parseLevelFile(text, "test.json");
  auto* bad = std::get_if<LevelFileError>(&r);
  return bad ? bad->message : std::string();
}

}  // namespace

TEST(LevelFile, ASmallFileReadsWithItsDefaultsAndTheBranchTurnsToItsSide) {
  auto r = content::parseLevelFile(kSmall, "test.json");
  // The message after << is evaluated only when the assertion fails, which is the one case where
  // the variant holds an error; std::get would throw otherwise.
  ASSERT_TRUE(std::holds_alternative<LevelFile>(r)) << std::get<LevelFileError>(r).message;
  const LevelFile& level = std::get<LevelFile>(r);
  EXPECT_EQ(level.stops, 1);
  // The file gives this station no zone, so 40 is the default.
  EXPECT_EQ(level.stations[0].zone, 40.0f);
  // The horn has no "to" either; 200 is 40 m past its "from" of 160.
  EXPECT_EQ(level.horns[0].to, 200.0f);
  ASSERT_EQ(level.junctions.size(), 1u);
  EXPECT_FALSE(level.junctions[0].right);
  EXPECT_LT(level.junctions[0].branch[0].angle, 0.0f);  // a left branch curves left
  const content::LevelLines lines = content::buildLevelLines(level);
  ASSERT_NE(lines.find("Siding"), nullptr);
  EXPECT_EQ(lines.find("Nowhere"), nullptr);
  // The branch's own numbers put its end well clear of the main line: 300 m radius through 10
  // degrees moves about 4.6 m sideways and the 80 m straight adds about 13.9 m. Lateral offsets
  // are negative on the left, so anything below -5 shows that it turned the right way.
  const auto end = lines.find("Siding")->points().back().position;
  EXPECT_LT(lines.main.project(end).lateral, -5.0f);
}

TEST(LevelFile, ABadFileNamesTheFileAndThePlace) {
  struct Case {
    // Makes one change to a sound file, so the expected message can come from that change alone.
    std::function<void(json&)> spoil;
    // Searched for as a part of the error, so a case may leave out the file name or the end of the
    // wording.
    std::string message;
  };
  // The places are JSON pointers, with list entries counted from 0. Some limits depend on other
  // parts of the file: "stops" may only be 1 because there is one station, a limit from 50 to 52
  // is 2 m long where 5 is the least, and a stop at 5000 is reported as reaching 5012, so the
  // check looks 12 m past the stop itself.
  const Case cases[] = {
      {[](json& j) { j.erase("route"); }, "test.json: /: needs \"route\""},
      {[](json& j) { j["route"]["segments"][1]["curve"] = 10; }, "test.json: /route/segments/1/curve: must lie from 60"},
      {[](json& j) { j["route"]["segments"][0] = json{{"bend", 3}}; }, "/route/segments/0: needs \"straight\""},
      {[](json& j) { j["stations"][0]["stop"] = 5000; }, "/stations/0: reaches 5012 m, beyond the end of line \"main\""},
      {[](json& j) { j["stations"][0]["line"] = "Branch"; }, "/stations/0/line: no line named \"Branch\""},
      {[](json& j) { j["stations"][0]["side"] = "up"; }, "/stations/0/side: must be \"left\" or \"right\""},
      {[](json& j) { j["stops"] = 2; }, "/stops: must lie from 1 to 1"},
      {[](json& j) { j["tutorials"][0]["volume"] = "DancePopUp"; }, "/tutorials/0/volume: \"DancePopUp\" is not a tutorial volume"},
      {[](json& j) { j["speedLimits"][0]["limit"] = "fast"; }, "/speedLimits/0/limit: must be a whole number"},
      {[](json& j) { j["speedLimits"][0]["to"] = 52; }, "/speedLimits/0/to: must lie at least 5 m beyond"},
      {[](json& j) { j["junctions"][0]["at"] = 20; }, "/junctions/0/at: the junction and its approach must lie on the main line"},
      {[](json& j) { j["junctions"].push_back(j["junctions"][0]); }, "/junctions/1/name: \"Siding\" is used by another junction"},
      {[](json& j) { j["stations"] = json::array(); }, "/: needs at least one station"},
  };
  for (const Case& c : cases) {
    // Parsed afresh for each case, so no damage carries over into the next.
    json j = json::parse(kSmall);
    c.spoil(j);
    const std::string error = errorOf(j.dump());
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
  // Text cut off in the middle has no place in the document to name, so the message gives a byte
  // position instead.
  EXPECT_NE(errorOf("{\"scene\": ").find("test.json: not JSON at byte"), std::string::npos);
  EXPECT_NE(errorOf("[1, 2]").find("test.json: /: must be an object"), std::string::npos);
  // A number no type can hold is refused too (the JSON reader throws another kind for it).
  EXPECT_NE(errorOf("{\"stops\": 8e888}").find("test.json: not readable JSON"), std::string::npos);
}

TEST(LevelFile, Level1IsTheTutorialWithTwoStationsALimitAHornAndAJunction) {
  auto r = content::loadLevelFile(1);
  ASSERT_TRUE(std::holds_alternative<LevelFile>(r)) << std::get<LevelFileError>(r).message;
  const LevelFile& level = std::get<LevelFile>(r);
  EXPECT_EQ(level.scene, "Level1");
  EXPECT_EQ(level.stops, 2);
  EXPECT_EQ(level.stations.size(), 2u);
  EXPECT_FALSE(level.speedLimits.empty());
  EXPECT_TRUE(level.speedLimits[0].watch);
  EXPECT_FALSE(level.horns.empty());
  EXPECT_FALSE(level.junctions.empty());
  // The five volume-driven pop-ups, met in the order the tutorial explains them.
  std::vector<std::string> order;
  // Starts below 0 so that a pop-up at the very start of the line would still count as further on.
  float last = -1.0f;
  for (const auto& t : level.tutorials) {
    // Strictly greater: two pop-ups at the same place would have no certain order.
    EXPECT_GT(t.place.at, last) << t.volume;
    last = t.place.at;
    order.push_back(t.volume);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"CameraPopUp", "TimePopUp", "BrakePopUp", "StopPopUp", "HornPopUp"}));
  EXPECT_LT(level.tutorials[2].place.at, level.speedLimits[0].from);  // the limit is explained before it starts
  // The zone is a length reaching back from the stop, so a stop at 300 with a zone of 40 begins at
  // 260; the pop-up must come before that.
  EXPECT_LT(level.tutorials[3].place.at, level.stations[0].stop - level.stations[0].zone);
  EXPECT_LT(level.tutorials[4].place.at, level.horns[0].from);
  EXPECT_EQ(level.objective.time, "02:50");
}
