#include "engine/store/store_database.hpp"

#include <climits>
#include <ctime>

#include "engine/core/log.hpp"

namespace engine::store_detail {
namespace {

// Bump when the table layout changes; files with a higher number come from a newer game.
constexpr int kSchemaVersion = 1;

// The value column has no declared type on purpose: that gives it no type conversion, so each
// value keeps the storage class it was written with ("123" stays text, 123 stays an integer).
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY, value NOT NULL) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

// WAL with synchronous=NORMAL: a commit appends to the WAL with a plain write() and no fsync,
// so an end-of-frame commit costs tens of microseconds, and a committed frame survives the
// process being killed (the data is in the OS). Only a power cut can drop the last few
// commits, and even then the file stays consistent; fsyncs happen only at checkpoints.
// A rollback journal, or synchronous=FULL, would fsync on every commit: milliseconds on a
// phone's flash, every frame.
constexpr const char* kConnectionSettings =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = NORMAL;";

// A commit that cannot get the lock fails and is retried next frame, so don't stall a frame.
constexpr int kBusyTimeoutMs = 50;

struct Problem {
  int code;
  std::string message;
};

// Busy or out of memory says nothing about the file; anything else means it cannot be used.
bool isFileAtFault(int code) {
  int primary = code & 0xff;
  return primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_NOMEM;
}

Problem sqlProblem(sqlite3* db, int code) { return {code, sqlite3_errmsg(db)}; }

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Query = std::unique_ptr<sqlite3_stmt, Finalize>;

std::optional<Problem> prepare(sqlite3* db, const char* sql, Query& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  out.reset(raw);
  if (rc != SQLITE_OK) return sqlProblem(db, rc);
  return std::nullopt;
}

std::optional<Problem> execute(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return std::nullopt;
  Problem problem = sqlProblem(db, rc);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return problem;
}

// Reads a one-column, one-row result such as a pragma's.
std::optional<Problem> queryInt(sqlite3* db, const char* sql, int& value) {
  Query query;
  if (auto problem = prepare(db, sql, query)) return problem;
  int rc = sqlite3_step(query.get());
  if (rc != SQLITE_ROW) return sqlProblem(db, rc);
  value = sqlite3_column_int(query.get(), 0);
  return std::nullopt;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  int size = sqlite3_column_bytes(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
              : std::string();
}

std::optional<Problem> quickCheck(sqlite3* db) {
  Query query;
  if (auto problem = prepare(db, "PRAGMA quick_check", query)) return problem;
  int rc = sqlite3_step(query.get());
  if (rc != SQLITE_ROW) return sqlProblem(db, rc);
  std::string verdict = columnText(query.get(), 0);
  if (verdict != "ok") return Problem{SQLITE_CORRUPT, "integrity check: " + verdict};
  return std::nullopt;
}

std::optional<Problem> checkLayout(sqlite3* db) {
  struct Column {
    std::string name, type;
    int notNull, primaryKey;
    bool operator==(const Column&) const = default;
  };
  const std::vector<Column> expected = {{"key", "TEXT", 1, 1}, {"value", "", 1, 0}};
  Query query;
  if (auto problem = prepare(
          db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid", query))
    return problem;
  sqlite3_bind_text(query.get(), 1, "prefs", -1, SQLITE_STATIC);
  std::vector<Column> found;
  int rc;
  while ((rc = sqlite3_step(query.get())) == SQLITE_ROW)
    found.push_back({columnText(query.get(), 0), columnText(query.get(), 1),
                     sqlite3_column_int(query.get(), 2), sqlite3_column_int(query.get(), 3)});
  if (rc != SQLITE_DONE) return sqlProblem(db, rc);
  if (found != expected) return Problem{SQLITE_CORRUPT, "the prefs table has an unknown layout"};
  return std::nullopt;
}

// Decides whether the file is ours, new, or something else, and creates the table if new.
std::optional<Problem> checkSchema(sqlite3* db, bool& created) {
  int version = 0, tables = 0;
  if (auto problem = queryInt(db, "PRAGMA user_version", version)) return problem;
  if (auto problem = queryInt(db,
                              "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                              tables))
    return problem;
  if (version == 0 && tables == 0) {
    if (auto problem = execute(db, kConnectionSettings)) return problem;
    created = true;
    return execute(db, kCreateSchema);
  }
  if (version > kSchemaVersion)
    return Problem{SQLITE_CORRUPT, "schema version " + std::to_string(version) +
                                       " is newer than this game's " +
                                       std::to_string(kSchemaVersion)};
  if (version != kSchemaVersion)
    return Problem{SQLITE_CORRUPT, "not a player store (schema version " +
                                       std::to_string(version) + ")"};
  if (auto problem = checkLayout(db)) return problem;
  // A read-only file still loads; its commits fail and are logged.
  if (!sqlite3_db_readonly(db, "main")) return execute(db, kConnectionSettings);
  return std::nullopt;
}

std::optional<Problem> loadRows(sqlite3* db, Rows& rows) {
  Query query;
  if (auto problem = prepare(db, "SELECT key, value FROM prefs", query)) return problem;
  int rc;
  while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
    std::string key = columnText(query.get(), 0);
    switch (sqlite3_column_type(query.get(), 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 number = sqlite3_column_int64(query.get(), 1);
        if (number >= INT_MIN && number <= INT_MAX) {
          rows.emplace_back(std::move(key), static_cast<int>(number));
          continue;
        }
        break;
      }
      case SQLITE_TEXT:
        rows.emplace_back(std::move(key), columnText(query.get(), 1));
        continue;
      default:
        break;
    }
    log::warn("store: skipping key \"", key, "\": its value is neither a 32-bit int nor text");
  }
  if (rc != SQLITE_DONE) return sqlProblem(db, rc);
  return std::nullopt;
}

}  // namespace

StoreDatabase::StoreDatabase(Connection db) : db_(std::move(db)) {}

StoreDatabase::~StoreDatabase() = default;

OpenResult StoreDatabase::openFile(const std::filesystem::path& file) {
  OpenResult result;
  auto fail = [&result](const Problem& problem) {
    result.problem = problem.message;
    result.fileIsAtFault = isFileAtFault(problem.code);
    result.rows.clear();
    return std::move(result);
  };

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return fail({rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)});
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  if (auto problem = quickCheck(db.get())) return fail(*problem);
  if (auto problem = checkSchema(db.get(), result.created)) return fail(*problem);
  if (auto problem = loadRows(db.get(), result.rows)) return fail(*problem);

  std::unique_ptr<StoreDatabase> store(new StoreDatabase(std::move(db)));
  if (!store->prepareWrites()) return fail({SQLITE_ERROR, store->lastError_});
  result.db = std::move(store);
  return result;
}

std::unique_ptr<StoreDatabase> StoreDatabase::openMemory() {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK || execute(db.get(), kCreateSchema)) return nullptr;
  std::unique_ptr<StoreDatabase> store(new StoreDatabase(std::move(db)));
  if (!store->prepareWrites()) return nullptr;
  return store;
}

bool StoreDatabase::prepareWrites() {
  auto prepareOne = [this](const char* sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK) lastError_ = sqlite3_errmsg(db_.get());
    return rc == SQLITE_OK;
  };
  return prepareOne("BEGIN IMMEDIATE", begin_) &&
         prepareOne("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", upsert_) &&
         prepareOne("COMMIT", commit_) && prepareOne("ROLLBACK", rollback_);
}

int StoreDatabase::run(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_.get());
  sqlite3_reset(statement);
  return rc;
}

