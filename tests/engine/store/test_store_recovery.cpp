/*
 * Damages store files in known ways and checks what opening them leaves behind. Most tests follow
 * one path: build a file, spoil it, open it with PrefsStore, then look at the entries, the log and
 * the folder. A file that cannot be used as it is should turn up unchanged under a ".broken-"
 * name, next to a fresh store holding whatever rows could be saved. An empty file, missing folders
 * or single unusable rows must not cause such a move. The stores are closed before their files are
 * spoiled or reopened, because closing writes the pending changes.
 */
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

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// bytes are in the file on return.
void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be read gives the same empty string as an empty one.
std::string readBytes(const fs::path& file) { return engine::readFile(file).value_or(std::string()); }

// Leaves out the companions moved along with a store, so the size is the number of stores moved
// aside. Sorted because directory iteration has no set order.
std::vector<std::string> brokenFiles(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& name : dir.files())
    if (name.starts_with("prefs.db.broken-") && !name.ends_with("-wal") && !name.ends_with("-shm") &&
        !name.ends_with("-journal"))
      names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// Relies on the store's destructor to commit, so the file is complete and closed when this
// returns.
void makeStore(const fs::path& file, int keys) {
  auto store = PrefsStore::open(file);
  for (int i = 0; i < keys; ++i) store->setString("key" + std::to_string(i), std::string(200, 'x'));
}

struct BadFile {
  const char* what;
  std::function<void(const fs::path&)> make;
};

TEST(PrefsStoreRecovery, FileThatIsNoPlayerStoreIsMovedAsideAndAFreshStoreStarts) {
  const std::vector<BadFile> cases = {
      {"garbage bytes",
       [](const fs::path& f) {
         // 400 times 12 characters gives 4800 bytes, with no SQLite header at the start.
         std::string junk;
         for (int i = 0; i < 400; ++i) junk += "not a store ";
         writeBytes(f, junk);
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
         // A real store in all but its version number, so the version alone must get it moved
         // aside.
         makeStore(f, 1);
         store_test::runSql(f, "PRAGMA user_version = 2;");
       }},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    TempDir dir;
    const auto file = dir / "prefs.db";
    bad.make(file);
    // Taken after the damage and before the open, to show later that the moved copy is byte for
    // byte the same.
    const std::string original = readBytes(file);

    engine::LogCapture capture;
    auto store = PrefsStore::open(file);
    EXPECT_TRUE(store->entries().empty());
    EXPECT_TRUE(store->canSave()) << store->saveProblem();

    auto moved = brokenFiles(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(dir.path() / moved[0]), original);
    EXPECT_TRUE(store_test::logLineHasBoth(capture, file.string(),
                                           (dir.path() / moved[0]).string()));

    // The fresh store is a good one: it keeps its data and is not moved aside again.
    store->setInt("TotalMoney", 1);
    // Commits and closes, so the next line reads the value from the file.
    store.reset();
    EXPECT_EQ(PrefsStore::open(file)->getInt("TotalMoney"), 1);
    EXPECT_EQ(brokenFiles(dir).size(), 1u);
  }
}

