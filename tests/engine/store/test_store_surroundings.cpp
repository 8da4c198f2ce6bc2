// The store against a disk, a folder or permissions that get in its way: the player's file
// stays where it is, what it holds is read, and this run's changes wait in memory.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "store_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;
using store_test::TempDir;

bool anyBrokenFile(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().filename().string().find(".broken-") != std::string::npos) return true;
  return false;
}

void makePlayerStore(const fs::path& file) {
  auto store = PrefsStore::open(file);
  store->setInt("TotalMoney", 500);
  store->setInt("unlockLevels", 7);
  for (int i = 0; i < 20; ++i) store->setString("key" + std::to_string(i), std::string(100, 'v'));
}

// Writes into `file` until the disk says it is full.
void fillDisk(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  const std::string block(4096, 'f');
  while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
  }
  // Single bytes too, so not even a partial page is left.
  while (out.put('f') && out.flush()) {
  }
}

// A small tmpfs mounted in a mount namespace of this test process alone: it goes away
// with the process whatever happens. Empty reason when it is mounted.
std::string mountSmallDisk(const fs::path& at, const char* size) {
  if (unshare(CLONE_NEWNS) != 0) return std::string("cannot make a mount namespace: ") + std::strerror(errno);
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make the mounts private: ") + std::strerror(errno);
  const std::string options = std::string("size=") + size;
  if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  return {};
}

TEST(PrefsStoreSurroundings, FullDiskKeepsTheStoreReadsItAndSavesOnceThereIsRoom) {
  TempDir dir;
  if (std::string why = mountSmallDisk(dir.path(), "512k"); !why.empty()) GTEST_SKIP() << why;
  const fs::path file = dir / "prefs.db";
  const fs::path filler = dir / "filler";
  makePlayerStore(file);
  fillDisk(filler);

  engine::LogCapture capture;
  for (int start = 0; start < 2; ++start) {  // every start on the full disk, not just the first
    SCOPED_TRACE("start " + std::to_string(start));
    auto store = PrefsStore::open(file);
    EXPECT_EQ(store->getInt("TotalMoney"), 500);
    EXPECT_EQ(store->getInt("unlockLevels"), 7);
    EXPECT_EQ(store->entries().size(), 22u);
    EXPECT_NE(store->saveProblem().find("the disk is full"), std::string::npos) << store->saveProblem();
    EXPECT_NE(store->saveProblem().find(dir.path().string()), std::string::npos) << store->saveProblem();
    store->setInt("TotalMoney", 600);
    store->commit(true);
    EXPECT_TRUE(store->hasPendingChanges());
    EXPECT_EQ(store->getInt("TotalMoney"), 600);
    EXPECT_FALSE(anyBrokenFile(dir.path()));
  }

  // Room again: the next retry saves this run's change and keeps everything else.
  auto store = PrefsStore::open(file);
  store->setRetryInterval(std::chrono::milliseconds(0));
  store->setInt("TotalMoney", 650);
  store->commit();
  EXPECT_TRUE(store->hasPendingChanges());
  fs::remove(filler);
  store->commit();
  EXPECT_FALSE(store->hasPendingChanges());
  EXPECT_TRUE(store->canSave()) << store->saveProblem();

  // The disk fills up while the game runs: the changes wait, and go once there is room.
  fillDisk(filler);
  for (int i = 0; i < 40; ++i) store->setString("late" + std::to_string(i), std::string(500, 'l'));
  store->commit();
  EXPECT_TRUE(store->hasPendingChanges());
  EXPECT_NE(store->saveProblem().find("the disk is full"), std::string::npos) << store->saveProblem();
  fs::remove(filler);
  store->commit();
  EXPECT_FALSE(store->hasPendingChanges());
  EXPECT_TRUE(store->canSave());
  store.reset();

  auto reopened = PrefsStore::open(file);
  EXPECT_EQ(reopened->getInt("TotalMoney"), 650);
  EXPECT_EQ(reopened->getInt("unlockLevels"), 7);
  EXPECT_EQ(reopened->getString("late39"), std::string(500, 'l'));
  EXPECT_EQ(reopened->entries().size(), 62u);
  EXPECT_FALSE(anyBrokenFile(dir.path()));
}

