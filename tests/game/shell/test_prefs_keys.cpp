/*
 * Checks the exact text of the built store keys, such as "4_Start" for level 4. Saved values are
 * found by these strings, so a changed spelling would leave what players have stored under the old
 * key unread.
 */
#include <gtest/gtest.h>

#include "game/shell/prefs_keys.hpp"

namespace {

namespace keys = game::keys;

TEST(PrefsKeys, BuiltKeysJoinPlainDecimalNumbers) {
  const struct {
    std::string built;
    const char* expected;
  } cases[] = {
      {keys::train(3), "train3"},
      {keys::train(8), "train8"},
      {keys::levelStart(4), "4_Start"},
      {keys::levelComplete(9), "9_Complete"},
      {keys::levelFail(1), "1_Fail"},
      {keys::levelStart(10), "10_Start"},
      {keys::pexoNormal("LC"), "Pexo_Normal_LC"},
      {keys::pexoNormal(""), "Pexo_Normal_"},
      {keys::gameVideoFileName(0), "GameVideoFileName_0"},
      {keys::gameVideoFileName(12), "GameVideoFileName_12"},
      {keys::miniGameVideoFileName(2), "MiniGameVideoFileName_2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

}  // namespace
