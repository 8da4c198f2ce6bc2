#include "engine/store/store_database.hpp"

#include <cerrno>
#include <climits>
#include <ctime>
#include <set>

#include "engine/core/log.hpp"

namespace engine::store_detail {
namespace {

namespace fs = std::filesystem;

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

struct Failure {
  Problem problem;
  Fault fault;
};

Fault faultOf(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
      return Fault::NotADatabase;
    case SQLITE_CORRUPT:
      return Fault::Damaged;
    default:
      return Fault::Surroundings;
  }
}

Problem problemOf(sqlite3* db, int code) {
  if (!db) return {code, 0, sqlite3_errstr(code)};
  return {sqlite3_extended_errcode(db), sqlite3_system_errno(db), sqlite3_errmsg(db)};
}

Failure sqlFailure(sqlite3* db, int code) {
  Problem problem = problemOf(db, code);
  return {problem, faultOf(problem.code)};
}

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Query = std::unique_ptr<sqlite3_stmt, Finalize>;
struct Close {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Close>;

std::optional<Failure> prepare(sqlite3* db, const char* sql, Query& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  out.reset(raw);
  if (rc != SQLITE_OK) return sqlFailure(db, rc);
  return std::nullopt;
}

std::optional<Failure> execute(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return std::nullopt;
  Failure failure = sqlFailure(db, rc);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return failure;
}

// Reads a one-column, one-row result such as a pragma's.
std::optional<Failure> queryInt(sqlite3* db, const char* sql, sqlite3_int64& value) {
  Query query;
  if (auto failure = prepare(db, sql, query)) return failure;
  int rc = sqlite3_step(query.get());
  if (rc != SQLITE_ROW) return sqlFailure(db, rc);
  value = sqlite3_column_int64(query.get(), 0);
  return std::nullopt;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  int size = sqlite3_column_bytes(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
              : std::string();
}

std::optional<Failure> quickCheck(sqlite3* db) {
  Query query;
  if (auto failure = prepare(db, "PRAGMA quick_check", query)) return failure;
  int rc = sqlite3_step(query.get());
  if (rc != SQLITE_ROW) return sqlFailure(db, rc);
  std::string verdict = columnText(query.get(), 0);
  if (verdict != "ok") return Failure{{SQLITE_CORRUPT, 0, "integrity check: " + verdict}, Fault::Damaged};
  return std::nullopt;
}

Failure foreign(std::string message) { return {{SQLITE_ERROR, 0, std::move(message)}, Fault::Foreign}; }

std::optional<Failure> checkLayout(sqlite3* db) {
  struct Column {
    std::string name, type;
    int notNull, primaryKey;
    bool operator==(const Column&) const = default;
  };
  const std::vector<Column> expected = {{"key", "TEXT", 1, 1}, {"value", "", 1, 0}};
  Query query;
  if (auto failure = prepare(
          db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid", query))
    return failure;
  sqlite3_bind_text(query.get(), 1, "prefs", -1, SQLITE_STATIC);
  std::vector<Column> found;
  int rc;
  while ((rc = sqlite3_step(query.get())) == SQLITE_ROW)
    found.push_back({columnText(query.get(), 0), columnText(query.get(), 1),
                     sqlite3_column_int(query.get(), 2), sqlite3_column_int(query.get(), 3)});
  if (rc != SQLITE_DONE) return sqlFailure(db, rc);
  if (found != expected) return foreign("the prefs table has an unknown layout");
  return std::nullopt;
}

// Whether the file is ours or empty; anything else is not a store this game can use.
std::optional<Failure> checkSchema(sqlite3* db, bool& empty) {
  sqlite3_int64 version = 0, tables = 0;
  if (auto failure = queryInt(db, "PRAGMA user_version", version)) return failure;
  if (auto failure = queryInt(db,
                              "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                              tables))
    return failure;
  empty = version == 0 && tables == 0;
  if (empty) return std::nullopt;
  if (version > kSchemaVersion)
    return foreign("schema version " + std::to_string(version) + " is newer than this game's " +
                   std::to_string(kSchemaVersion));
  if (version != kSchemaVersion)
    return foreign("not a player store (schema version " + std::to_string(version) + ")");
  return checkLayout(db);
}

// One row as the store holds it, or nothing (with a warning) for a value it cannot hold.
std::optional<std::pair<std::string, Value>> readRow(sqlite3_stmt* query) {
  std::string key = columnText(query, 0);
  switch (sqlite3_column_type(query, 1)) {
    case SQLITE_INTEGER: {
      sqlite3_int64 number = sqlite3_column_int64(query, 1);
      if (number >= INT_MIN && number <= INT_MAX) return std::pair{std::move(key), Value(static_cast<int>(number))};
      break;
    }
    case SQLITE_TEXT:
      return std::pair{std::move(key), Value(columnText(query, 1))};
    default:
      break;
  }
  log::warn("store: skipping key \"", log::printable(key), "\": its value is neither a 32-bit int nor text");
  return std::nullopt;
}

std::optional<Failure> loadRows(sqlite3* db, Rows& rows) {
  Query query;
  if (auto failure = prepare(db, "SELECT key, value FROM prefs", query)) return failure;
  int rc;
  while ((rc = sqlite3_step(query.get())) == SQLITE_ROW)
    if (auto row = readRow(query.get())) rows.push_back(std::move(*row));
  if (rc != SQLITE_DONE) return sqlFailure(db, rc);
  return std::nullopt;
}

// "file:" URI of a path, for the query parameters that only URIs take.
std::string fileUri(const fs::path& file, const char* parameters) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(file).string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?" + parameters;
}

// The ways of reading a file that cannot be written, from the most faithful.
enum class ReadMode { Plain, PrivateIndex, MainFileOnly };

std::optional<Failure> openForReading(const fs::path& file, ReadMode mode, Handle& out) {
  sqlite3* raw = nullptr;
  int rc = SQLITE_OK;
  switch (mode) {
    case ReadMode::Plain:
      rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
      break;
    case ReadMode::PrivateIndex:
      // An exclusive connection keeps the log's index in its own memory, so it needs no
      // shared-memory file (which a full disk cannot extend), and it still reads the log.
      rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_exec(raw, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
      break;
    case ReadMode::MainFileOnly:
      rc = sqlite3_open_v2(fileUri(file, "immutable=1").c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                           nullptr);
      break;
  }
  out.reset(raw);
  if (rc != SQLITE_OK) return sqlFailure(raw, rc);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return std::nullopt;
}

bool hasLogContent(const fs::path& file) {
  std::error_code ec;
  fs::path wal = file;
  wal += "-wal";
  const auto size = fs::file_size(wal, ec);
  return !ec && size > 0;
}

}  // namespace

StoreDatabase::StoreDatabase(Connection db) : db_(std::move(db)) {}

StoreDatabase::~StoreDatabase() = default;

OpenResult StoreDatabase::openFile(const std::filesystem::path& file) {
  OpenResult result;
  auto fail = [&result](Failure failure) {
    result.problem = std::move(failure.problem);
    result.fault = failure.fault;
    result.rows.clear();
    return std::move(result);
  };

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return fail(sqlFailure(raw, rc));
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // SQLite falls back to reading when the file is write-protected; that is not a store
  // this run can save to.
  if (sqlite3_db_readonly(db.get(), "main") == 1)
    return fail({{SQLITE_READONLY, EACCES, "the store file is read-only"}, Fault::Surroundings});

  if (auto failure = quickCheck(db.get())) return fail(*failure);
  if (auto failure = checkSchema(db.get(), result.created)) return fail(*failure);
  if (result.created) {
    if (auto failure = execute(db.get(), kConnectionSettings)) return fail(*failure);
    if (auto failure = execute(db.get(), kCreateSchema)) return fail(*failure);
  } else {
    if (auto failure = execute(db.get(), kConnectionSettings)) return fail(*failure);
    if (auto failure = loadRows(db.get(), result.rows)) return fail(*failure);
  }

  std::unique_ptr<StoreDatabase> store(new StoreDatabase(std::move(db)));
  if (!store->prepareWrites()) return fail({store->lastProblem_, faultOf(store->lastProblem_.code)});
  result.db = std::move(store);
  return result;
}

ReadResult StoreDatabase::readOnly(const std::filesystem::path& file) {
  ReadResult result;
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    result.ok = !ec;
    result.note = ec ? ec.message() : "there is no store file yet";
    return result;
  }
  for (ReadMode mode : {ReadMode::Plain, ReadMode::PrivateIndex, ReadMode::MainFileOnly}) {
    Handle db;
    Rows rows;
    bool empty = false;
    std::optional<Failure> failure = openForReading(file, mode, db);
    if (!failure) failure = checkSchema(db.get(), empty);
    if (!failure && !empty) failure = loadRows(db.get(), rows);
    if (!failure) {
      result.ok = true;
      result.rows = std::move(rows);
      if (mode == ReadMode::PrivateIndex) result.note = "read without the shared-memory index";
      if (mode == ReadMode::MainFileOnly && hasLogContent(file))
        result.note = "read the main file only; changes still in its write-ahead log are not seen";
      return result;
    }
    result.note = failure->problem.message;
    // Content that does not read will not read another way either.
    if (failure->fault != Fault::Surroundings) return result;
  }
  return result;
}

SalvageResult StoreDatabase::salvage(const std::filesystem::path& file) {
  SalvageResult result;
  Handle db;
  if (openForReading(file, ReadMode::Plain, db) && openForReading(file, ReadMode::MainFileOnly, db)) return result;
  // A damaged page ends a scan; reading from the other end as well saves the rows past it.
  std::set<std::string, std::less<>> seen;
  for (const char* sql : {"SELECT key, value FROM prefs ORDER BY key", "SELECT key, value FROM prefs ORDER BY key DESC"}) {
    Query query;
    if (prepare(db.get(), sql, query)) return result;
    while (sqlite3_step(query.get()) == SQLITE_ROW) {
      const std::string key = columnText(query.get(), 0);
      if (seen.contains(key)) break;  // the two scans met
      seen.insert(key);
      if (auto row = readRow(query.get())) result.rows.push_back(std::move(*row));
    }
  }
  sqlite3_int64 total = 0;
  if (!queryInt(db.get(), "SELECT count(*) FROM prefs", total)) result.total = static_cast<std::size_t>(total);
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
    if (rc != SQLITE_OK) lastProblem_ = problemOf(db_.get(), rc);
    return rc == SQLITE_OK;
  };
  return prepareOne("BEGIN IMMEDIATE", begin_) &&
         prepareOne("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", upsert_) &&
         prepareOne("COMMIT", commit_) && prepareOne("ROLLBACK", rollback_);
}

int StoreDatabase::run(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) lastProblem_ = problemOf(db_.get(), rc);
  sqlite3_reset(statement);
  return rc;
}

std::optional<Problem> StoreDatabase::write(const std::vector<Row>& rows) {
  if (run(begin_.get()) != SQLITE_DONE) return lastProblem_;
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
      Problem problem = lastProblem_;
      run(rollback_.get());
      return problem;
    }
  }
  if (run(commit_.get()) != SQLITE_DONE) {
    Problem problem = lastProblem_;
    // A failed COMMIT can leave the transaction open; end it so the next try starts clean.
    if (!sqlite3_get_autocommit(db_.get())) run(rollback_.get());
    return problem;
  }
  return std::nullopt;
}

std::string describeSaveProblem(const Problem& problem, const std::filesystem::path& folder) {
  const std::string where = " (" + folder.string() + ")";
  switch (problem.systemErrno) {
    case ENOSPC:
      return "the disk is full" + where;
    case EDQUOT:
      return "the disk quota is used up" + where;
    case EROFS:
      return "the disk is read-only" + where;
    case EACCES:
    case EPERM:
      return "no permission to write the data folder" + where;
    case ENOTDIR:
      return folder.string() + " is not a folder";
    default:
      break;
  }
  switch (problem.code & 0xff) {
    case SQLITE_FULL:
      return "the disk is full" + where;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return "the store is read-only" + where;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "another program is using the store" + where;
    case SQLITE_CANTOPEN:
      return "the store cannot be created" + where;
    default:
      return problem.message + where;
  }
}

std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error) {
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
