// trainsim: the game, windowed or headless (tests, benchmarks, automatic play).
#include <cstdio>
#include <string>
#include <vector>

#include "apps/trainsim/options.hpp"
#include "apps/trainsim/runner.hpp"

// Exit code 2 marks a command line that did not parse and 1 an exception out of run(); otherwise
// run() chooses the code.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = trainsim::parseOptions(args);
  if (auto* err = std::get_if<trainsim::OptionsError>(&parsed)) {
    std::fprintf(stderr, "trainsim: %s\n", err->message.c_str());
    return 2;
  }
  const auto& options = std::get<trainsim::Options>(parsed);
  // Looked at only once everything has parsed, so a bad flag beside --help still ends in the
  // error.
  if (options.help) {
    std::fputs(trainsim::helpText().c_str(), stdout);
    return 0;
  }
  try {
    return trainsim::run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trainsim: stopped by an error: %s\n", e.what());
    return 1;
  }
}
