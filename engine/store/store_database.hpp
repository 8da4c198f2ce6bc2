#pragma once
// The SQLite side of the player store: opening and checking the file, loading its rows,
// reading what it can when the file cannot be written, salvaging the rows of a damaged
// file, writing a batch of changes in one transaction, and moving a bad file out of the way.
// Private to engine/store.
#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::store_detail {

using Value = std::variant<int, std::string>;
using Rows = std::vector<std::pair<std::string, Value>>;

struct Row {
  std::string_view key;
  const Value* value;
};

// What went wrong, with enough to tell the disk's fault from the file's.
struct Problem {
  int code = SQLITE_OK;  // SQLite's extended result code
  int systemErrno = 0;   // the OS error behind an I/O or open failure, when known
  std::string message;
};

// Who is to blame when the file cannot be used. Only the file's own content justifies
// setting it aside; the disk, the folder or another program never do.
enum class Fault {
  None,
  NotADatabase,  // not an SQLite file at all: start fresh
  Damaged,       // an SQLite file that fails its checks: salvage the rows that read
  Foreign,       // a sound database, but not a player store we can use (layout, version)
  Surroundings,  // the disk, the folder, permissions, locks, memory: keep the file
};

class StoreDatabase;

struct OpenResult {
  std::unique_ptr<StoreDatabase> db;  // a writable connection; null on any problem
  Rows rows;                          // what the file holds (empty unless db is set)
  Problem problem;                    // why db is null
  Fault fault = Fault::None;
  bool created = false;               // the file was new or empty
};

// Rows read from a file that could not be opened for writing.
struct ReadResult {
  bool ok = false;   // the rows are what the file holds
  Rows rows;
  std::string note;  // how they were read when that needed a fallback, or why it failed
};

struct SalvageResult {
  Rows rows;                         // every row that could still be read
  std::optional<std::size_t> total;  // how many the file claims to hold, when that reads
};

class StoreDatabase {
 public:
  // Opens for reading and writing, creating the file when it is missing.
  static OpenResult openFile(const std::filesystem::path& file);
  // Reads the rows without writing anything of its own: for a full disk, a read-only
  // file or folder. Tries the ordinary way, then without the shared-memory index, then
  // the main file alone (which misses changes still in the write-ahead log).
  static ReadResult readOnly(const std::filesystem::path& file);
  // Reads every row that still reads from a damaged store, from both ends of the table.
  static SalvageResult salvage(const std::filesystem::path& file);
  // Null only if SQLite cannot allocate even that.
  static std::unique_ptr<StoreDatabase> openMemory();
  ~StoreDatabase();
  StoreDatabase(const StoreDatabase&) = delete;
  StoreDatabase& operator=(const StoreDatabase&) = delete;

  // All rows or none: on failure nothing is written and the problem is returned.
  std::optional<Problem> write(const std::vector<Row>& rows);

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  using Connection = std::unique_ptr<sqlite3, Closer>;
  using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

  explicit StoreDatabase(Connection db);
  bool prepareWrites();
  int run(sqlite3_stmt* statement);

  // Declared first so it is destroyed last: statements finalize before the connection closes
  // (the last close checkpoints the WAL into the file).
  Connection db_;
  Statement begin_;
  Statement upsert_;
  Statement commit_;
  Statement rollback_;
  Problem lastProblem_;
};

// A short reason for the player and the log, naming the folder: "the disk is full (DIR)".
std::string describeSaveProblem(const Problem& problem, const std::filesystem::path& folder);

// Renames the file and its -wal, -shm and -journal companions to
// "<file>.broken-YYYYMMDD-HHMMSS...". Returns the new name of the main file, or an empty path
// with the reason in `error` if the main file could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error);

}  // namespace engine::store_detail
