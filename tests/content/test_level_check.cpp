// The level checker finds what would make a level unfair or unwinnable, and names it. Each
// case breaks one thing in a level that passes (the game's own "Level2").
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "content/level_check.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/files.hpp"

namespace {

using nlohmann::json;

// An unreadable file gives a null json, which the passing-level test asserts against before it
// goes on; text that is not valid JSON makes json::parse throw.
json shippedLevel(int number) {
  auto text = engine::readFile(engine::assetsDir() / "levels" / ("level" + std::to_string(number) + ".json"));
  return text ? json::parse(*text) : json();
}

// Turns the edited document back into text, so that it goes through the same parser as a level
// file. A parse error becomes the one entry in problems, so a case whose edit stops the parser
// fails with that message in its output rather than with an exception from std::get.
content::LevelCheck check(const json& doc, const std::string& file = "levels/level2.json") {
  auto parsed = content::parseLevelFile(doc.dump(), file);
  if (auto* error = std::get_if<content::LevelFileError>(&parsed)) {
    content::LevelCheck failed;
    failed.problems.push_back("does not parse: " + error->message);
    return failed;
  }
  return content::checkLevel(std::get<content::LevelFile>(parsed));
}

// One string lets a single find look through every problem, and a failed expectation can print
// them all.
std::string allProblems(const content::LevelCheck& c) {
  std::string out;
  for (const auto& p : c.problems) out += p + "\n";
  return out;
}

// The fault cases lean on this one: they start from the same level, so their failures count as the
// edit's doing only while the unedited level passes.
TEST(LevelCheck, TheShippedLevelPasses) {
  const json level = shippedLevel(2);
  ASSERT_FALSE(level.is_null());
  const content::LevelCheck c = check(level);
  EXPECT_TRUE(c.ok()) << allProblems(c);
  EXPECT_EQ(c.destination, "Surabaya");
  EXPECT_GT(c.leastXp, c.xpTarget);
  EXPECT_GE(c.margin, 0.145f);
}

// Each case names a piece of the message its edit must bring out. The match is a substring search
// over all problems, so an edit may cause other problems too, but failing for another reason alone
// is not enough.
TEST(LevelCheck, EachFaultIsNamed) {
  struct Case {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* mentions;
  } cases[] = {
      {"the destination is not the last station", [](json& l) { l["stations"].back()["name"] = "Nowhere"; },
       "not the destination"},
      {"a stop count the way cannot reach", [](json& l) { l["stops"] = 1; }, "\"stops\" is 1"},
      {"a night level in daylight", [](json& l) { l["night"] = false; }, "night level"},
      {"the turn pop-ups left out", [](json& l) { l["tutorials"] = json::array(); }, "LeftTurnTrigger"},
      {"two stop zones on top of each other",
       [](json& l) {
         // The second stop lands 30 m past the first wherever that one is. The "line" key goes as
         // well, so that the new distance is not read along whatever line the station named.
         l["stations"][1]["stop"] = l["stations"][0]["stop"].get<double>() + 30.0;
         l["stations"][1].erase("line");
       },
       "within 20 m"},
      {"a crash volume on the way", [](json& l) { l["crashes"].push_back({{"from", 300}, {"to", 310}}); },
       "crash volume at 300 m"},
      {"a horn zone over a stop",
       [](json& l) { l["horns"].push_back({{"from", l["stations"][0]["stop"].get<double>() - 20.0}}); },
       "overlaps the stop"},
      {"two speed limits that overlap",
       [](json& l) {
         // The added limit begins 10 m after the first one and ends where it ends, so the overlap
         // follows the level's own numbers.
         const json first = l["speedLimits"][0];
         l["speedLimits"].push_back({{"from", first["from"].get<double>() + 10.0}, {"to", first["to"]}, {"limit", 30}});
       },
       "overlap"},
      {"a sharp curve with no limit posted",
       [](json& l) { l["route"]["segments"].insert(l["route"]["segments"].begin() + 1, json{{"curve", 80}, {"angle", 20}}); },
       "post a limit"},
      {"an objective that tells another time", [](json& l) { l["objective"]["time"] = "03:00"; }, "03:20"},
      {"a countdown too short for the way (Level1 has 170 s)",
       [](json& l) { l["scene"] = "Level1"; }, "leaves"},
      {"a kind of country the game does not draw", [](json& l) { l["scenery"]["set"] = "moon"; }, "none of plains"},
      {"a tunnel running past the end of the line",
       [](json& l) { l["scenery"]["tunnels"] = json::array({json{{"from", 50000}, {"to", 50200}}}); },
       "beyond the end of line"},
      {"points laid on a grade",
       [](json& l) {
         // Every segment gets the grade, so the points lie on one wherever the route has them.
         for (json& seg : l["route"]["segments"]) seg["grade"] = 1.5;
       },
       "needs level track"},
      {"a crossing with no train to open it",
       [](json& l) {
         // The crossing waits on signal 1, and with the train list emptied nothing is left to open
         // it.
         l["crossings"] = json::array({json{{"signal", 1}, {"at", 200}, {"approach", 100}}});
         l["aiTrains"] = json::array();
       },
       "stays shut"},
      {"an XP target the way cannot pay (Level3 wants 500)",
       [](json& l) { l["scene"] = "Level3"; l["horns"] = json::array(); }, "earns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loaded afresh for each case, so one edit never carries over into the next.
    json level = shippedLevel(2);
    c.breakIt(level);
    const content::LevelCheck result = check(level);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(allProblems(result).find(c.mentions), std::string::npos) << allProblems(result);
  }
}

TEST(LevelPath, AWayOntoABranchCountsItsStationsAlongIt) {
  // Level2 leaves the main line at its right junction; its destination stands on the branch.
  auto parsed = content::parseLevelFile(shippedLevel(2).dump(), "levels/level2.json");
  ASSERT_TRUE(std::holds_alternative<content::LevelFile>(parsed));
  const auto& level = std::get<content::LevelFile>(parsed);
  const content::LevelPath path = content::buildLevelPath(level);
  ASSERT_FALSE(path.branch.empty());
  ASSERT_EQ(path.stops.size(), 2u);
  EXPECT_TRUE(path.stops.back().last);
  // Distances along the way run on from the main line into the branch, so a stop on the branch has
  // a zone beginning beyond branchFrom.
  EXPECT_GT(path.stops.back().zoneFrom, path.branchFrom);
  // The main line beyond the points, with its buffer stops, is not on the way.
  EXPECT_FALSE(path.along("main", path.branchFrom + 100.0f));
  EXPECT_TRUE(path.crashes.empty());
  int taken = 0;
  for (const auto& j : path.junctions) taken += j.take ? 1 : 0;
  EXPECT_EQ(taken, 1);
}

TEST(LevelPath, ACarefulDriverLosesTimeOnlyToACrossingStillShut) {
  // Level2 with a crossing before its first station, opened by a freight train (model 7)
  // that wakes as the driver sets off: how long that train takes decides the driver's loss.
  const auto timed = [](const json& doc) {
    auto parsed = content::parseLevelFile(doc.dump(), "levels/level2.json");
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda returning a
    // PathTiming cannot do. After a failed parse the std::get below throws.
    EXPECT_TRUE(std::holds_alternative<content::LevelFile>(parsed));
    const content::LevelPath path = content::buildLevelPath(std::get<content::LevelFile>(parsed));
    // The same train and the same share of care in every run, so a difference in time comes from
    // the crossing alone.
    return content::timePath(path, content::trainModels().front(), content::kCarefulShare);
  };
  const content::PathTiming open = timed(shippedLevel(2));
  struct Case {
    const char* what;
    // With 500 m before the crossing, starts of 480, 400 and 20 leave the freight train 20, 100
    // and 480 m to go.
    float start;  // along the AI line, 500 m long before the crossing
    int torque;
    // Two separate outcomes: in the middle case the driver has begun to slow, so time is lost, yet
    // never comes to a wait.
    bool slower, waits;
  } cases[] = {
      {"through before the driver slows down", 480.0f, 200, false, false},
      {"through while the driver slows down", 400.0f, 100, true, false},
      {"still far off when the driver gets there", 20.0f, 50, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json level = shippedLevel(2);
    level["crossings"] = json::array({json{{"signal", 1}, {"at", 450}, {"before", 500}, {"after", 350}}});
    level["aiTrains"] = json::array(
        {json{{"kind", "wheels"}, {"train", 7}, {"crossing", 1}, {"start", c.start}, {"torque", c.torque}, {"wake", 50}}});
    const content::PathTiming t = timed(level);
    // A second of slack keeps small differences in the timing from counting as a delay.
    EXPECT_EQ(t.driveSeconds > open.driveSeconds + 1.0f, c.slower) << t.driveSeconds << " s, open " << open.driveSeconds;
    EXPECT_EQ(t.waitSeconds > 0.0f, c.waits) << t.waitSeconds;
    // Standing there costs the wait and more: the slowing down and the pulling away again.
    if (c.waits) {
      EXPECT_GT(t.driveSeconds, open.driveSeconds + t.waitSeconds + 5.0f);
    }
    EXPECT_GE(t.xp, open.xp);  // the clock's XP run on while the train waits
  }
}

}  // namespace
