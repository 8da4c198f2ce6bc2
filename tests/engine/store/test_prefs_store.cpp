/*
 * Exercises the preference store through its public calls: typed reads with defaults, tracking of
 * pending changes, commits and the JSON dump. Tests about lookups and types use an in-memory
 * store, while those about persistence open a file in a temporary folder and reopen it to see what
 * reached the disk. Expected warnings are counted in a LogCapture, which has to exist before the
 * calls whose lines it should see.
 */
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "store_test_support.hpp"

namespace {

using engine::PrefsStore;
using Entry = PrefsStore::Entry;
using Type = Entry::Type;
using store_test::TempDir;

// Counts lines, not occurrences: a line that holds the fragment twice adds one.
size_t linesContaining(const engine::LogCapture& capture, std::string_view fragment) {
  return static_cast<size_t>(std::count_if(
      capture.lines().begin(), capture.lines().end(),
      [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
}

TEST(PrefsStore, FreshStoreReadsDefaults) {
  auto store = PrefsStore::inMemory();
  EXPECT_EQ(store->getInt("TotalMoney"), 0);
  EXPECT_EQ(store->getInt("LastShownMGIndex", -1), -1);
  EXPECT_EQ(store->getString("sound"), "");
  EXPECT_EQ(store->getString("IsRated", "false"), "false");
  // The four reads above must not have created the keys they asked for, so the store still counts
  // as empty and unchanged.
  EXPECT_FALSE(store->hasKey("TotalMoney"));
  EXPECT_FALSE(store->hasPendingChanges());
  EXPECT_TRUE(store->entries().empty());
}

TEST(PrefsStore, KeysAndValuesAreCaseSensitive) {
  auto store = PrefsStore::inMemory();
  store->setInt("LevelXp", 50);
  store->setString("IsRated", "True");
  EXPECT_EQ(store->getInt("LevelXp"), 50);  // visible before any commit
  EXPECT_EQ(store->getInt("levelxp"), 0);
  EXPECT_FALSE(store->hasKey("LEVELXP"));
  EXPECT_EQ(store->getString("IsRated"), "True");
  EXPECT_NE(store->getString("IsRated"), "true");
}

TEST(PrefsStore, TypeMismatchReadsDefaultAndWarnsOncePerKey) {
  auto store = PrefsStore::inMemory();
  store->setString("sound", "True");
  store->setInt("TotalMoney", 500);
  // Starts after the writes, so the counts below cover what the mismatched reads log.
  engine::LogCapture capture;
  EXPECT_EQ(store->getInt("sound", 7), 7);
  EXPECT_EQ(store->getInt("sound", 7), 7);
  EXPECT_EQ(store->getString("TotalMoney", "none"), "none");
  EXPECT_TRUE(store->hasKey("sound"));
  // Two mismatched reads of this key, one line. The quotes are part of the fragment, so it matches
  // the key as the log prints it.
  EXPECT_EQ(linesContaining(capture, "\"sound\""), 1u);
  EXPECT_EQ(linesContaining(capture, "\"TotalMoney\""), 1u);
}

TEST(PrefsStore, ValuesSurviveCommitAndReopen) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  // Values at the edges of what must round-trip, including both ends of int. The lengths 7 and 3
  // keep the bytes after the embedded NUL, where a plain literal would be cut short.
  std::vector<Entry> expected = {
      {"TotalMoney", Type::Int, INT_MAX, ""},
      {"LastShownMGIndex", Type::Int, INT_MIN, ""},
      {"IsRated", Type::String, 0, "true"},
      {"digits", Type::String, 0, "123"},  // looks like a number, stays text
      {"empty", Type::String, 0, ""},      // a value, not an absent key
      {"unicode", Type::String, 0, "Grüße 🚂"},
      {std::string("nul\0key", 7), Type::String, 0, std::string("a\0b", 3)},
      {"sound", Type::Int, 1, ""},  // stored as a string first, below
  };
  // The vectors are compared element by element, so the order must match that of entries(). Keys
  // sort by byte, which puts "TotalMoney" before "digits".
  std::sort(expected.begin(), expected.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  {
    auto store = PrefsStore::open(file);
    // Committed as text first, then overwritten with the int 1 in the loop, so the second commit
    // has to replace the stored type along with the value.
    store->setString("sound", "True");
    store->commit();
    for (const Entry& e : expected) {
      if (e.type == Type::Int)
        store->setInt(e.key, e.intValue);
      else
        store->setString(e.key, e.stringValue);
    }
    store->commit();
    EXPECT_EQ(store->entries(), expected);
  }
  // The block above has closed the first store, so this compares what a new one loads from the
  // file.
  EXPECT_EQ(PrefsStore::open(file)->entries(), expected);
}

TEST(PrefsStore, OnlyRealChangesArePendingAndTheDestructorCommitsThem) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  {
    auto store = PrefsStore::open(file);
    store->setInt("TotalMoney", 100);
    store->setString("sound", "True");
    EXPECT_TRUE(store->hasPendingChanges());
    store->commit();
    EXPECT_FALSE(store->hasPendingChanges());

    // Components rewrite unchanged values every frame; those frames need no commit.
    store->setInt("TotalMoney", 100);
    store->setString("sound", "True");
    EXPECT_FALSE(store->hasPendingChanges());

    store->setInt("TotalXP", 5);  // left for the destructor
  }
  // Opened after the block ends, since the first store's destructor is what writes TotalXP.
  auto reopened = PrefsStore::open(file);
  EXPECT_EQ(reopened->getInt("TotalMoney"), 100);
  EXPECT_EQ(reopened->getInt("TotalXP"), 5);
}

TEST(PrefsStore, FailedCommitKeepsChangesForTheNextTry) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  auto store = PrefsStore::open(file);
  store->setInt("TotalMoney", 1);
  store->commit();

  // Another writer holding the lock stands in for a full or read-only disk.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes SQLite's write lock right away rather than at the first write, so the store's
  // commits below run into it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  engine::LogCapture capture;
  store->setInt("TotalMoney", 2);
  // Two commits under the lock, so that the line count below can show the failure is logged once.
  store->commit();
  store->commit();
  EXPECT_TRUE(store->hasPendingChanges());
  EXPECT_EQ(store->getInt("TotalMoney"), 2);
  EXPECT_EQ(linesContaining(capture, "database is locked"), 1u);  // not once per frame

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store->commit();
  EXPECT_FALSE(store->hasPendingChanges());
  // Closes the store before the file is read again. Nothing was pending any more, so the 2 found
  // there came from the commit above and not from the destructor.
  store.reset();
  EXPECT_EQ(PrefsStore::open(file)->getInt("TotalMoney"), 2);
}

TEST(PrefsStore, JsonDumpHoldsEveryKeyWithTypeAndEscapedValue) {
  auto store = PrefsStore::inMemory();
  store->setInt("TotalMoney", -5);
  store->setString("quote\"key", "line\nbreak \\ \"quoted\"\t\x01");
  store->setString("notUtf8", "\xff\xfe");

  // nlohmann reads a braced list of pairs that start with a string as an object. Neither byte of
  // "\xff\xfe" is valid UTF-8, so each is expected as U+FFFD, which is EF BF BD: two bytes in, six
  // out.
  nlohmann::json expected = {
      {"TotalMoney", {{"type", "int"}, {"value", -5}}},
      {"quote\"key", {{"type", "string"}, {"value", "line\nbreak \\ \"quoted\"\t\x01"}}},
      {"notUtf8", {{"type", "string"}, {"value", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
  };
  // Compares parsed values, so the dump's whitespace and key order do not matter.
  EXPECT_EQ(nlohmann::json::parse(store->toJson()), expected);
}

}  // namespace
