#include "engine/store/prefs_store.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/store/store_database.hpp"

namespace engine {

namespace fs = std::filesystem;
using store_detail::OpenResult;
using store_detail::StoreDatabase;

PrefsStore::PrefsStore(fs::path file, std::unique_ptr<StoreDatabase> db, Rows rows)
    : file_(std::move(file)), db_(std::move(db)) {
  for (auto& [key, value] : rows) values_.emplace(std::move(key), Slot{std::move(value)});
}

PrefsStore::~PrefsStore() { commit(); }

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& file) {
  std::error_code ec;
  // A failure here shows up as the open failing below.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  auto adopt = [&file](OpenResult& result) {
    if (result.created)
      log::info("store: created ", file.string());
    else
      log::info("store: opened ", file.string(), " (", result.rows.size(), " keys)");
    return std::unique_ptr<PrefsStore>(
        new PrefsStore(file, std::move(result.db), std::move(result.rows)));
  };

  OpenResult result = StoreDatabase::openFile(file);
  if (result.db) return adopt(result);

  std::string problem = result.problem;
  // Only a plain file is ours to move; a folder or device at that path is left alone.
  if (result.fileIsAtFault && fs::is_regular_file(file, ec)) {
    std::string whyNot;
    fs::path moved = store_detail::moveAside(file, whyNot);
    if (!moved.empty()) {
      log::warn("store: ", file.string(), " cannot be used (", problem, "); moved it to ",
                moved.string(), " and started a fresh store");
      result = StoreDatabase::openFile(file);
      if (result.db) return adopt(result);
      problem = result.problem;
    } else {
      problem += "; could not move it aside: " + whyNot;
    }
  }
  log::error("store: cannot use ", file.string(), " (", problem,
             "); the player's progress lives in memory only for this run");
  return std::unique_ptr<PrefsStore>(new PrefsStore(file, StoreDatabase::openMemory(), {}));
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
  return std::unique_ptr<PrefsStore>(new PrefsStore({}, StoreDatabase::openMemory(), {}));
}

int PrefsStore::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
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
    it = values_.emplace(std::string(key), Slot{value}).first;
  } else {
    const int* current = std::get_if<int>(&it->second.value);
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

void PrefsStore::markPending(Map::value_type& entry) {
  if (entry.second.pending) return;
  entry.second.pending = true;
  pending_.push_back(&entry);
}

void PrefsStore::commit() {
  if (pending_.empty()) return;
  try {
    std::optional<std::string> error;
    if (db_) {
      std::vector<store_detail::Row> rows;
      rows.reserve(pending_.size());
      for (const auto* entry : pending_) rows.push_back({entry->first, &entry->second.value});
      error = db_->write(rows);
    }
    if (error) {
      ++failedCommits_;
      // The same failure every frame would flood the log; say it once until it changes.
      if (*error != lastCommitError_) {
        log::error("store: commit of ", pending_.size(), " changes to ", file_.string(),
                   " failed, keeping them for the next try: ", *error);
        lastCommitError_ = *error;
      }
      return;
    }
    if (failedCommits_ > 0) {
      log::info("store: commit to ", file_.string(), " succeeded after ", failedCommits_,
                " failed tries");
      failedCommits_ = 0;
      lastCommitError_.clear();
    }
    for (auto* entry : pending_) entry->second.pending = false;
    pending_.clear();
  } catch (const std::exception& e) {
    log::error("store: commit failed: ", e.what());
  }
}

bool PrefsStore::hasPendingChanges() const { return !pending_.empty(); }

void PrefsStore::warnTypeMismatch(std::string_view key, std::string_view wanted) const {
  if (!mismatchWarned_.emplace(key).second) return;
  log::warn("store: key \"", key, "\" read as ", wanted,
            " but holds the other type; returning the default");
}

std::vector<PrefsStore::Entry> PrefsStore::entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, slot] : values_) {
    if (const int* number = std::get_if<int>(&slot.value))
      out.push_back({key, Entry::Type::Int, *number, {}});
    else
      out.push_back({key, Entry::Type::String, 0, std::get<std::string>(slot.value)});
  }
  return out;
}

std::string PrefsStore::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, slot] : values_) {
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
