#pragma once
// Track visuals along a centreline: rails, sleepers and ballast, cut into pieces of about
// a hundred metres so the renderer can leave out what is off screen. The centreline is at
// rail-top height, sampled every couple of metres (y up).
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "content/models/trains.hpp"

namespace content::models {

struct TrackStyle {
  float sleeperSpacing = 0.65f;
  bool ballast = true;
  // Sinks this track's bed and sleepers a little, so where a branch still overlaps the
  // main line the main line's surfaces win instead of fighting with it.
  float sink = 0.0f;
  // No sleepers for this many metres from the start (a branch leaving the main line).
  float sleepersFrom = 0.0f;
  glm::vec4 sleeperColour{0.52f, 0.5f, 0.47f, 1.0f};  // concrete
  // Where all of a piece of track is farther than this (metres), it is drawn without its
  // sleepers: they are then thinner than a pixel, and drawing them only costs triangles.
  float sleepersDrawnTo = 200.0f;
};

// Heights below rail top, used by the terrain to meet the bed.
inline constexpr float kRailHeight = 0.16f;
inline constexpr float kBallastTop = -0.2f;
inline constexpr float kBedBottom = -1.05f;
inline constexpr float kBedHalfWidth = 3.6f;

std::vector<ModelPart> buildTrack(std::span<const glm::vec3> centreline, const TrackStyle& style = {});

// A branch that leaves `main` at `atDistance` metres, curving to the right (side +1) or
// left (-1) with the given radius until it runs parallel at `spacing` metres, then goes
// on straight for `straight` metres. Sampled every 2 m.
std::vector<glm::vec3> branchLine(std::span<const glm::vec3> main, float atDistance, float side, float radius,
                                  float spacing, float straight);

// The points where `branch` (which starts on `main` at `atDistance`) leaves it: one ballast
// bed under both tracks until they part, instead of two beds poking through each other;
// the switch blades with their tie bars; and the point machine beside the line.
std::vector<ModelPart> buildPoints(std::span<const glm::vec3> main, std::span<const glm::vec3> branch, float atDistance);

}  // namespace content::models
