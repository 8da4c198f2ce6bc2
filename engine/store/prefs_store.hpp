#pragma once
// The player's persisted key-value store. Reads and writes go to memory; commit() writes
// the changes to an SQLite file in one transaction, so a crash loses at most the changes
// since the last commit and never the file.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

namespace store_detail {
class StoreDatabase;
struct Row;
}

class PrefsStore {
 public:
  // Opens (or creates) the store file and never fails. Parent folders are created.
  // - A file that is not a player store (garbage, another program's database, a newer or
  //   unknown layout) is moved aside with a log line naming both files; a fresh store starts.
  // - A damaged store (fails its integrity check) is moved aside the same way, and every row
  //   that still reads is carried into the fresh store; the log says how many were saved
  //   and lost.
  // - Any other failure (full disk, I/O error, read-only file or folder, permissions, a
  //   folder that is a file) leaves the file where it is: the store reads what it can,
  //   keeps this run's changes in memory, tries the file again now and then, and reports
  //   the trouble through saveProblem().
  static std::unique_ptr<PrefsStore> open(const std::filesystem::path& file);
  // An in-memory store (no file) for tests and tools.
  static std::unique_ptr<PrefsStore> inMemory();

  // Commits what is pending: leaving the game is a commit point.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // A value of the other type reads as the default and logs a warning (once per key).
  int getInt(std::string_view key, int defaultValue = 0) const;
  std::string getString(std::string_view key, std::string_view defaultValue = "") const;
  // Setting a key with the other type replaces its type.
  void setInt(std::string_view key, int value);
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;

  // Writes every change since the last commit in one transaction. The engine calls it at the
  // end of each frame, at every scene load and at exit. A failed write is logged and the
  // changes stay pending for the next call; it never throws. A file that could not be
  // opened for writing is tried again once the retry interval has passed, or at once
  // with retryNow (at exit).
  void commit(bool retryNow = false);
  // False when every set since the last commit stored the value already held.
  bool hasPendingChanges() const;

  // Empty while progress reaches the disk; otherwise why it does not, naming the folder
  // ("the disk is full (/home/p/.local/share/trainsim)"). Clears itself once a commit
  // succeeds again.
  const std::string& saveProblem() const { return saveProblem_; }
  bool canSave() const { return saveProblem_.empty(); }
  // How long commit() waits before trying an unwritable file again (default 2 s).
  void setRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }

  struct Entry {
    std::string key;
    enum class Type { Int, String } type;
    int intValue;
    std::string stringValue;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries() const;  // sorted by key, for --dump-store
  // {"key": {"type": "int", "value": 5}, ...}; bytes that are not UTF-8 become U+FFFD.
  std::string toJson() const;
  // The file asked for; empty for an in-memory store.
  const std::filesystem::path& file() const;

 private:
  using Value = std::variant<int, std::string>;
  struct Slot {
    Value value;
    bool pending = false;
  };
  using Map = std::map<std::string, Slot, std::less<>>;
  using Rows = std::vector<std::pair<std::string, Value>>;

  PrefsStore(std::filesystem::path file, std::unique_ptr<store_detail::StoreDatabase> db,
             Rows rows);
  void markPending(Map::value_type& slot);
  void reconnect();
  void setSaveProblem(std::string problem);
  void warnTypeMismatch(std::string_view key, std::string_view wanted) const;

  std::filesystem::path file_;
  std::unique_ptr<store_detail::StoreDatabase> db_;
  Map values_;
  // Map nodes never move and keys are never removed, so pointers stay valid.
  std::vector<Map::value_type*> pending_;
  // The rows of a commit, kept so that a steady run's commits reuse them.
  std::vector<store_detail::Row> commitRows_;
  mutable std::set<std::string, std::less<>> mismatchWarned_;
  std::string lastCommitError_;  // a failing disk logs once, not every frame
  int failedCommits_ = 0;
  std::string saveProblem_;
  // False when the file could not be read at all: this run's values were not built on the
  // player's, so the file's own values win when it can be opened again.
  bool fileRead_ = true;
  std::chrono::milliseconds retryInterval_{2000};
  std::chrono::steady_clock::time_point lastTry_{};
};

}  // namespace engine
