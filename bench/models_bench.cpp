// What building the game's meshes costs at scene load: a train model, a kilometre of
// track, and ground around it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "content/models/models.hpp"

namespace {

namespace m = content::models;

// The line is 501 points spaced 2 apart: 250 on the straight, then 251 on the bend.
std::vector<glm::vec3> kilometreWithABend() {
  std::vector<glm::vec3> line;
  // Stops at z = 498, because the bend's first point (i = 0) is already z = 500; including it here
  // would duplicate that point.
  for (float z = 0.0f; z < 500.0f; z += 2.0f) line.push_back({0.0f, 0.0f, z});
  for (int i = 0; i <= 250; ++i) {
    // Arc length over radius: 500 / 400 = 1.25 radians in 250 steps, so each step covers 2 along
    // the arc, matching the straight.
    const float a = 500.0f / 400.0f * static_cast<float>(i) / 250.0f;
    line.push_back({400.0f * (1.0f - std::cos(a)), 0.0f, 500.0f + 400.0f * std::sin(a)});
  }
  return line;
}

void BM_TrainModel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::size_t triangles = 0;
  for (auto _ : state) {
    // Built and destroyed inside the loop, so freeing the model is timed too.
    const m::TrainModel t = m::buildTrainModel(n);
    triangles = t.triangleCount();
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_TrainModel)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

void BM_TrackKilometre(benchmark::State& state) {
  const auto line = kilometreWithABend();
  std::size_t triangles = 0;
  for (auto _ : state) {
    // Reset each pass so the counter reports one build, not the sum over iterations.
    triangles = 0;
    for (const m::ModelPart& p : m::buildTrack(line)) triangles += p.mesh->triangleCount();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_TrackKilometre)->Unit(benchmark::kMillisecond);

void BM_TerrainAroundAKilometre(benchmark::State& state) {
  m::TerrainSettings ground;
  // The line reaches about x = 274, z = 880, so these bounds enclose it.
  ground.min = {-300.0f, -100.0f};
  ground.max = {500.0f, 900.0f};
  ground.cell = 9.0f;
  ground.tracks.push_back(kilometreWithABend());
  // Constructed before the loop, so only build() is timed.
  const m::Terrain terrain(ground);
  std::size_t triangles = 0;
  for (auto _ : state) {
    triangles = 0;
    for (const m::ModelPart& p : terrain.build()) triangles += p.mesh->triangleCount();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_TerrainAroundAKilometre)->Unit(benchmark::kMillisecond);

}  // namespace
