/*
 * Holds a player's int and string values in a map in memory and copies the changes to a database
 * file in batches. Opening goes through attach(), which turns the outcome of an open, good or bad,
 * into a connection (or none), the rows that could be read and the rows the file still lacks.
 * Setters change the map and queue the entry through markPending(); commit() writes the queue in
 * one transaction and empties it only after success. While there is no connection, commit() goes
 * through reconnect(), which runs attach() again and merges the file's rows with what this run has
 * changed.
 */
#include "engine/store/prefs_store.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/store/store_database.hpp"

namespace engine {

namespace fs = std::filesystem;
using store_detail::OpenResult;
using store_detail::StoreDatabase;

// Loaded rows start with pending off, so they are not written straight back; open() marks the ones
// the file lacks.
PrefsStore::PrefsStore(fs::path file, std::unique_ptr<StoreDatabase> db, Rows rows)
    : file_(std::move(file)), db_(std::move(db)) {
  for (auto& [key, value] : rows) values_.emplace(std::move(key), Slot{std::move(value)});
}

// Passing true skips the retry interval, so an unwritable file gets one last try. commit() catches
// standard exceptions, which matters here because one that left a destructor would end the
// program.
PrefsStore::~PrefsStore() { commit(true); }

namespace {

using store_detail::Fault;
using store_detail::Rows;

// A connection to the file, or as much of it as could be read.
struct Attachment {
  std::unique_ptr<StoreDatabase> db;  // writable; null when the file cannot be written
  Rows rows;                          // the player's values as far as they could be read
  bool rowsRead = true;               // rows are the file's content (whole or salvaged)
  Rows unsaved;                       // rows the file does not hold yet (a salvage not written)
  std::string saveProblem;            // why db is null
};

std::string keyCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " key" : " keys"); }

// Starts a fresh file after the old one was moved aside, carrying `carried` into it.
Attachment freshFile(const fs::path& file, Rows carried) {
  Attachment a;
  OpenResult fresh = StoreDatabase::openFile(file);
  a.rows = std::move(carried);
  // Without a connection the carried rows can still be read from memory, and listing them all as
  // unsaved queues them for a later commit.
  if (!fresh.db) {
    a.saveProblem = store_detail::describeSaveProblem(fresh.problem, file.parent_path());
    a.unsaved = a.rows;
    return a;
  }
  std::vector<store_detail::Row> batch;
  // Each row points at a value inside a.rows, so a.rows must stay unchanged until write() has
  // returned.
  for (const auto& [key, value] : a.rows) batch.push_back({key, &value});
  if (!batch.empty()) {
    if (auto problem = fresh.db->write(batch)) {
      log::error("store: could not write the saved keys into ", file.string(), ": ", problem->message,
                 "; they are kept for the next try");
      // The connection is still handed over below, so the next commit() writes these rows again
      // without having to reconnect.
      a.unsaved = a.rows;
    }
  }
  a.db = std::move(fresh.db);
  return a;
}

