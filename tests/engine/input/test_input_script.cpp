// Reading input scripts: what each line becomes, and the errors for bad ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/input/input.hpp"

using namespace engine;

// The text mixes a comment, a blank line, a Windows line end and stray blanks among the commands.
// The first two yield no event, so 17 lines give 15 events and event i comes from line i + 3.
TEST(InputScriptParse, EveryCommandWithItsArguments) {
  const InputScript s = parseInputScript(
      "# warm-up\n"
      "\n"
      "1.5 tap play\r\n"
      "  2.0   press 0.5 0.3  \n"
      "2.05 move 1 0\n"
      "2.1 release\n"
      "2.2 tap @Main Camera (1)\n"
      "2.5 press @Lever Knob\n"
      "2.6 release 0.25 0.75\n"
      "3.0 touch 0 began @SliderThumb\n"
      "3.2 touch 0 moved 0.1 0.9\n"
      "3.3 touch 0 stationary\n"
      "3.3 touch 1 began 0.5 0.5\n"
      "3.4 touch 1 cancelled\n"
      "9.0 touch 0 ended 0.1 0.9\n"
      "9.5 back\n"
      "10 key Space\n");
  // Stops the test here, since the indexing below needs the events. The message is read only when
  // the check fails, which is when error holds a value.
  ASSERT_TRUE(s.ok()) << s.error->message;
  ASSERT_EQ(s.events.size(), 15u);

  const ScriptEvent& tap = s.events[0];
  // Comment and blank lines count, so the number matches what an editor shows.
  EXPECT_EQ(tap.line, 3);
  EXPECT_DOUBLE_EQ(tap.time, 1.5);
  EXPECT_EQ(tap.command, ScriptCommand::Tap);
  // A tap takes an element name with or without the @. A press may also take two numbers, so there
  // the @ marks a name.
  EXPECT_EQ(tap.at->element, "play");

  const ScriptEvent& press = s.events[1];
  EXPECT_EQ(press.command, ScriptCommand::Press);
  // A target is either an element or a viewport position; an empty element name means that the
  // position applies.
  EXPECT_TRUE(press.at->element.empty());
  EXPECT_EQ(press.at->viewport, glm::vec2(0.5f, 0.3f));

  EXPECT_EQ(s.events[2].at->viewport, glm::vec2(1.0f, 0.0f));  // the screen's own edges are allowed
  EXPECT_FALSE(s.events[3].at.has_value());                   // release where it is
  EXPECT_EQ(s.events[4].at->element, "Main Camera (1)");      // names run to the end of the line
  EXPECT_EQ(s.events[5].at->element, "Lever Knob");
  EXPECT_EQ(s.events[6].at->viewport, glm::vec2(0.25f, 0.75f));

  const ScriptEvent& began = s.events[7];
  EXPECT_EQ(began.command, ScriptCommand::Touch);
  EXPECT_EQ(began.finger, 0);
  EXPECT_EQ(began.phase, TouchPhase::Began);
  EXPECT_EQ(began.at->element, "SliderThumb");
  EXPECT_EQ(s.events[8].phase, TouchPhase::Moved);
  EXPECT_EQ(s.events[9].phase, TouchPhase::Stationary);
  // Fingers are followed separately: finger 1 begins and is cancelled while finger 0 stays down.
  EXPECT_EQ(s.events[10].finger, 1);
  EXPECT_EQ(s.events[11].phase, TouchPhase::Canceled);
  EXPECT_FALSE(s.events[11].at.has_value());
  EXPECT_EQ(s.events[12].phase, TouchPhase::Ended);
  EXPECT_EQ(s.events[12].at->viewport, glm::vec2(0.1f, 0.9f));
  EXPECT_EQ(s.events[13].command, ScriptCommand::Back);
  EXPECT_EQ(s.events[14].command, ScriptCommand::Key);
  // Key names are stored in lower case, whatever the script wrote.
  EXPECT_EQ(s.events[14].key, "space");
}

// A script without commands is valid and differs from a failed one by having no error.
TEST(InputScriptParse, EmptyScriptsHaveNoEvents) {
  for (const char* text : {"", "\n\n", "# only a comment\n   \n"}) {
    const InputScript s = parseInputScript(text);
    EXPECT_TRUE(s.ok()) << text;
    EXPECT_TRUE(s.events.empty()) << text;
  }
}

