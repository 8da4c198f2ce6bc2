#pragma once
// The SQLite side of the player store: opening and checking the file, loading its rows,
// writing a batch of changes in one transaction, and moving an unusable file out of the way.
// Private to engine/store.
#include <sqlite3.h>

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

class StoreDatabase;

struct OpenResult {
  std::unique_ptr<StoreDatabase> db;  // null when the file cannot be used
  Rows rows;                          // what the file holds
  std::string problem;                // why db is null, for the log
  bool fileIsAtFault = false;         // the content is bad: moving the file aside helps
  bool created = false;               // the file was new or empty
};

class StoreDatabase {
 public:
  static OpenResult openFile(const std::filesystem::path& file);
  // Null only if SQLite cannot allocate even that.
  static std::unique_ptr<StoreDatabase> openMemory();
  ~StoreDatabase();
  StoreDatabase(const StoreDatabase&) = delete;
  StoreDatabase& operator=(const StoreDatabase&) = delete;

  // All rows or none: on failure nothing is written and SQLite's message is returned.
  std::optional<std::string> write(const std::vector<Row>& rows);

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
  std::string lastError_;
};

// Renames the file and its -wal, -shm and -journal companions to
// "<file>.broken-YYYYMMDD-HHMMSS...". Returns the new name of the main file, or an empty path
// with the reason in `error` if the main file could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error);

}  // namespace engine::store_detail
