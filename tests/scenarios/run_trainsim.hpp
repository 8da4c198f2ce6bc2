#pragma once
// Runs the trainsim binary as a player or CI would, capturing what it prints.
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/files.hpp"

namespace scenario {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string readFile(const std::filesystem::path& p) { return engine::readFile(p).value_or(std::string()); }

// For runs of a sanitizer build that draw: Mesa leaves a few blocks behind at exit that
// LeakSanitizer cannot attribute once the driver is unloaded, and slow unwinding deadlocks
// against LLVM's JIT (llvmpipe), so the children skip the leak check and use Mesa's softpipe.
inline void sanitizerFriendlyGlChildren() {
  std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  if (options.find("detect_leaks=0") == std::string::npos)
    setenv("ASAN_OPTIONS", (options.empty() ? "" : options + ":").append("detect_leaks=0").c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
  setenv("GALLIUM_DRIVER", "softpipe", 0);
#endif
}

// The folders made by freshDir in this test program, removed at its end when every test
// passed (a failing run keeps them to look at); left behind, runs filled the disk.
struct FreshDirs {
  std::vector<std::filesystem::path> dirs;
  ~FreshDirs() {
    if (!::testing::UnitTest::GetInstance()->Passed()) return;
    std::error_code ignored;
    for (const auto& dir : dirs) std::filesystem::remove_all(dir, ignored);
  }
};
inline FreshDirs& freshDirs() {
  static FreshDirs made;
  return made;
}

// A fresh folder per test under the system temp folder.
inline std::filesystem::path freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("trainsim-scenario-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  freshDirs().dirs.push_back(dir);
  return dir;
}

// `prefix` goes in front of the program, e.g. to run it as another user.
inline RunResult runTrainsim(const std::string& args, const std::filesystem::path& workDir,
                             const std::string& prefix = "") {
  const auto errFile = workDir / "stderr.txt";
  const std::string cmd = prefix + std::string(TRAINSIM_BIN) + " " + args + " 2>" + errFile.string();
  RunResult r;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = readFile(errFile);
  return r;
}

}  // namespace scenario