// Runs `body` in a child process as the user nobody; its return value is the child's
// failure text (empty: passed).
std::string asNobody(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(fds[0]);
    std::string failure;
    if (setgid(65534) != 0 || setuid(65534) != 0)
      failure = "cannot become nobody";
    else
      failure = body();
    if (!failure.empty() && write(fds[1], failure.data(), failure.size()) < 0) _exit(2);
    _exit(failure.empty() ? 0 : 1);
  }
  close(fds[1]);
  std::string failure;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) failure.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failure = "the child failed";
  return failure;
}

TEST(PrefsStoreSurroundings, ReadOnlyStoreOfAnotherUserIsReadAndLeftAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the store as another user";
  struct Case {
    const char* what;
    fs::perms folder, file;
    int readableMoney;  // 0: the file cannot be read at all
  };
  const std::vector<Case> cases = {
      {"read-only folder", fs::perms(0755), fs::perms(0644), 500},
      {"read-only file in a writable folder", fs::perms(0777), fs::perms(0444), 500},
      {"unreadable file", fs::perms(0755), fs::perms(0600), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    makePlayerStore(file);
    const std::string before = engine::readFile(file).value_or("");
    fs::permissions(dir.path(), c.folder);
    fs::permissions(file, c.file);

    const std::string failure = asNobody([&]() -> std::string {
      engine::log::setMinimumLevel(engine::LogLevel::Error);
      auto store = PrefsStore::open(file);
      if (store->getInt("TotalMoney") != c.readableMoney)
        return "read TotalMoney " + std::to_string(store->getInt("TotalMoney"));
      if (store->canSave()) return "claims it can save";
      if (store->saveProblem().find(dir.path().string()) == std::string::npos)
        return "the problem does not name the folder: " + store->saveProblem();
      store->setInt("TotalMoney", 1);
      store->commit(true);
      if (!store->hasPendingChanges()) return "the change was dropped";
      return {};
    });
    if (failure == "cannot become nobody") GTEST_SKIP() << failure;
    EXPECT_EQ(failure, "");
    EXPECT_EQ(engine::readFile(file).value_or(""), before);
    EXPECT_FALSE(anyBrokenFile(dir.path()));
    fs::permissions(dir.path(), fs::perms(0700));
  }
}

TEST(PrefsStoreSurroundings, FolderThatCannotHoldAStoreKeepsTheRunInMemory) {
  TempDir dir;
  const fs::path plainFile = dir / "plain-file";
  std::ofstream(plainFile) << "not a folder";
  fs::create_directory(dir / "prefs.db");
  struct Case {
    const char* what;
    fs::path file;
  };
  const std::vector<Case> cases = {
      {"data folder that is a file", plainFile / "prefs.db"},
      {"store path that is a folder", dir / "prefs.db"},
      {"/proc", "/proc/prefs.db"},
      {"/dev/null", "/dev/null/prefs.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture capture;
    auto store = PrefsStore::open(c.file);
    EXPECT_TRUE(store->entries().empty());
    EXPECT_FALSE(store->canSave());
    EXPECT_NE(store->saveProblem().find(c.file.parent_path().string()), std::string::npos) << store->saveProblem();
    store->setInt("TotalMoney", 3);
    store->commit(true);
    EXPECT_EQ(store->getInt("TotalMoney"), 3);
    EXPECT_TRUE(store->hasPendingChanges());
  }
  EXPECT_TRUE(fs::is_directory(dir / "prefs.db"));  // not ours to move
  EXPECT_EQ(engine::readFile(plainFile).value_or(""), "not a folder");
}

}  // namespace