// retry: a later try at a file that could not be written; it reads nothing and logs only
// what changes.
Attachment attach(const fs::path& file, bool retry) {
  const fs::path folder = file.parent_path();
  std::error_code ec;
  // A failure here shows up as the open failing below.
  if (!folder.empty()) fs::create_directories(folder, ec);

  OpenResult opened = StoreDatabase::openFile(file);
  if (opened.db) {
    if (opened.created)
      log::info("store: created ", file.string());
    else
      log::info("store: opened ", file.string(), " (", keyCount(opened.rows.size()), ")");
    return {std::move(opened.db), std::move(opened.rows), true, {}, {}};
  }

  const std::string problem = opened.problem.message;
  // Only a plain file is ours to move; a folder or device at that path is left alone.
  const bool movable = fs::is_regular_file(file, ec);
  // Neither kind of file holds rows of this store, so the fresh file starts with nothing carried
  // over.
  if (movable && (opened.fault == Fault::NotADatabase || opened.fault == Fault::Foreign)) {
    std::string whyNot;
    const fs::path moved = store_detail::moveAside(file, whyNot);
    if (!moved.empty()) {
      log::warn("store: ", file.string(), " cannot be used (", problem, "); moved it to ", moved.string(),
                " and started a fresh store");
      return freshFile(file, {});
    }
    log::error("store: ", file.string(), " cannot be used (", problem, ") nor moved aside (", whyNot, ")");
    // rowsRead stays true: there were no player values to read, so this run's changes win in a
    // later reconnect().
    Attachment a;
    a.saveProblem = "the store cannot be replaced: " + whyNot + " (" + folder.string() + ")";
    return a;
  }
  if (movable && opened.fault == Fault::Damaged) {
    // Salvage reads the file at its original path, so it has to run before the move.
    store_detail::SalvageResult saved = StoreDatabase::salvage(file);
    // With a total of 10 and 7 rows saved this gives "3". The comparison guards the unsigned
    // subtraction: 6 saved of a counted 5 gives 0 instead of wrapping to a huge number. The total
    // is empty when the count itself could not be read.
    const std::string lost = saved.total
                                 ? std::to_string(*saved.total > saved.rows.size() ? *saved.total - saved.rows.size() : 0)
                                 : std::string("an unknown number of keys");
    std::string whyNot;
    const fs::path moved = store_detail::moveAside(file, whyNot);
    if (!moved.empty()) {
      log::warn("store: ", file.string(), " is damaged (", problem, "); saved ", keyCount(saved.rows.size()),
                ", lost ", lost, "; moved it to ", moved.string(), " and carried the saved keys into a fresh store");
      return freshFile(file, std::move(saved.rows));
    }
    log::error("store: ", file.string(), " is damaged (", problem, ") and cannot be moved aside (", whyNot,
               "); read ", keyCount(saved.rows.size()), ", lost ", lost, "; they live in memory for now");
    Attachment a;
    // Copied before the next line moves the rows away: they serve reads now and are also queued
    // for writing.
    a.unsaved = saved.rows;
    a.rows = std::move(saved.rows);
    a.saveProblem = "the damaged store cannot be replaced: " + whyNot + " (" + folder.string() + ")";
    return a;
  }

  // The disk, the folder or the permissions are at fault: the file stays as it is.
  Attachment a;
  a.saveProblem = store_detail::describeSaveProblem(opened.problem, folder);
  // On a retry the map already holds whatever could be read, and reconnect() uses only saveProblem
  // when there is no connection.
  if (retry) return a;
  store_detail::ReadResult read = StoreDatabase::readOnly(file);
  // A file that does not exist yet also counts as read, with no rows.
  if (read.ok) {
    log::warn("store: cannot write ", file.string(), " (", problem, "); read ", keyCount(read.rows.size()),
              read.note.empty() ? "" : " (" + read.note + ")",
              "; this run's changes are kept in memory until the file can be written");
    a.rows = std::move(read.rows);
  } else {
    log::error("store: cannot use ", file.string(), " (", problem, "; reading: ", read.note,
               "); the player's progress lives in memory only for now");
    a.rowsRead = false;
  }
  return a;
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& file) {
  Attachment a = attach(file, false);
  std::unique_ptr<PrefsStore> store(new PrefsStore(file, std::move(a.db), std::move(a.rows)));
  store->fileRead_ = a.rowsRead;
  // These keys are also in the rows just moved into the map, so the lookup finds them; marking
  // them makes the next commit write them.
  for (const auto& [key, value] : a.unsaved) {
    auto it = store->values_.find(key);
    if (it != store->values_.end()) store->markPending(*it);
  }
  store->saveProblem_ = std::move(a.saveProblem);
  // Counts the open above as a try, so the first frame's commit does not repeat it at once.
  store->lastTry_ = std::chrono::steady_clock::now();
  return store;
}

// If the memory database cannot be opened, db_ is null and the values still work from the map; the
// empty path tells commit() there is no file to retry.
std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
  return std::unique_ptr<PrefsStore>(new PrefsStore({}, StoreDatabase::openMemory(), {}));
}

int PrefsStore::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // Nothing is converted: a stored string "5" read as an int gives the default, not 5.
  if (const int* number = std::get_if<int>(&it->second.value)) return *number;
  warnTypeMismatch(key, "an int");
  return defaultValue;
}

std::string PrefsStore::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  if (const std::string* text = std::get_if<std::string>(&it->second.value)) return *text;
  warnTypeMismatch(key, "a string");
  return std::string(defaultValue);
}

void PrefsStore::setInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    // A new key is queued whatever its value, so setting an absent key to 0 stores it and hasKey()
    // turns true.
    it = values_.emplace(std::string(key), Slot{value}).first;
  } else {
    const int* current = std::get_if<int>(&it->second.value);
    // A slot holding a string gives a null pointer here, so a change of type goes on to be stored.
    if (current && *current == value) return;
    it->second.value = value;
  }
  markPending(*it);
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Slot{std::string(value)}).first;
  } else if (std::string* current = std::get_if<std::string>(&it->second.value)) {
    if (*current == value) return;
    current->assign(value);
  } else {
    it->second.value = std::string(value);
  }
  markPending(*it);
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// The flag keeps an entry in the list once. Setting a key to 1, 2 and 3 between commits queues one
// entry, and the commit writes 3, because it reads the value from the map at that time.
void PrefsStore::markPending(Map::value_type& entry) {
  if (entry.second.pending) return;
  entry.second.pending = true;
  pending_.push_back(&entry);
}