TEST(InputScriptParse, BadLinesNameTheirLineAndTheFault) {
  // Holds a piece of the message rather than all of it, so the rest of the wording can change
  // without breaking the case.
  struct Case {
    const char* text;
    int line;
    const char* fragment;
  };
  const Case cases[] = {
      {"1.0 jump", 1, "unknown command \"jump\""},
      {"# c\n1.0 Tap play", 2, "unknown command \"Tap\""},
      {"abc tap play", 1, "bad time \"abc\""},
      {"1.5x tap play", 1, "bad time \"1.5x\""},
      {"nan back", 1, "bad time"},
      {"-1 back", 1, "negative"},
      {"2.0 back\n1.0 back", 2, "goes back before line 1"},
      {"1.0", 1, "missing command"},
      {"1.0 tap", 1, "tap needs an element name"},
      {"1.0 tap @", 1, "tap needs an element name"},
      {"1.0 press", 1, "press needs a position"},
      {"1.0 press 0.5", 1, "missing y"},
      {"1.0 press 0.5 abc", 1, "bad y \"abc\""},
      {"1.0 press 1.5 0.5", 1, "off the screen"},
      {"1.0 press 0.5 -0.1", 1, "off the screen"},
      {"1.0 press 0.5 0.5 0.5", 1, "unexpected \"0.5\" after press"},
      {"1.0 press @", 1, "missing element name"},
      {"1.0 back now", 1, "unexpected \"now\" after back"},
      {"1.0 key", 1, "key needs a key name"},
      {"1.0 key h j", 1, "key h: expected down or up, not \"j\""},
      {"1.0 key h down now", 1, "unexpected \"now\""},
      {"1.0 touch", 1, "finger number"},
      {"1.0 touch x began 0.5 0.5", 1, "bad finger number \"x\""},
      {"1.0 touch -1 began 0.5 0.5", 1, "bad finger number"},
      {"1.0 touch 0", 1, "needs a phase"},
      {"1.0 touch 0 pressed 0.5 0.5", 1, "unknown touch phase \"pressed\""},
      {"1.0 touch 0 began", 1, "touch began needs a position"},
      {"1.0 touch 0 began 0.5 0.5\n2.0 touch 0 moved", 2, "touch moved needs a position"},
      {"1.0 touch 0 began 0.5 0.5\n1.1 touch 0 stationary 0.5 0.5", 2, "unexpected"},
      // Scripts that could never do what they say.
      {"1.0 release", 1, "pointer is not down"},
      {"1.0 move 0.5 0.5", 1, "pointer is not down"},
      {"1.0 press 0.5 0.5\n\n2.0 press 0.5 0.5", 3, "already down (since line 1)"},
      {"1.0 press 0.5 0.5\n2.0 tap play", 2, "already down"},
      {"1.0 touch 2 moved 0.5 0.5", 1, "finger 2 is not down"},
      {"1.0 touch 0 began 0.5 0.5\n2.0 touch 0 ended\n3.0 touch 0 ended", 3, "finger 0 is not down"},
      {"1.0 touch 0 began 0.5 0.5\n2.0 touch 0 began 0.5 0.5", 2, "finger 0 is already down (since line 1)"},
  };
  for (const Case& c : cases) {
    const InputScript s = parseInputScript(c.text);
    // Has to stop the test on failure, because the lines below read the error.
    ASSERT_FALSE(s.ok()) << c.text;
    // One bad line discards the whole script, including good lines before it, as in "2.0 back"
    // followed by "1.0 back".
    EXPECT_TRUE(s.events.empty()) << c.text;
    EXPECT_EQ(s.error->line, c.line) << c.text;
    const std::string& m = s.error->message;
    // The line number must appear in the text as well as in the field, and right at its start.
    EXPECT_TRUE(m.starts_with("line " + std::to_string(c.line) + ": ")) << c.text << " -> " << m;
    EXPECT_NE(m.find(c.fragment), std::string::npos) << c.text << " -> " << m;
  }
}

TEST(InputScriptLoad, ReadsAFileAndPutsThePathInFrontOfErrors) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("trainsim_input_script_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.txt").string();
  const std::string bad = (dir / "bad.txt").string();
  // The temporary stream is closed at the end of the statement, so the text is on disk before it
  // is loaded.
  std::ofstream(good) << "1.0 tap play\n2.0 back\n";
  std::ofstream(bad) << "1.0 tap play\n2.0 bogus\n";

  const InputScript ok = loadInputScript(good);
  ASSERT_TRUE(ok.ok()) << ok.error->message;
  EXPECT_EQ(ok.events.size(), 2u);

  const InputScript wrong = loadInputScript(bad);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error->line, 2);
  // The parser's own message is kept whole, with its line number, after the path.
  EXPECT_EQ(wrong.error->message, bad + ": line 2: unknown command \"bogus\"");

  // A directory is tried as well as a missing file, because on some systems it can be opened and
  // fails only when read.
  for (const std::string& unreadable : {(dir / "missing.txt").string(), dir.string()}) {
    const InputScript missing = loadInputScript(unreadable);
    ASSERT_FALSE(missing.ok()) << unreadable;
    EXPECT_EQ(missing.error->line, 0);
    EXPECT_TRUE(missing.error->message.starts_with(unreadable + ": ")) << missing.error->message;
  }
  std::filesystem::remove_all(dir);
}