std::optional<std::string> StoreDatabase::write(const std::vector<Row>& rows) {
  if (run(begin_.get()) != SQLITE_DONE) return lastError_;
  for (const Row& row : rows) {
    sqlite3_stmt* upsert = upsert_.get();
    sqlite3_bind_text(upsert, 1, row.key.data(), static_cast<int>(row.key.size()), SQLITE_STATIC);
    if (const int* number = std::get_if<int>(row.value)) {
      sqlite3_bind_int(upsert, 2, *number);
    } else {
      const std::string& text = std::get<std::string>(*row.value);
      sqlite3_bind_text(upsert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    int rc = run(upsert);
    sqlite3_clear_bindings(upsert);
    if (rc != SQLITE_DONE) {
      std::string error = lastError_;
      run(rollback_.get());
      return error;
    }
  }
  if (run(commit_.get()) != SQLITE_DONE) {
    std::string error = lastError_;
    // A failed COMMIT can leave the transaction open; end it so the next try starts clean.
    if (!sqlite3_get_autocommit(db_.get())) run(rollback_.get());
    return error;
  }
  return std::nullopt;
}

std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error) {
  namespace fs = std::filesystem;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

  fs::path base = file;
  base += ".broken-";
  base += stamp;
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) {
    target = base;
    target += "-";  // appended apart: GCC 12 misreports "-" + to_string(n) under -O3
    target += std::to_string(n);
  }
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path companion = file;
    companion += suffix;
    if (!fs::exists(companion, ec)) continue;
    fs::path companionTarget = target;
    companionTarget += suffix;
    fs::rename(companion, companionTarget, ec);
    // An old WAL or journal left beside the fresh file would be replayed into it.
    if (ec) fs::remove(companion, ec);
  }
  return target;
}

}  // namespace engine::store_detail