void PrefsStore::reconnect() {
  // Set before the attempt, so a failed one also starts a new waiting period.
  lastTry_ = std::chrono::steady_clock::now();
  Attachment a = attach(file_, true);
  if (!a.db) {
    setSaveProblem(std::move(a.saveProblem));
    return;
  }
  // The file's rows go under this run's values. A value this run changed wins, unless the
  // file could not be read at all: then it was built on a default, not on the player's.
  int overruled = 0;
  for (auto& [key, value] : a.rows) {
    auto it = values_.find(key);
    if (it == values_.end()) {
      values_.emplace(key, Slot{std::move(value)});
      continue;
    }
    // Say this run set a key to 20 and the file holds 500. If the file was readable at the start,
    // 20 stays queued and will be written; if not, 500 replaces it and is counted as overruled. An
    // entry with no pending change takes the file's value either way.
    if (it->second.pending && fileRead_) continue;
    if (it->second.pending) ++overruled;
    it->second.value = std::move(value);
    it->second.pending = false;
  }
  // An entry left in the list with its flag off would be added a second time by the next
  // markPending(). For the same reason this comes before the unsaved rows are marked.
  std::erase_if(pending_, [](const Map::value_type* entry) { return !entry->second.pending; });
  for (const auto& [key, value] : a.unsaved) {
    auto it = values_.find(key);
    if (it != values_.end()) markPending(*it);
  }
  if (overruled > 0)
    log::warn("store: ", file_.string(), " could not be read when this run began; its values replace ", overruled,
              " changed in the meantime");
  fileRead_ = true;
  db_ = std::move(a.db);
  log::info("store: ", file_.string(), " can be written again; saving ", pending_.size(), " changes");
}

// Repeated tries that fail for the same reason log once; an empty text clears the problem without
// a log line.
void PrefsStore::setSaveProblem(std::string problem) {
  if (problem == saveProblem_) return;
  if (!problem.empty()) log::warn("store: progress cannot be saved: ", problem);
  saveProblem_ = std::move(problem);
}

void PrefsStore::commit(bool retryNow) {
  try {
    if (!db_) {
      // An in-memory store whose memory database failed: nothing to write to.
      if (file_.empty()) return;
      // With the default 2 s and 60 commits a second, about 120 calls return here between tries.
      // The steady clock keeps the wait right when the system time is changed.
      if (!retryNow && std::chrono::steady_clock::now() - lastTry_ < retryInterval_) return;
      reconnect();
      if (!db_) return;
    }
    if (pending_.empty()) return;
    commitRows_.clear();
    // The rows point at the values in the map, so the map must not change until write() returns.
    for (const auto* entry : pending_) commitRows_.push_back({entry->first, &entry->second.value});
    // A failed write is rolled back as a whole, so the queue is left as it is and the full batch
    // goes out again next time.
    if (std::optional<store_detail::Problem> problem = db_->write(commitRows_)) {
      ++failedCommits_;
      // The same failure every frame would flood the log; say it once until it changes.
      if (problem->message != lastCommitError_) {
        log::error("store: commit of ", pending_.size(), " changes to ", file_.string(),
                   " failed, keeping them for the next try: ", problem->message);
        lastCommitError_ = problem->message;
      }
      // An in-memory store has no folder to name in the message.
      if (!file_.empty()) setSaveProblem(store_detail::describeSaveProblem(*problem, file_.parent_path()));
      return;
    }
    if (failedCommits_ > 0) {
      log::info("store: commit to ", file_.string(), " succeeded after ", failedCommits_,
                " failed tries");
      failedCommits_ = 0;
      // Forgetting the text lets the same error be logged again if it returns after a success.
      lastCommitError_.clear();
    }
    setSaveProblem({});
    // Flags and list are reset together, and only after the write: a flag left on would make
    // markPending() ignore later changes to that key.
    for (auto* entry : pending_) entry->second.pending = false;
    pending_.clear();
  } catch (const std::exception& e) {
    log::error("store: commit failed: ", e.what());
  }
}

bool PrefsStore::hasPendingChanges() const { return !pending_.empty(); }

void PrefsStore::warnTypeMismatch(std::string_view key, std::string_view wanted) const {
  // The insertion fails for a key already in the set, which limits the warning to one per key; the
  // set is mutable because the getters are const.
  if (!mismatchWarned_.emplace(key).second) return;
  log::warn("store: key \"", key, "\" read as ", wanted,
            " but holds the other type; returning the default");
}

std::vector<PrefsStore::Entry> PrefsStore::entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, slot] : values_) {
    // The field of the type not held is filled with 0 or an empty string.
    if (const int* number = std::get_if<int>(&slot.value))
      out.push_back({key, Entry::Type::Int, *number, {}});
    else
      out.push_back({key, Entry::Type::String, 0, std::get<std::string>(slot.value)});
  }
  return out;
}

std::string PrefsStore::toJson() const {
  // Starting from an object makes an empty store dump as {} instead of null.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, slot] : values_) {
    // The library turns a list of pairs that each begin with a string into an object, so this
    // builds the type and value members.
    if (const int* number = std::get_if<int>(&slot.value))
      out[key] = {{"type", "int"}, {"value", *number}};
    else
      out[key] = {{"type", "string"}, {"value", std::get<std::string>(slot.value)}};
  }
  // Player strings are not checked on the way in; a dump must not throw on bad UTF-8.
  return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

const fs::path& PrefsStore::file() const { return file_; }

}  // namespace engine
