// Prints how each of the eight trains drives on the drive scene: time from standing to a
// read-out of 50, top speed, coasting loss, braking from the top and from 50, half lever
// the held brake on the climb, and the buffer stop met at a walk and at a run.
//   drive_table [TRAIN...]
// With "ai" first: the speeds at which each model's wheel-driven AI train pulls from a stand
// with the reference torque, every 5 s for two minutes, on its wheels all the way (the
// table behind game::driving::aiTrainPullSpeed).
//   drive_table ai [TRAIN...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/ai_train_probe.hpp"
#include "content/drive_probe.hpp"
#include "game/driving/ai_trains.hpp"

namespace {

int printAiPull(const std::vector<int>& trains) {
  for (int n : trains) {
    const content::AiTrainRun run =
        content::runAiTrain(n, game::driving::kAiPullReferenceTorque, 120.0f, 5.0f, 4000.0f, false);
    std::printf("    {");
    for (std::size_t i = 0; i < run.speeds.size(); ++i) std::printf("%s%.3ff", i ? ", " : "", double(run.speeds[i]));
    std::printf("},  // %d\n", n);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> trains;
  const bool ai = argc > 1 && std::string(argv[1]) == "ai";
  for (int i = ai ? 2 : 1; i < argc; ++i) trains.push_back(std::atoi(argv[i]));
  if (trains.empty())
    for (int n = 1; n <= 8; ++n) trains.push_back(n);
  if (ai) return printAiPull(trains);
  std::printf(
      "| train | lever | start m/s² | 0→50 %% | top km/h | read-out | coasting m/s² | brake from top | avg m/s² | peak m/s² "
      "| brake from 50 %% | half lever km/h | held on 3 %% | on rails | buffers at 2 m/s | at 12 m/s |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  // The driving statics are process-wide, so the trains run one after the other.
  for (int n : trains) {
    const content::DriveFeel f = content::measureDriveFeel(n);
    const content::BufferRun walk = content::runIntoBuffers(n, 2.0f), run = content::runIntoBuffers(n, 12.0f);
    auto buffers = [](const content::BufferRun& b) {
      return std::string(b.crashed ? "crash" : b.heldStill ? "stops" : "rolls") + (b.derailed ? ", off the rails" : "");
    };
    const float avg = f.brakeFromTopTime > 0.0f ? f.topSpeed / f.brakeFromTopTime : 0.0f;
    std::printf("| %d | %.0f | %.2f | %s | %.1f | %d %% | %.3f | %.0f m, %.1f s | %.2f | %.2f | %.0f m, %.1f s | %.1f | %.2f m | %s | %s | %s |\n",
                f.train, f.leverLimit, f.startAcceleration,
                f.timeTo50 < 0.0f ? "never" : (std::to_string(int(f.timeTo50 + 0.5f)) + " s").c_str(), f.topSpeed * 3.6f,
                f.topReadOut, f.coastingLoss, f.brakeFromTop, f.brakeFromTopTime, avg, f.brakePeak, f.brakeFrom50,
                f.brakeFrom50Time, f.halfLeverSpeed * 3.6f, f.gradeCreep, f.derailed ? "no" : "yes", buffers(walk).c_str(), buffers(run).c_str());
    std::fflush(stdout);
  }
  return 0;
}
