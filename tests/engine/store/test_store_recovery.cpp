#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "engine/store/store_database.hpp"
#include "store_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;
using store_test::TempDir;

void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string readBytes(const fs::path& file) { return engine::readFile(file).value_or(std::string()); }

std::vector<std::string> brokenFiles(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& name : dir.files())
    if (name.starts_with("prefs.db.broken-")) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

void makeStore(const fs::path& file, int keys) {
  auto store = PrefsStore::open(file);
  for (int i = 0; i < keys; ++i) store->setString("key" + std::to_string(i), std::string(200, 'x'));
}

struct BadFile {
  const char* what;
  std::function<void(const fs::path&)> make;
};

TEST(PrefsStoreRecovery, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
  const std::vector<BadFile> cases = {
      {"garbage bytes",
       [](const fs::path& f) {
         std::string junk;
         for (int i = 0; i < 400; ++i) junk += "not a store ";
         writeBytes(f, junk);
       }},
      {"truncated store",
       [](const fs::path& f) {
         makeStore(f, 300);
         fs::resize_file(f, fs::file_size(f) / 2);
       }},
      {"damaged free-page list, rows still readable",
       [](const fs::path& f) {
         makeStore(f, 300);
         // Header fields: first free-list page = 5 (a page in use), one free page.
         std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(32);
         file.write("\0\0\0\x05\0\0\0\x01", 8);
       }},
      {"another program's database",
       [](const fs::path& f) {
         store_test::runSql(f, "CREATE TABLE scores (name TEXT, points INTEGER);"
                               "INSERT INTO scores VALUES ('a', 1);");
       }},
      {"prefs table with another layout",
       [](const fs::path& f) {
         store_test::runSql(f, "CREATE TABLE prefs (name TEXT, data INTEGER);"
                               "PRAGMA user_version = 1;");
       }},
      {"newer schema version",
       [](const fs::path& f) {
         makeStore(f, 1);
         store_test::runSql(f, "PRAGMA user_version = 2;");
       }},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    TempDir dir;
    const auto file = dir / "prefs.db";
    bad.make(file);
    const std::string original = readBytes(file);

    engine::LogCapture capture;
    auto store = PrefsStore::open(file);
    EXPECT_TRUE(store->entries().empty());

    auto moved = brokenFiles(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(dir.path() / moved[0]), original);
    EXPECT_TRUE(store_test::logLineHasBoth(capture, file.string(),
                                           (dir.path() / moved[0]).string()));

    // The fresh store is a good one: it keeps its data and is not moved aside again.
    store->setInt("TotalMoney", 1);
    store.reset();
    EXPECT_EQ(PrefsStore::open(file)->getInt("TotalMoney"), 1);
    EXPECT_EQ(brokenFiles(dir).size(), 1u);
  }
}

// A WAL or journal left beside a fresh file would be replayed into it, and a second breakage
// in the same second must not overwrite the first one's copy.
TEST(PrefsStoreRecovery, MovingAsideTakesTheCompanionsAndNeverOverwrites) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  std::vector<fs::path> moved;
  for (const std::string tag : {"first", "second"}) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      writeBytes(fs::path(file.string() + suffix), tag + suffix);
    std::string error;
    moved.push_back(engine::store_detail::moveAside(file, error));
    ASSERT_FALSE(moved.back().empty()) << error;
  }
  ASSERT_NE(moved[0], moved[1]);
  for (size_t i = 0; i < moved.size(); ++i) {
    const std::string tag = i == 0 ? "first" : "second";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      EXPECT_EQ(readBytes(fs::path(moved[i].string() + suffix)), tag + suffix);
      EXPECT_FALSE(fs::exists(fs::path(file.string() + suffix)));
    }
  }
}

TEST(PrefsStoreRecovery, EmptyFileIsAFreshStore) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  writeBytes(file, "");
  engine::LogCapture capture;
  {
    auto store = PrefsStore::open(file);
    EXPECT_TRUE(store->entries().empty());
    store->setInt("TotalMoney", 1);
  }
  EXPECT_EQ(PrefsStore::open(file)->getInt("TotalMoney"), 1);
  EXPECT_TRUE(brokenFiles(dir).empty());
  EXPECT_FALSE(capture.contains("warning:"));
}

TEST(PrefsStoreRecovery, MissingParentFoldersAreCreated) {
  TempDir dir;
  const auto file = dir.path() / "a" / "b" / "prefs.db";
  PrefsStore::open(file)->setInt("TotalMoney", 1);
  EXPECT_EQ(PrefsStore::open(file)->getInt("TotalMoney"), 1);
}

TEST(PrefsStoreRecovery, PathThatCannotHoldAFileFallsBackToMemory) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  fs::create_directory(file);
  engine::LogCapture capture;
  auto store = PrefsStore::open(file);
  store->setInt("TotalMoney", 3);
  store->commit();
  EXPECT_EQ(store->getInt("TotalMoney"), 3);
  EXPECT_FALSE(store->hasPendingChanges());
  EXPECT_TRUE(fs::is_directory(file));  // not ours to move
  EXPECT_TRUE(capture.contains("memory only"));
}

TEST(PrefsStoreRecovery, RowsTheStoreCannotHoldAreSkipped) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  PrefsStore::open(file)->setInt("TotalMoney", 5);
  store_test::runSql(file, "INSERT INTO prefs VALUES ('big', 4294967296), ('real', 1.5),"
                           " ('blob', x'00');");
  engine::LogCapture capture;
  auto store = PrefsStore::open(file);
  const std::vector<PrefsStore::Entry> expected = {
      {"TotalMoney", PrefsStore::Entry::Type::Int, 5, ""}};
  EXPECT_EQ(store->entries(), expected);
  for (const char* key : {"\"big\"", "\"real\"", "\"blob\""}) EXPECT_TRUE(capture.contains(key));
  EXPECT_TRUE(brokenFiles(dir).empty());
}

}  // namespace