// Overwrites page `page` (1-based) of an SQLite file with garbage.
void damagePage(const fs::path& f, std::size_t page) {
  const std::size_t pageSize = 4096;
  // Opening for both reading and writing keeps the rest of the file; writing alone would truncate
  // it. Page 10, for example, starts at 9 * 4096 = 36864.
  std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>((page - 1) * pageSize));
  const std::string junk(pageSize, '\x5a');
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST(PrefsStoreRecovery, DamagedStoreKeepsEveryRowThatStillReads) {
  constexpr size_t kKeys = 300;  // 200-byte values: about twenty leaf pages
  struct Damage {
    const char* what;
    std::function<void(const fs::path&)> apply;
    // A lower bound on the rows recovered.
    size_t leastSaved;  // kKeys: every row still reads
  };
  const std::vector<Damage> cases = {
      {"damaged free-page list",
       [](const fs::path& f) {
         // Header fields: first free-list page = 5 (a page in use), one free page.
         std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
         // Both fields are four-byte big-endian numbers, at offsets 32 and 36. The length 8 is
         // passed because the literal begins with NUL bytes. No table row is touched, so all 300
         // keys are expected back.
         file.seekp(32);
         file.write("\0\0\0\x05\0\0\0\x01", 8);
       },
       kKeys},
      {"one leaf page overwritten", [](const fs::path& f) { damagePage(f, 10); }, kKeys / 2},
      // A file shorter than its header says reads no rows at all: a fresh start, no crash.
      {"truncated store", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, 0},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.what);
    TempDir dir;
    const auto file = dir / "prefs.db";
    makeStore(file, static_cast<int>(kKeys));
    damage.apply(file);
    const std::string original = readBytes(file);

    engine::LogCapture capture;
    // Outlives the store, so the rows can be compared with the reopened file further down.
    std::vector<PrefsStore::Entry> saved;
    {
      auto store = PrefsStore::open(file);
      saved = store->entries();
      EXPECT_TRUE(store->canSave()) << store->saveProblem();
      EXPECT_FALSE(store->hasPendingChanges()) << "the saved rows are in the fresh file already";
    }
    EXPECT_GE(saved.size(), damage.leastSaved);
    // Where rows may be lost, some must be, or the damage missed its target: 150 to 299 keys for
    // the overwritten page, 0 to 299 for the truncated file.
    if (damage.leastSaved < kKeys) {
      EXPECT_LT(saved.size(), kKeys);
    }
    // A row that was saved must be whole, with no garbage from the damaged page in its key or
    // value.
    for (const auto& entry : saved) {
      EXPECT_TRUE(entry.key.starts_with("key")) << entry.key;
      EXPECT_EQ(entry.stringValue, std::string(200, 'x')) << entry.key;
    }
    EXPECT_TRUE(capture.contains("saved " + std::to_string(saved.size()) + " keys"));
    if (damage.leastSaved == kKeys) {
      EXPECT_TRUE(capture.contains("lost 0"));
    }

    auto moved = brokenFiles(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(dir.path() / moved[0]), original);
    // The saved rows are on disk in a sound file.
    EXPECT_EQ(PrefsStore::open(file)->entries(), saved);
    EXPECT_EQ(brokenFiles(dir).size(), 1u);
  }
}

// A WAL or journal left beside a fresh file would be replayed into it, and a second breakage
// in the same second must not overwrite the first one's copy.
TEST(PrefsStoreRecovery, MovingAsideTakesTheCompanionsAndNeverOverwrites) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  std::vector<fs::path> moved;
  // The second round puts new files at the same path right after the first was moved away.
  // Contents are the tag plus the suffix, such as "first-wal", so a mixed-up or overwritten file
  // shows.
  for (const std::string tag : {"first", "second"}) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      writeBytes(fs::path(file.string() + suffix), tag + suffix);
    std::string error;
    // An empty path means the move failed, with the reason in `error`.
    moved.push_back(engine::store_detail::moveAside(file, error));
    ASSERT_FALSE(moved.back().empty()) << error;
  }
  ASSERT_NE(moved[0], moved[1]);
  // Checked after both moves, since the second one is what could have overwritten the first copy.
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
  // SQLite takes a file of zero bytes as an empty database, so there is nothing to move aside or
  // warn about.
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
  // The temporary store is destroyed at the end of the statement, which commits the value before
  // the next line opens the file.
  PrefsStore::open(file)->setInt("TotalMoney", 1);
  EXPECT_EQ(PrefsStore::open(file)->getInt("TotalMoney"), 1);
}

TEST(PrefsStoreRecovery, RowsTheStoreCannotHoldAreSkipped) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  PrefsStore::open(file)->setInt("TotalMoney", 5);
  // 4294967296 is 2^32, too large for a 32-bit int, and cutting it down to 32 bits would give 0.
  // The other two rows have SQLite types that are neither integer nor text.
  store_test::runSql(file, "INSERT INTO prefs VALUES ('big', 4294967296), ('real', 1.5),"
                           " ('blob', x'00');");
  // Set up before the open, because the rows are read and the skipped keys logged while the store
  // loads.
  engine::LogCapture capture;
  auto store = PrefsStore::open(file);
  const std::vector<PrefsStore::Entry> expected = {
      {"TotalMoney", PrefsStore::Entry::Type::Int, 5, ""}};
  EXPECT_EQ(store->entries(), expected);
  for (const char* key : {"\"big\"", "\"real\"", "\"blob\""}) EXPECT_TRUE(capture.contains(key));
  // Unusable rows do not condemn the file: it stays in place and its good row is kept.
  EXPECT_TRUE(brokenFiles(dir).empty());
}

}  // namespace
