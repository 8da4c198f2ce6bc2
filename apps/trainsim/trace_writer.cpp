#include "apps/trainsim/trace_writer.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace trainsim {

bool TraceWriter::open(const std::string& path) {
  out_.open(path, std::ios::out | std::ios::trunc);
  return static_cast<bool>(out_);
}

void TraceWriter::afterFrame(engine::Engine& engine) {
  if (!out_.is_open()) return;
  const double now = engine.time().unscaledTime();
  while (now + 1e-9 >= static_cast<double>(nextSecond_)) {
    nlohmann::json line;
    line["t"] = nextSecond_;
    line["scene"] = engine.scenes().activeSceneName();
    line["timeScale"] = engine.time().timeScale();
    // Game time stops in pauses and pop-ups; --at counts it, so a trace tells where to look.
    line["gameTime"] = std::round(engine.time().time() * 100.0) / 100.0;
    for (auto& [name, value] : engine.trace().sample()) {
      std::visit([&](const auto& v) { line[name] = v; }, value);
    }
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
    ++nextSecond_;
  }
}

}  // namespace trainsim
