/*
 * Builds numbered trains out of simple coloured solids, with +z forwards and y = 0 where the
 * wheels touch the rail. Each vehicle function starts a build, draws into its mesh with whatever
 * colour was set last, and records axles and lamps in the vehicle's own coordinates. The train
 * builder lists the vehicles from front to rear, and the assembly step spaces them along z, turns
 * rear driving cars round and gathers the parts. Finished models are cached behind a mutex, so
 * callers of the cached access share one constant copy per number.
 */
#include "content/models/trains.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <cmath>

#include "content/models/mesh_builder.hpp"

namespace content::models {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;


// Shared pieces use these colours directly or as default arguments, so a change here shows on
// several trains at once.
const vec4 kBogieGrey = rgb(48, 48, 50);
const vec4 kWheelSteel = rgb(72, 70, 68);
const vec4 kUnderframe = rgb(36, 36, 38);
const vec4 kGlass = rgb(30, 42, 56);
const vec4 kRoofGrey = rgb(110, 112, 115);
const vec4 kBufferSteel = rgb(90, 90, 92);
const vec4 kRubber = rgb(25, 25, 25);

// Colours from the bottom up: below the window band, the band itself, the side above it, and a
// thin cap over the roof. Liveries are filled in by position, so the order of the fields matters.
struct Livery {
  vec4 lower, band, upper, roof;
};

constexpr float kRailHalf = kGauge * 0.5f + 0.035f;  // tread centre of a wheel, from the track centre
// Underframe boxes of coaches and multiple units end exactly at this height, where the lower body
// prism begins, so the two meet without a gap.
constexpr float kFloor = 1.2f;                         // underside of a car body

// Pieces shared by most vehicles ------------------------------------------------------

void wheelset(MeshBuilder& b, float z, float radius, const vec4& centre = kWheelSteel) {
  // The axle lies at height `radius`, so a wheel of any size stands on y = 0. The axle's position
  // is not recorded here: callers must add it to the vehicle themselves.
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * kRailHalf;
    // Tyre, then the wheel centre and hub as discs just proud of its outer face.
    b.color = rgb(52, 50, 48);
    b.cylinder({x - 0.07f, radius, z}, {x + 0.07f, radius, z}, radius, 10);
    b.color = centre;
    // The tyre's outer face is 0.07 from its centre, this disc 0.08 and the hub 0.09. The
    // centimetre between them keeps the faces from lying in one plane and flickering.
    b.disc({x + side * 0.08f, radius, z}, {side, 0.0f, 0.0f}, radius * 0.82f, 10);
    b.color = rgb(40, 40, 40);
    b.disc({x + side * 0.09f, radius, z}, {side, 0.0f, 0.0f}, radius * 0.25f, 6);
  }
  b.color = rgb(60, 60, 60);
  // The axle ends at the middle of each tyre, so its ends are hidden inside. The colour set above
  // stays set on return, so callers choose their own again before drawing on.
  b.cylinder({-kRailHalf, radius, z}, {kRailHalf, radius, z}, 0.08f, 5, false);
}

// A bogie of 2 or 3 axles centred at z.
std::vector<float> bogie(MeshBuilder& b, float z, int axles, float radius = kWheelRadius) {
  // Distance between neighbouring axles, not the whole wheelbase: two axles span 2.5 m, three span
  // 3.8 m.
  const float base = axles == 3 ? 1.9f : 2.5f;
  std::vector<float> at;
  for (int i = 0; i < axles; ++i) {
    // Spreads the axles evenly about z. Two axles get offsets of -0.5 and +0.5 times the spacing,
    // so z - 1.25 and z + 1.25; three get -1.9, 0 and +1.9.
    const float az = z + (static_cast<float>(i) - 0.5f * static_cast<float>(axles - 1)) * base;
    wheelset(b, az, radius);
    at.push_back(az);
  }
  // The side frames run 0.6 m past the outer axles: 1.85 m each way with two axles, 2.5 m with
  // three.
  const float half = 0.5f * base * static_cast<float>(axles - 1) + 0.6f;
  b.color = kBogieGrey;
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (kRailHalf + 0.16f);
    b.box({x - 0.08f, radius - 0.15f, z - half}, {x + 0.08f, radius + 0.25f, z + half});
    // Springs over the axle boxes.
    b.color = rgb(70, 60, 40);
    for (float az : at) b.cylinder({x, radius + 0.25f, az}, {x, radius + 0.5f, az}, 0.13f, 6, false);
    // Back to the frame colour after the springs, for the other side's frame and for the cross
    // beam after the loop.
    b.color = kBogieGrey;
  }
  b.box({-kRailHalf - 0.1f, radius + 0.05f, z - 0.35f}, {kRailHalf + 0.1f, radius + 0.3f, z + 0.35f});
  // Positions are in the vehicle's own z, ready for `addAxles`; a caller that drops them gets
  // wheels that are drawn but not listed.
  return at;
}

// Buffers and coupling at one end (dir +1 front, -1 rear), on a beam at height y.
void buffers(MeshBuilder& b, float zEnd, float dir, const vec4& beam, float y = 1.05f) {
  b.color = beam;
  // `dir` flips the order of the two z values, and min/max put the lower one first again. With
  // zEnd = 9 and dir = 1 the beam spans 8.55 to 8.7; with -9 and -1 it spans -8.7 to -8.55.
  b.box({-1.35f, y - 0.25f, std::min(zEnd - dir * 0.45f, zEnd - dir * 0.3f)},
        {1.35f, y + 0.25f, std::max(zEnd - dir * 0.45f, zEnd - dir * 0.3f)});
  b.color = kBufferSteel;
  for (float x : {-0.88f, 0.88f}) {
    b.cylinder({x, y, zEnd - dir * 0.3f}, {x, y, zEnd - dir * 0.06f}, 0.09f, 6, false);
    // The buffer heads end exactly at zEnd. Callers pass half the vehicle's length, so the heads
    // of neighbouring vehicles touch once the train is put together.
    b.cylinder({x, y, zEnd - dir * 0.06f}, {x, y, zEnd}, 0.2f, 8);
  }
  b.color = rgb(50, 50, 50);
  b.box({-0.12f, y - 0.12f, std::min(zEnd - dir * 0.3f, zEnd - dir * 0.05f)},
        {0.12f, y + 0.05f, std::max(zEnd - dir * 0.3f, zEnd - dir * 0.05f)});
}

// A car body's cross-section: vertical sides, rounded roof. Counter-clockwise.
std::vector<vec2> bodyProfile(float half, float bottom, float sideTop, float roofTop, float tuck = 0.06f) {
  std::vector<vec2> p;
  const int roofSteps = 6;
  if (tuck > 0.0f) {
    p.push_back({-half + tuck, bottom});
    p.push_back({half - tuck, bottom});
    p.push_back({half, bottom + tuck});
  } else {
    p.push_back({-half, bottom});
    p.push_back({half, bottom});
  }
  p.push_back({half, sideTop});
  const float rise = roofTop - sideTop;
  const std::size_t arcStart = p.size();
  // Five points at 15, 30, 45, 60 and 75 degrees. The ends of the arc are left out because the
  // side top and the roof's crown are added on their own, and a repeated point would make an edge
  // of no length.
  for (int i = 1; i < roofSteps; ++i) {
    const float a = 0.5f * 3.14159265f * static_cast<float>(i) / static_cast<float>(roofSteps);
    // An ellipse pulled in by up to 8 percent towards the crown. For a half width of 1.45 the 45
    // degree point lies at 1.45 * 0.707 * 0.943 = 0.97, at 0.707 of the rise.
    p.push_back({half * std::cos(a) * (1.0f - 0.08f * std::sin(a)), sideTop + rise * std::sin(a)});
  }
  const std::size_t arcEnd = p.size();
  p.push_back({0.0f, roofTop});
  // Mirrors the right arc, walking backwards so the outline keeps its direction. Testing before
  // the decrement lets the unsigned index stop at arcStart without wrapping round, and the new
  // point is a complete temporary before the vector can grow.
  for (std::size_t i = arcEnd; i-- > arcStart;) p.push_back({-p[i].x, p[i].y});
  p.push_back({-half, sideTop});
  if (tuck > 0.0f) p.push_back({-half, bottom + tuck});
  return p;
}

// Straight body from z0 to z1 in three colour bands: lower side, window band, upper side
// with roof. Bands are separate prisms that meet edge to edge, so no face is drawn twice.
void bandedBody(MeshBuilder& b, float z0, float z1, float half, float bandLow, float bandHigh, float sideTop,
                float roofTop, const Livery& l) {
  // The heights must rise in order, from the floor's tucked edge through bandLow and bandHigh to
  // sideTop; otherwise an outline folds over itself.
  const vec2 lower[] = {{-half + 0.06f, kFloor}, {half - 0.06f, kFloor}, {half, kFloor + 0.06f},
                        {half, bandLow},         {-half, bandLow},       {-half, kFloor + 0.06f}};
  b.color = l.lower;
  b.prism(lower, z0, z1);
  const vec2 band[] = {{-half, bandLow}, {half, bandLow}, {half, bandHigh}, {-half, bandHigh}};
  b.color = l.band;
  b.prism(band, z0, z1);
  // No tuck here: the bottom edge must be as wide as the band's top edge, or a step would show
  // between them.
  const std::vector<vec2> top = bodyProfile(half, bandHigh, sideTop, roofTop, 0.0f);
  b.color = l.upper;
  b.prism(top, z0, z1, true, Shading::Smooth);
  // Roof colour as a thin cap over the curved part, set just above it.
  std::vector<vec2> roof;
  // The outline is 12 mm larger than the roof, and its low bottom exists just to be filtered out.
  // For a coach with sides to 3.45 and a roof at 4.05 the limit is 3.72: the 15 degree points at
  // 3.62 go and those from 30 degrees, at 3.76, stay, which leaves nine points.
  for (const vec2& p : bodyProfile(half + 0.012f, sideTop - 1.0f, sideTop + 0.012f, roofTop + 0.012f, 0.0f))
    if (p.y >= sideTop + (roofTop - sideTop) * 0.45f) roof.push_back(p);
  if (roof.size() >= 3) {
    // Close the cap underneath with the flat chord so the prism stays convex.
    b.color = l.roof;
    // The cap stops 5 cm short of the body at both ends, so its end faces do not share a plane
    // with the body's.
    b.prism(roof, z0 + 0.05f, z1 - 0.05f, true, Shading::Smooth);
  }
}

// A row of windows on both sides, each a dark pane just proud of the side.
void windowRow(MeshBuilder& b, float z0, float z1, int count, float width, float y0, float y1, float half,
               const vec4& glass = kGlass) {
  // Power cars ask for zero windows; returning here also avoids dividing by zero below.
  if (count <= 0) return;
  b.color = glass;
  // Each window sits in the middle of an equal share of the row. Seven windows from -6.55 to 6.55
  // get a pitch of 1.87, so the first is centred at -5.61. Panes overlap if `width` exceeds the
  // pitch.
  const float pitch = (z1 - z0) / static_cast<float>(count);
  const float x = half + 0.012f;
  for (int i = 0; i < count; ++i) {
    const float zc = z0 + pitch * (static_cast<float>(i) + 0.5f);
    const float za = zc - width * 0.5f, zb = zc + width * 0.5f;
    // The two sides list their corners in opposite directions, so that both panes face outwards.
    b.quad({x, y0, zb}, {x, y0, za}, {x, y1, za}, {x, y1, zb});
    b.quad({-x, y0, za}, {-x, y0, zb}, {-x, y1, zb}, {-x, y1, za});
  }
}

// A door on both sides at zc: a coloured slab with its own window.
void doors(MeshBuilder& b, float zc, float half, const vec4& colour, float width = 1.3f) {
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * half;
    b.color = colour;
    // `side` points outwards, so on the left the outer face has the smaller x and min/max must
    // order the corners. The door's top is fixed at 3.2, so the body's vertical side has to reach
    // at least that high.
    b.box({std::min(x, x + side * 0.03f), kFloor + 0.05f, zc - width * 0.5f},
          {std::max(x, x + side * 0.03f), 3.2f, zc + width * 0.5f});
    b.color = kGlass;
    // Starts from the slab's outer face, so the pane stands 4.5 cm out from the body side in all
    // and is not buried in the door.
    const float xw = x + side * 0.03f;
    b.box({std::min(xw, xw + side * 0.015f), 2.0f, zc - width * 0.5f + 0.12f},
          {std::max(xw, xw + side * 0.015f), 2.95f, zc + width * 0.5f - 0.12f});
  }
}

// A flat cab front at zEnd facing dir: two windscreen panes.
void flatCabFront(MeshBuilder& b, float zEnd, float dir, float half, float y0, float y1) {
  b.color = kGlass;
  const float za = zEnd, zb = zEnd + dir * 0.03f;
  // The panes stop 6 cm either side of the middle, which leaves a 12 cm post of body colour
  // between them.
  b.box({-half + 0.2f, y0, std::min(za, zb)}, {-0.06f, y1, std::max(za, zb)});
  b.box({0.06f, y0, std::min(za, zb)}, {half - 0.2f, y1, std::max(za, zb)});
}

// Side windows of a driving cab near zEnd.
void cabSideWindows(MeshBuilder& b, float zEnd, float dir, float half, float y0, float y1) {
  // One window in the stretch from 1.6 m to 0.4 m behind the cab's end. For an end at 8.9 that is
  // 7.3 to 8.5, and the 1 m pane covers 7.4 to 8.4. Facing backwards the two values swap, hence
  // the min/max in the call.
  const float z0 = zEnd - dir * 1.6f, z1 = zEnd - dir * 0.4f;
  windowRow(b, std::min(z0, z1), std::max(z0, z1), 1, 1.0f, y0, y1, half);
}

// Diamond pantograph standing on the roof at height y, centred at z.
void pantograph(MeshBuilder& b, float z, float y) {
  b.color = rgb(200, 200, 195);  // insulators
  for (float x : {-0.6f, 0.6f})
    for (float dz : {-0.7f, 0.7f}) b.cylinder({x, y, z + dz}, {x, y + 0.25f, z + dz}, 0.07f, 8);
  b.color = rgb(60, 60, 62);
  b.box({-0.7f, y + 0.25f, z - 0.8f}, {0.7f, y + 0.32f, z + 0.8f});
  // Underside of the collector strip: a base at 4.05 puts it at 5.25. The pose is fixed in the
  // mesh.
  const float top = y + 1.2f;
  for (float x : {-0.45f, 0.45f}) {
    // The lower arm leans to a knee at z + 0.25; the upper one comes back to z - 0.1 and in to 60
    // percent of x, which brings its end under the strip.
    b.cylinder({x, y + 0.32f, z - 0.6f}, {x, y + 0.8f, z + 0.25f}, 0.035f, 5);
    b.cylinder({x, y + 0.8f, z + 0.25f}, {x * 0.6f, top, z - 0.1f}, 0.03f, 5);
  }
  b.cylinder({-0.45f, y + 0.8f, z + 0.25f}, {0.45f, y + 0.8f, z + 0.25f}, 0.03f, 5, false);
  b.color = rgb(150, 120, 60);  // collector strip
  b.box({-0.9f, top, z - 0.18f}, {0.9f, top + 0.06f, z});
  b.color = rgb(60, 60, 62);
  for (float x : {-0.9f, 0.9f}) b.box({x - 0.06f, top - 0.08f, z - 0.15f}, {x + 0.06f, top + 0.04f, z - 0.03f});
}

// Builds one vehicle's mesh and records its axles.
struct VehicleBuild {
  // Axle positions stay relative to the vehicle's middle; the place in the train is set later, in
  // `assemble`.
  Vehicle vehicle;
  MeshBuilder body;
  std::vector<ModelPart> lamps;
};

VehicleBuild start(std::string name, float length) {
  // The name does more than label the mesh: `assemble` turns a vehicle round when its name begins
  // with "Rear". Use that prefix for nothing else.
  VehicleBuild v{Vehicle{name, length, 0.0f, {}}, MeshBuilder(name), {}};
  return v;
}

void addAxles(VehicleBuild& v, const std::vector<float>& at) {
  // Appends, so a vehicle can add one bogie after another in any order; `assemble` sorts the list
  // at the end.
  v.vehicle.axlesZ.insert(v.vehicle.axlesZ.end(), at.begin(), at.end());
}

// Lamps are their own emissive parts so a scene can light or hide them.
void lamps(VehicleBuild& v, const std::string& name, float z, float dir, std::initializer_list<vec2> at,
           const vec3& colour, float radius = 0.11f) {
  // A separate builder keeps the lamps out of the body's mesh, with a material of their own. The
  // lens is left white so that the colour comes from the material, which is what `assemble`
  // changes to make red lamps from white ones.
  MeshBuilder b(name);
  b.color = vec4(1.0f);
  // The lens lies 4 cm out and the dark rim ends at 3.5 cm, so the rim never covers it.
  for (const vec2& p : at) b.disc({p.x, p.y, z + dir * 0.04f}, {0.0f, 0.0f, dir}, radius, 12);
  b.color = rgb(20, 20, 20);
  for (const vec2& p : at)
    b.cylinder({p.x, p.y, z}, {p.x, p.y, z + dir * 0.035f}, radius + 0.04f, 12, false);
  ModelPart part;
  // `assemble` compares this name with "HeadLamps" exactly; under another name the lamps of a
  // turned car would stay white.
  part.name = name;
  part.mesh = drawOnly(b.take());
  part.material.color = vec4(colour, 1.0f);
  part.material.emission = colour * 0.9f;
  v.lamps.push_back(std::move(part));
}

// A standard bogie coach: `windows` per side, doors at the ends.
VehicleBuild coach(const std::string& name, float length, const Livery& l, int windows, bool endDoors = true) {
  VehicleBuild v = start(name, length);
  MeshBuilder& b = v.body;
  // The body stops 0.45 m short of each end to leave room for buffers and bellows: an 18 m coach
  // has a body from -8.55 to 8.55.
  const float half = 1.45f, bodyEnd = length * 0.5f - 0.45f;
  bandedBody(b, -bodyEnd, bodyEnd, half, 1.9f, 2.9f, 3.45f, 4.05f, l);
  const float doorZ = bodyEnd - 1.0f;
  // A door is centred 1 m from the body's end and 1.3 m wide, so it reaches 1.65 m in; stopping
  // the windows at 2 m keeps them clear of it.
  const float inner = endDoors ? bodyEnd - 2.0f : bodyEnd - 0.6f;
  // The second value works out as 80 percent of the window pitch, so panes cannot touch when many
  // are asked for. With seven windows in an 18 m coach it is 1.50, and the 1.3 m limit decides.
  windowRow(b, -inner, inner, windows, std::min(1.3f, 1.6f * (2.0f * inner) / static_cast<float>(windows * 2)), 2.0f,
            2.8f, half);
  if (endDoors) {
    doors(b, doorZ, half, l.lower);
    doors(b, -doorZ, half, l.lower);
  }
  b.color = kUnderframe;
  b.box({-1.2f, 0.95f, -bodyEnd + 0.6f}, {1.2f, kFloor, bodyEnd - 0.6f});
  b.box({-0.9f, 0.6f, -2.5f}, {0.9f, 0.95f, 2.5f});
  const float bz = length * 0.5f - 3.2f;
  // The call draws the bogie, and what it returns goes straight into the axle list, so wheels and
  // list agree.
  addAxles(v, bogie(b, bz, 2));
  addAxles(v, bogie(b, -bz, 2));
  buffers(b, length * 0.5f, 1.0f, kUnderframe);
  buffers(b, -length * 0.5f, -1.0f, kUnderframe);
  // Gangway bellows between coaches.
  b.color = kRubber;
  // The bellows end 0.1 m short of the coach's end, so two coupled coaches leave 0.2 m between
  // theirs.
  b.box({-0.6f, 1.4f, bodyEnd}, {0.6f, 3.5f, bodyEnd + 0.35f});
  b.box({-0.6f, 1.4f, -bodyEnd - 0.35f}, {0.6f, 3.5f, -bodyEnd});
  return v;
}

// A two-axle goods wagon frame with wheels and buffers; returns the deck height.
float wagonChassis(VehicleBuild& v, float length, const vec4& frame) {
  MeshBuilder& b = v.body;
  const float half = length * 0.5f;
  b.color = frame;
  b.box({-1.3f, 0.95f, -half + 0.45f}, {1.3f, 1.25f, half - 0.45f});
  // Axles or bogies sit 2.6 m in from the ends, but at least 1.5 m from the middle. A 9 m wagon
  // gets 1.9, a 14 m one 4.4.
  const float az = std::max(half - 2.6f, 1.5f);
  // Longer wagons ride on two bogies: the 14 m and 16 m ones do, while the 9 m and 12 m ones keep
  // two single axles.
  if (length > 13.0f) {
    addAxles(v, bogie(b, az, 2));
    addAxles(v, bogie(b, -az, 2));
  } else {
    for (float z : {az, -az}) {
      wheelset(b, z, kWheelRadius);
      // Needed inside the loop, because `wheelset` has just left its own colour set.
      b.color = frame;
      for (float x : {-1.05f, 1.05f}) b.box({x - 0.07f, 0.35f, z - 0.6f}, {x + 0.07f, 0.95f, z + 0.6f});
      v.vehicle.axlesZ.push_back(z);
    }
  }
  buffers(b, half, 1.0f, frame);
  buffers(b, -half, -1.0f, frame);
  // Must equal the top of the frame box drawn above; the wagon bodies are all built up from this
  // height.
  return 1.25f;
}

VehicleBuild openWagon(const std::string& name, float length, const vec4& colour) {
  VehicleBuild v = start(name, length);
  const float deck = wagonChassis(v, length, kUnderframe);
  MeshBuilder& b = v.body;
  const float h = length * 0.5f - 0.5f, top = deck + 1.3f;
  b.color = colour;
  b.box({-1.4f, deck, -h}, {1.4f, deck + 0.12f, h});
  // The side walls run the full length and the end walls fit between them, so no two walls share a
  // corner block.
  b.box({-1.4f, deck, -h}, {-1.3f, top, h});
  b.box({1.3f, deck, -h}, {1.4f, top, h});
  b.box({-1.3f, deck, -h}, {1.3f, top, -h + 0.1f});
  b.box({-1.3f, deck, h - 0.1f}, {1.3f, top, h});
  // Ribs on the sides and a load of ballast.
  b.color = colour * 0.8f;
  // Scaling the colour scales its alpha too, so it is put back to 1 to keep the ribs opaque.
  b.color.a = 1.0f;
  for (float z = -h + 1.2f; z < h - 0.5f; z += 1.5f)
    for (float side : {-1.0f, 1.0f})
      b.box({side < 0 ? -1.46f : 1.4f, deck, z - 0.06f}, {side < 0 ? -1.4f : 1.46f, top, z + 0.06f});
  b.color = rgb(120, 112, 100);
  // The load's edges lie 0.3 below the rim and its crown 0.25 above it, so from the side it shows
  // as a heap.
  const vec2 heap[] = {{1.3f, top - 0.3f}, {0.5f, top + 0.25f}, {-0.5f, top + 0.25f}, {-1.3f, top - 0.3f}};
  b.prism(heap, -h + 0.1f, h - 0.1f);
  return v;
}

VehicleBuild tankWagon(const std::string& name, float length, const vec4& colour) {
  VehicleBuild v = start(name, length);
  const float deck = wagonChassis(v, length, kUnderframe);
  MeshBuilder& b = v.body;
  // `y` is the barrel's axis, chosen so that its underside hangs 0.1 above the deck: 1.25 + 1.3 +
  // 0.1 = 2.65. On a 14 m wagon the barrel runs from -6.2 to 6.2 and the domed ends add 0.35 each.
  const float h = length * 0.5f - 0.8f, r = 1.3f, y = deck + r + 0.1f;
  b.color = colour;
  b.cylinder({0, y, -h}, {0, y, h}, r, 20, false);
  // Whole ellipsoids centred on the barrel's ends: the inner half is hidden, the outer half forms
  // the dome.
  b.ellipsoid({0, y, h}, {r, r, 0.35f}, 20, 6);
  b.ellipsoid({0, y, -h}, {r, r, 0.35f}, 20, 6);
  b.color = kUnderframe;
  // The saddles rise 0.3 above the barrel's lowest point, so they cut into it and no gap shows.
  for (float z : {-h * 0.6f, h * 0.6f}) b.box({-1.0f, deck, z - 0.3f}, {1.0f, y - r + 0.3f, z + 0.3f});
  b.color = colour * 0.7f;
  b.color.a = 1.0f;
  b.cylinder({0, y + r - 0.1f, 0}, {0, y + r + 0.35f, 0}, 0.45f, 12);
  // A walkway along the top.
  b.color = rgb(80, 80, 80);
  b.box({-0.5f, y + r - 0.02f, -h + 0.6f}, {0.5f, y + r + 0.03f, h - 0.6f});
  return v;
}

VehicleBuild hopperWagon(const std::string& name, float length, const vec4& colour) {
  VehicleBuild v = start(name, length);
  const float deck = wagonChassis(v, length, kUnderframe);
  MeshBuilder& b = v.body;
  const float h = length * 0.5f - 0.5f;
  b.color = colour;
  // The narrow bottom starts 0.2 below the deck, sunk into the frame. The outline widens to 1 m
  // above the deck and is vertical from there, which is why the ribs below start at that height.
  const vec2 hull[] = {{-0.7f, deck - 0.2f}, {0.7f, deck - 0.2f}, {1.45f, deck + 1.0f}, {1.45f, deck + 2.6f},
                       {-1.45f, deck + 2.6f}, {-1.45f, deck + 1.0f}};
  b.prism(hull, -h, h);
  b.color = colour * 0.75f;
  b.color.a = 1.0f;
  for (float z = -h + 1.0f; z < h - 0.3f; z += 1.4f)
    for (float side : {-1.0f, 1.0f})
      b.box({side < 0 ? -1.5f : 1.45f, deck + 1.0f, z - 0.07f}, {side < 0 ? -1.45f : 1.5f, deck + 2.6f, z + 0.07f});
  b.color = rgb(30, 28, 26);  // coal showing at the top
  b.box({-1.35f, deck + 2.6f, -h + 0.1f}, {1.35f, deck + 2.65f, h - 0.1f});
  return v;
}

VehicleBuild containerFlat(const std::string& name, float length, std::initializer_list<vec4> boxes) {
  VehicleBuild v = start(name, length);
  const float deck = wagonChassis(v, length, rgb(90, 50, 30));
  MeshBuilder& b = v.body;
  const float usable = length - 1.4f;
  // Shares the usable length equally: two containers on a 16 m wagon get 7.3 m each. Each box is
  // drawn 0.1 short at both ends, so neighbours stand 0.2 m apart.
  const float each = usable / static_cast<float>(boxes.size());
  float z = -usable * 0.5f;
  for (const vec4& c : boxes) {
    b.color = c;
    b.box({-1.22f, deck, z + 0.1f}, {1.22f, deck + 2.6f, z + each - 0.1f});
    b.color = c * 0.8f;
    b.color.a = 1.0f;
    for (float rz = z + 0.6f; rz < z + each - 0.3f; rz += 0.45f)
      for (float side : {-1.0f, 1.0f})
        b.box({side < 0 ? -1.25f : 1.22f, deck + 0.05f, rz - 0.05f}, {side < 0 ? -1.22f : 1.25f, deck + 2.55f, rz + 0.05f});
    z += each;
  }
  return v;
}

// The locomotives -------------------------------------------------------------------

VehicleBuild steamLocomotive() {
  // The length puts the ends at 6.25 and -6.25. Only the front has buffers; at the rear a plain
  // coupling bar reaches the end, because the tender follows.
  VehicleBuild v = start("Locomotive", 12.5f);
  MeshBuilder& b = v.body;
  const vec4 black = rgb(28, 28, 30), red = rgb(150, 28, 24), brass = rgb(190, 150, 60), green = rgb(24, 70, 44);
  // Frames and running boards.
  b.color = black;
  b.box({-0.55f, 0.55f, -5.2f}, {-0.45f, 1.45f, 5.6f});
  b.box({0.45f, 0.55f, -5.2f}, {0.55f, 1.45f, 5.6f});
  b.color = green;
  b.box({-1.4f, 1.42f, -3.2f}, {1.4f, 1.52f, 5.6f});
  b.color = red;
  b.box({-1.41f, 1.3f, -3.2f}, {-1.39f, 1.42f, 5.6f});
  b.box({1.39f, 1.3f, -3.2f}, {1.41f, 1.42f, 5.6f});
  // Coupled driving wheels with their rods, a leading pony truck and a trailing axle.
  const float driverR = 0.85f;
  for (float z : {-1.9f, 0.0f, 1.9f}) {
    // `wheelset` only draws, so each axle is recorded by hand on the next line.
    wheelset(b, z, driverR, red);
    v.vehicle.axlesZ.push_back(z);
  }
  b.color = rgb(140, 140, 140);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (kRailHalf + 0.14f);
    b.box({x - 0.03f, driverR - 0.38f, -2.05f}, {x + 0.03f, driverR - 0.26f, 2.05f});
    b.box({x - 0.03f, driverR - 0.1f, 1.9f}, {x + 0.03f, driverR + 0.02f, 4.0f});  // connecting rod to the cylinder
  }
  wheelset(b, 4.1f, 0.5f);
  wheelset(b, -3.8f, 0.6f);
  // Added out of order, after the drivers; sorting in `assemble` gives 4.1, 1.9, 0, -1.9, -3.8.
  v.vehicle.axlesZ.insert(v.vehicle.axlesZ.end(), {4.1f, -3.8f});
  // Cylinders ahead of the drivers.
  b.color = black;
  for (float side : {-1.0f, 1.0f}) b.cylinder({side * 1.1f, 1.0f, 3.6f}, {side * 1.1f, 1.0f, 5.0f}, 0.34f, 14);
  // Boiler, smokebox, chimney, dome.
  const float by = 2.45f;
  b.color = green;
  b.cylinder({0, by, -2.2f}, {0, by, 4.1f}, 0.85f, 24);
  b.color = brass;
  for (float z : {-0.6f, 1.0f, 2.6f}) b.cylinder({0, by, z}, {0, by, z + 0.08f}, 0.87f, 24, false);
  b.color = black;
  b.cylinder({0, by, 4.1f}, {0, by, 5.45f}, 0.9f, 24);
  b.color = rgb(45, 45, 48);
  // The smokebox ends at 5.45, so its door lies 2 cm ahead of it to stay visible.
  b.disc({0, by, 5.47f}, {0, 0, 1}, 0.7f, 20);
  b.color = black;
  // The chimney starts 0.7 above the axis, inside the smokebox of radius 0.9, so its round foot
  // shows no gap against the curved top.
  b.frustum({0, by + 0.7f, 4.8f}, {0, by + 1.55f, 4.8f}, 0.26f, 0.3f, 14);
  b.frustum({0, by + 1.5f, 4.8f}, {0, by + 1.7f, 4.8f}, 0.36f, 0.36f, 14);
  b.color = brass;
  b.ellipsoid({0, by + 0.85f, 1.6f}, {0.42f, 0.4f, 0.55f}, 14, 6);
  b.cylinder({0, by + 0.8f, -1.2f}, {0, by + 1.15f, -1.2f}, 0.12f, 8);
  b.color = red;  // front buffer beam
  b.box({-1.4f, 0.85f, 5.6f}, {1.4f, 1.35f, 5.85f});
  buffers(b, 6.25f, 1.0f, red);
  // Cab with windows around the boiler's back end.
  b.color = green;
  b.box({-1.45f, 1.42f, -5.2f}, {1.45f, 2.3f, -2.2f});
  b.box({-1.45f, 2.3f, -5.2f}, {-1.35f, 3.75f, -2.2f});
  b.box({1.35f, 2.3f, -5.2f}, {1.45f, 3.75f, -2.2f});
  // The front wall meets the boiler's back end at -2.2. No wall closes the back above 2.3, so the
  // cab is open towards the tender.
  b.box({-1.35f, 2.3f, -2.3f}, {1.35f, 3.75f, -2.2f});
  b.color = kGlass;
  for (float side : {-1.0f, 1.0f}) {
    b.box({side * 0.55f - 0.3f, 3.0f, -2.2f}, {side * 0.55f + 0.3f, 3.55f, -2.17f});
    const float x = side * 1.45f;
    b.box({std::min(x, x + side * 0.02f), 2.6f, -4.1f}, {std::max(x, x + side * 0.02f), 3.4f, -3.2f});
  }
  b.color = black;
  const vec2 roof[] = {{-1.6f, 3.75f}, {1.6f, 3.75f}, {1.4f, 3.95f}, {-1.4f, 3.95f}};
  b.prism(roof, -5.4f, -2.0f);
  b.color = black;
  b.box({-1.35f, 0.9f, -6.0f}, {1.35f, 1.42f, -5.2f});
  b.color = rgb(60, 60, 60);
  b.box({-0.15f, 0.95f, -6.25f}, {0.15f, 1.15f, -6.0f});
  // Marker lamp on the smokebox and two on the buffer beam.
  lamps(v, "HeadLamps", 5.5f, 1.0f, {{0.0f, 3.45f}}, vec3(1.0f, 0.95f, 0.8f), 0.1f);
  lamps(v, "BeamLamps", 5.7f, 1.0f, {{-0.9f, 1.5f}, {0.9f, 1.5f}}, vec3(1.0f, 0.95f, 0.8f), 0.1f);
  return v;
}

VehicleBuild steamTender() {
  VehicleBuild v = start("Tender", 7.6f);
  MeshBuilder& b = v.body;
  const vec4 green = rgb(24, 70, 44), black = rgb(28, 28, 30);
  for (float z : {-2.2f, 0.0f, 2.2f}) {
    wheelset(b, z, 0.5f);
    v.vehicle.axlesZ.push_back(z);
  }
  b.color = black;
  for (float side : {-1.0f, 1.0f}) b.box({side * 1.0f - 0.1f, 0.3f, -3.2f}, {side * 1.0f + 0.1f, 1.2f, 3.2f});
  b.box({-1.35f, 1.0f, -3.4f}, {1.35f, 1.3f, 3.4f});
  b.color = green;
  b.bevelBox({-1.4f, 1.3f, -3.3f}, {1.4f, 3.1f, 3.3f}, 0.1f);
  b.color = rgb(190, 150, 60);
  b.box({-1.41f, 2.5f, -3.25f}, {1.41f, 2.55f, 3.25f});
  b.color = rgb(22, 20, 20);  // coal
  const vec2 coal[] = {{1.3f, 3.1f}, {0.6f, 3.65f}, {-0.6f, 3.65f}, {-1.3f, 3.1f}};
  b.prism(coal, -0.8f, 3.2f);
  b.color = green;
  b.box({-1.4f, 3.1f, -3.3f}, {1.4f, 3.5f, -0.8f});
  // Buffers at the rear only, since the front faces the engine. They end at -3.8, half the
  // tender's 7.6 m length.
  buffers(b, -3.8f, -1.0f, black);
  return v;
}

VehicleBuild dieselShunter() {
  VehicleBuild v = start("Locomotive", 10.4f);
  MeshBuilder& b = v.body;
  const vec4 yellow = rgb(230, 180, 30), black = rgb(30, 30, 30), grey = rgb(70, 72, 75);
  b.color = black;
  b.box({-1.4f, 1.0f, -4.8f}, {1.4f, 1.35f, 4.8f});
  // Hazard stripes on the end beams.
  for (float dir : {-1.0f, 1.0f}) {
    const float z = dir * 4.8f;
    // Seven stripes of 0.4 m fill the 2.8 m beam exactly. Even ones are yellow, so both outer
    // edges are too; another count or width needs x0 and the beam to follow.
    for (int i = 0; i < 7; ++i) {
      b.color = i % 2 ? black : yellow;
      const float x0 = -1.4f + 0.4f * static_cast<float>(i);
      b.box({x0, 1.0f, std::min(z, z + dir * 0.02f)}, {x0 + 0.4f, 1.35f, std::max(z, z + dir * 0.02f)});
    }
  }
  // Hood ahead of the cab, with louvres.
  b.color = yellow;
  b.bevelBox({-1.0f, 1.35f, -0.9f}, {1.0f, 3.0f, 4.6f}, 0.15f);
  b.color = grey;
  for (float z = 0.0f; z < 4.2f; z += 0.5f)
    for (float side : {-1.0f, 1.0f})
      b.box({side < 0 ? -1.02f : 1.0f, 1.7f, z}, {side < 0 ? -1.0f : 1.02f, 2.6f, z + 0.3f});
  b.color = black;
  b.cylinder({0, 3.0f, 3.2f}, {0, 3.5f, 3.2f}, 0.13f, 10);
  // Tall cab at the rear with windows all round.
  b.color = yellow;
  b.box({-1.4f, 1.35f, -4.6f}, {1.4f, 3.7f, -0.9f});
  b.color = black;
  b.bevelBox({-1.5f, 3.7f, -4.75f}, {1.5f, 3.9f, -0.75f}, 0.08f);
  b.color = kGlass;
  for (float side : {-1.0f, 1.0f}) {
    b.box({side * 0.7f - 0.45f, 2.5f, -0.9f}, {side * 0.7f + 0.45f, 3.45f, -0.87f});
    b.box({side * 0.7f - 0.45f, 2.5f, -4.63f}, {side * 0.7f + 0.45f, 3.45f, -4.6f});
    const float x = side * 1.4f;
    b.box({std::min(x, x + side * 0.02f), 2.4f, -3.9f}, {std::max(x, x + side * 0.02f), 3.4f, -1.6f});
  }
  // Three axles in outside frames with rods.
  for (float z : {-3.0f, 0.0f, 3.0f}) {
    wheelset(b, z, 0.5f);
    v.vehicle.axlesZ.push_back(z);
  }
  b.color = black;
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (kRailHalf + 0.16f);
    b.box({x - 0.05f, 0.45f, -4.3f}, {x + 0.05f, 1.0f, 4.3f});
  }
  b.color = rgb(160, 40, 30);
  for (float side : {-1.0f, 1.0f})
    b.box({side * (kRailHalf + 0.24f) - 0.02f, 0.35f, -3.1f}, {side * (kRailHalf + 0.24f) + 0.02f, 0.45f, 3.1f});
  buffers(b, 5.2f, 1.0f, black);
  buffers(b, -5.2f, -1.0f, black);
  lamps(v, "HeadLamps", 4.6f, 1.0f, {{-0.55f, 2.75f}, {0.55f, 2.75f}}, vec3(1.0f, 0.95f, 0.85f), 0.12f);
  return v;
}

// A hood unit: a narrow engine compartment with a cab near the front and a short nose.
VehicleBuild roadDiesel() {
  VehicleBuild v = start("Locomotive", 19.8f);
  MeshBuilder& b = v.body;
  const vec4 blue = rgb(25, 65, 140), white = rgb(235, 235, 235), grey = rgb(60, 62, 66);
  b.color = grey;
  b.box({-1.5f, 1.15f, -9.4f}, {1.5f, 1.45f, 9.4f});
  b.color = white;
  b.box({-1.51f, 1.25f, -9.4f}, {1.51f, 1.35f, 9.4f});
  // Long hood with louvres and roof fans.
  b.color = blue;
  b.bevelBox({-1.0f, 1.45f, -9.2f}, {1.0f, 3.9f, 4.8f}, 0.18f);
  b.color = white;
  // One box right through the hood, 1 cm wider on each side, so a single solid paints the stripe
  // on both sides.
  b.box({-1.01f, 2.3f, -9.2f}, {1.01f, 2.5f, 4.8f});
  b.color = rgb(30, 30, 34);
  for (float z = -8.5f; z < 4.0f; z += 1.1f)
    for (float side : {-1.0f, 1.0f})
      b.box({side < 0 ? -1.03f : 1.0f, 2.65f, z}, {side < 0 ? -1.0f : 1.03f, 3.6f, z + 0.75f});
  for (float z : {-7.5f, -5.6f, -3.7f}) {
    b.color = rgb(50, 50, 55);
    b.cylinder({0, 3.9f, z}, {0, 3.98f, z}, 0.6f, 16);
  }
  b.color = rgb(35, 35, 35);
  b.cylinder({0, 3.9f, 1.5f}, {0, 4.3f, 1.5f}, 0.16f, 10);
  // Cab and short nose.
  b.color = blue;
  b.box({-1.45f, 1.45f, 4.8f}, {1.45f, 4.0f, 7.8f});
  b.color = white;
  b.box({-1.46f, 2.3f, 4.8f}, {1.46f, 2.5f, 7.8f});
  b.color = rgb(40, 45, 55);
  b.bevelBox({-1.5f, 4.0f, 4.7f}, {1.5f, 4.25f, 7.9f}, 0.1f);
  b.color = blue;
  b.bevelBox({-0.95f, 1.45f, 7.8f}, {0.95f, 3.0f, 9.2f}, 0.2f);
  b.color = kGlass;
  for (float side : {-1.0f, 1.0f}) {
    b.box({side * 0.75f - 0.5f, 3.05f, 7.8f}, {side * 0.75f + 0.5f, 3.8f, 7.83f});
    const float x = side * 1.45f;
    b.box({std::min(x, x + side * 0.02f), 2.8f, 5.2f}, {std::max(x, x + side * 0.02f), 3.75f, 7.4f});
  }
  b.color = rgb(40, 40, 40);
  // The tank must stay between the bogies, whose frames come in to 4.1 m from the middle.
  b.box({-1.1f, 0.7f, -3.0f}, {1.1f, 1.15f, 2.5f});  // fuel tank
  addAxles(v, bogie(b, 6.6f, 3));
  addAxles(v, bogie(b, -6.6f, 3));
  buffers(b, 9.9f, 1.0f, grey);
  buffers(b, -9.9f, -1.0f, grey);
  lamps(v, "HeadLamps", 9.2f, 1.0f, {{-0.4f, 2.6f}, {0.4f, 2.6f}}, vec3(1.0f, 0.96f, 0.86f), 0.12f);
  return v;
}

// A box-cab electric: full-width body with cabs at both ends and two pantographs.
VehicleBuild electricLocomotive() {
  VehicleBuild v = start("Locomotive", 18.6f);
  MeshBuilder& b = v.body;
  const Livery l{rgb(175, 30, 35), rgb(240, 240, 240), rgb(175, 30, 35), kRoofGrey};
  // The body stops 0.4 m short of the buffers at 9.3; cab fronts and lamps are placed from this
  // same value.
  const float end = 8.9f;
  bandedBody(b, -end, end, 1.5f, 2.2f, 2.45f, 3.55f, 4.1f, l);
  for (float dir : {-1.0f, 1.0f}) {
    flatCabFront(b, dir * end, dir, 1.5f, 2.75f, 3.45f);
    cabSideWindows(b, dir * end, dir, 1.5f, 2.7f, 3.4f);
  }
  // Machine-room grilles along the sides.
  b.color = rgb(60, 60, 64);
  for (float z = -5.5f; z < 5.0f; z += 1.4f)
    for (float side : {-1.0f, 1.0f})
      b.box({side < 0 ? -1.53f : 1.5f, 2.7f, z}, {side < 0 ? -1.5f : 1.53f, 3.35f, z + 0.9f});
  b.color = kUnderframe;
  b.box({-1.3f, 0.95f, -end}, {1.3f, kFloor, end});
  b.box({-1.0f, 0.55f, -2.5f}, {1.0f, 0.95f, 2.5f});
  pantograph(b, 5.4f, 4.05f);
  pantograph(b, -5.4f, 4.05f);
  b.color = rgb(200, 200, 195);
  b.cylinder({0, 4.05f, -4.0f}, {0, 4.2f, 4.0f}, 0.06f, 6);  // roof bus bar
  addAxles(v, bogie(b, 5.6f, 2, 0.5f));
  addAxles(v, bogie(b, -5.6f, 2, 0.5f));
  buffers(b, 9.3f, 1.0f, kUnderframe);
  buffers(b, -9.3f, -1.0f, kUnderframe);
  lamps(v, "HeadLamps", end, 1.0f, {{-0.95f, 1.7f}, {0.95f, 1.7f}, {0.0f, 3.75f}}, vec3(1.0f, 0.96f, 0.86f), 0.12f);
  // This engine carries lamps at both ends because it is never turned round, so its red ones have
  // to be built here.
  lamps(v, "TailLamps", -end, -1.0f, {{-0.95f, 1.7f}, {0.95f, 1.7f}}, vec3(1.0f, 0.1f, 0.05f), 0.1f);
  return v;
}

// Streamlined driving car: a body whose front tapers into a nose along `noseLength`.
// `wedge` keeps the nose wide and flattens it from the top (a sharp modern wedge) instead
// of rounding it in both directions.
VehicleBuild noseCar(const std::string& name, float length, float noseLength, const Livery& l, bool wedge,
                     int windows, bool withPantograph) {
  VehicleBuild v = start(name, length);
  MeshBuilder& b = v.body;
  // Room for buffers is left at the rear only; the nose itself reaches the full half length. A 22
  // m car with a 7.5 m nose has its straight body from -10.6 to 3.5.
  const float half = 1.45f, front = length * 0.5f, rear = -length * 0.5f + 0.4f;
  const float noseStart = front - noseLength;
  bandedBody(b, rear, noseStart, half, 2.0f, 2.85f, 3.45f, 3.95f, l);
  // The nose reaches lower than the body, down over the front bogie like a skirt. Extra
  // points on the sides let the livery's bands run into it.
  const float noseBottom = 0.55f;
  std::vector<vec2> profile = bodyProfile(half, noseBottom, 3.45f, 3.95f);
  {
    const vec2 right[] = {{half, 1.2f}, {half, 2.0f}, {half, 2.85f}};
    // Relies on the point order of `bodyProfile`: index 3 is just after the right lower corner,
    // and the second insert goes just before the last point, the left lower corner. The heights
    // 2.0 and 2.85 repeat the band limits given to `bandedBody`, so the stripes join up.
    profile.insert(profile.begin() + 3, std::begin(right), std::end(right));
    const vec2 left[] = {{-half, 2.85f}, {-half, 2.0f}, {-half, 1.2f}};
    profile.insert(profile.end() - 1, std::begin(left), std::end(left));
  }
  // Width and height factors of the outline, with t from 0 at the body to 1 at the tip. Both
  // shapes start at 1, so the nose joins the body without a step. Halfway, the wedge has 0.93 and
  // 0.63, the round nose about 0.93 and 0.90. At the tip they end at 0.45 and 0.25, or 0.12 and
  // 0.2, so neither closes to a point.
  auto scaleAt = [wedge](float t) {
    if (wedge) return vec2(1.0f - 0.55f * std::pow(t, 3.0f), 1.0f - 0.75f * t);
    const float c = std::sqrt(std::max(0.0f, 1.0f - t * t));
    return vec2(0.12f + 0.88f * std::pow(c, 0.6f), 0.2f + 0.8f * std::pow(c, 0.9f));
  };
  std::vector<MeshBuilder::LoftStation> st;
  const int steps = 10;
  // Eleven stations make ten segments; `paint` divides by the same `steps`, so the two stay
  // matched.
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const vec2 k = scaleAt(t);
    st.push_back({noseStart + noseLength * t, k.x, k.y});
  }
  // Paint: the window band's colour runs into the nose; the windscreen sits on the upper
  // profile edges over the middle of the nose.
  const std::size_t n = profile.size();
  // Picks the colour from the edge's middle in the unscaled outline, so a stripe keeps to its
  // edges while the nose shrinks. An edge number beyond the outline gets the lower colour.
  auto paint = [&](std::size_t edge, std::size_t seg) {
    if (edge >= n) return l.lower;
    const vec2 a = profile[edge], c = profile[(edge + 1) % n];
    const float y = 0.5f * (a.y + c.y), x = 0.5f * (std::abs(a.x) + std::abs(c.x));
    const float t = static_cast<float>(seg) / static_cast<float>(steps);
    // t is the start of the segment, so the limits choose whole segments: 2 to 4 for the wedge and
    // 3 to 5 for the round nose. Changing `steps` moves the windscreen. It is tested first because
    // it lies over edges that would otherwise take the roof or upper colour.
    const bool screen = wedge ? (t > 0.15f && t < 0.45f && y > 2.9f) : (t > 0.2f && t < 0.55f && y > 3.2f && x < 1.2f);
    if (screen) return kGlass;
    if (y > 3.5f) return l.roof;
    if (y > 2.0f && y < 2.85f) return l.band;
    if (y > 2.85f) return l.upper;
    return l.lower;
  };
  b.loft(profile, st, noseBottom, paint);
  windowRow(b, rear + 1.5f, noseStart - 1.0f, windows, 1.2f, 2.1f, 2.75f, half);
  doors(b, noseStart - 0.4f, half, l.upper, 0.9f);
  b.color = kUnderframe;
  b.box({-1.3f, 0.7f, rear}, {1.3f, kFloor, front - noseLength * 0.3f});
  // The front bogie sits 1.2 m ahead of where the nose begins, partly behind the skirt: at 4.7 on
  // the 22 m car.
  addAxles(v, bogie(b, length * 0.5f - noseLength + 1.2f, 2));
  addAxles(v, bogie(b, -length * 0.5f + 3.0f, 2));
  if (withPantograph) pantograph(b, -length * 0.5f + 4.0f, 3.95f);
  buffers(b, -length * 0.5f, -1.0f, kUnderframe);
  // Head lamps just ahead of where the nose's surface passes them.
  const vec2 lamp(0.55f, 1.35f);
  float lampT = 0.0f;
  // Searches back from the tip for the first place where the shrunken outline still contains the
  // lamp, with a tenth of the width to spare. The round nose stops at t = 0.98, limited by width,
  // and the wedge at 0.96, limited by height. If nothing fits, the lamps stay at the nose's start.
  for (int i = 100; i >= 0; --i) {
    const float t = static_cast<float>(i) / 100.0f;
    const vec2 k = scaleAt(t);
    if (lamp.x <= half * k.x * 0.9f && lamp.y <= noseBottom + (3.45f - noseBottom) * k.y) {
      lampT = t;
      break;
    }
  }
  lamps(v, "HeadLamps", noseStart + noseLength * lampT + 0.05f, 1.0f, {{-lamp.x, lamp.y}, {lamp.x, lamp.y}},
        vec3(1.0f, 0.97f, 0.9f), 0.1f);
  return v;
}

// A commuter car: silver, three pairs of wide doors, optional flat driving cab.
VehicleBuild commuterCar(const std::string& name, bool cabFront, bool cabRear, bool withPantograph) {
  const float length = 20.0f;
  VehicleBuild v = start(name, length);
  MeshBuilder& b = v.body;
  const Livery l{rgb(178, 182, 186), rgb(20, 140, 80), rgb(190, 194, 198), rgb(150, 152, 155)};
  const float end = length * 0.5f - 0.3f, half = 1.45f;
  bandedBody(b, -end, end, half, 1.75f, 1.95f, 3.45f, 3.95f, l);
  // Automatic couplers reach the vehicle's ends.
  b.color = rgb(50, 50, 52);
  for (float dir : {-1.0f, 1.0f})
    b.box({-0.15f, 0.85f, std::min(dir * end, dir * length * 0.5f)}, {0.15f, 1.1f, std::max(dir * end, dir * length * 0.5f)});
  for (float zc : {-6.0f, 0.0f, 6.0f}) doors(b, zc, half, rgb(140, 144, 148), 1.5f);
  // Two windows between each pair of doors, centred at 2 m and 4 m either side of the middle. A
  // door edge lies at 5.25 and a pane ends at 4.8, so changes to door width must respect that gap.
  windowRow(b, -5.0f, -1.0f, 2, 1.6f, 2.1f, 3.05f, half);
  windowRow(b, 1.0f, 5.0f, 2, 1.6f, 2.1f, 3.05f, half);
  windowRow(b, -end + 0.5f, -7.0f, 1, 1.2f, 2.1f, 3.05f, half);
  windowRow(b, 7.0f, end - 0.5f, 1, 1.2f, 2.1f, 3.05f, half);
  b.color = rgb(120, 122, 126);  // roof air-conditioning units
  b.bevelBox({-0.9f, 3.9f, -7.0f}, {0.9f, 4.2f, -4.5f}, 0.1f);
  b.bevelBox({-0.9f, 3.9f, 4.5f}, {0.9f, 4.2f, 7.0f}, 0.1f);
  for (float dir : {-1.0f, 1.0f}) {
    // An end is either a driving cab or a gangway. The middle car, with no cab, gets bellows at
    // both ends.
    if ((dir > 0 && cabFront) || (dir < 0 && cabRear)) {
      // One big windscreen and a coloured nose band.
      b.color = kGlass;
      const float za = dir * end, zb = dir * (end + 0.03f);
      b.box({-1.25f, 2.5f, std::min(za, zb)}, {1.25f, 3.4f, std::max(za, zb)});
      b.color = l.band;
      b.box({-1.45f, 1.5f, std::min(za, zb)}, {1.45f, 2.0f, std::max(za, zb)});
    } else {
      b.color = kRubber;
      // The bellows fill the 0.3 m left between body and vehicle end, so those of coupled cars
      // meet.
      b.box({-0.6f, 1.4f, std::min(dir * end, dir * (end + 0.3f))}, {0.6f, 3.5f, std::max(dir * end, dir * (end + 0.3f))});
    }
  }
  b.color = kUnderframe;
  b.box({-1.3f, 0.75f, -end + 1.0f}, {1.3f, kFloor, end - 1.0f});
  addAxles(v, bogie(b, 7.0f, 2, 0.43f));
  addAxles(v, bogie(b, -7.0f, 2, 0.43f));
  if (withPantograph) pantograph(b, 0.0f, 3.95f);
  // White lamps belong to a front cab and red to a rear cab. The last car is built with its cab at
  // the back, not turned by `assemble`, so its red lamps are made here.
  if (cabFront) lamps(v, "HeadLamps", end, 1.0f, {{-1.05f, 1.75f}, {1.05f, 1.75f}}, vec3(1.0f, 0.96f, 0.88f), 0.13f);
  if (cabRear) lamps(v, "TailLamps", -end, -1.0f, {{-1.05f, 1.75f}, {1.05f, 1.75f}}, vec3(1.0f, 0.1f, 0.05f), 0.11f);
  return v;
}

// A heavy six-axle freight engine with a full-width body and a raked windscreen.
VehicleBuild heavyFreightLocomotive() {
  VehicleBuild v = start("Locomotive", 22.0f);
  MeshBuilder& b = v.body;
  const vec4 orange = rgb(220, 100, 20), black = rgb(30, 30, 30), yellow = rgb(240, 200, 40);
  const float end = 10.6f;
  b.color = black;
  b.box({-1.5f, 1.15f, -end - 0.2f}, {1.5f, 1.5f, end + 0.2f});
  b.color = yellow;
  b.box({-1.51f, 1.2f, -end - 0.2f}, {1.51f, 1.3f, end + 0.2f});
  // Body: squarer than a coach, with a nose that slopes back to the windscreen.
  const vec2 section[] = {{-1.45f, 1.5f}, {1.45f, 1.5f}, {1.45f, 3.9f}, {1.2f, 4.2f}, {-1.2f, 4.2f}, {-1.45f, 3.9f}};
  b.color = orange;
  // The plain section stops 2.2 m short of the end, where the separate cab piece with the sloping
  // front takes over.
  b.prism(section, -end, end - 2.2f);
  const vec2 side[] = {{end - 2.2f, 1.5f}, {end, 1.5f}, {end, 2.9f}, {end - 1.0f, 3.6f}, {end - 1.3f, 4.2f},
                       {end - 2.2f, 4.2f}};
  // The cab end: side outline (z, y) swept across the width.
  {
    // A prism along x: turned a quarter so its z runs across the body. Local x is then
    // minus z, which mirrors the outline, so it is listed backwards.
    b.push(rotationY(90.0f));
    std::vector<vec2> flipped;
    // The point (10.6, 1.5) becomes (-10.6, 1.5), which the quarter turn brings back to z = 10.6.
    // Negating alone would reverse the outline's direction; reading it backwards restores it.
    for (auto it = std::rbegin(side); it != std::rend(side); ++it) flipped.push_back({-it->x, it->y});
    b.prism(flipped, -1.45f, 1.45f);
    // Without this the glass, stripes and everything after them would be turned as well.
    b.pop();
  }
  b.color = kGlass;
  // Windscreen on the raked face: between (end-1.0, 3.6) and (end-1.3, 4.2).
  {
    const float za = end - 1.0f + 0.02f, ya = 3.6f + 0.01f, zb = end - 1.3f + 0.02f, yb = 4.15f;
    // The corners run so that the pane faces forwards and up; the 2 cm added to z lifts it off the
    // sloping face.
    b.quad({1.25f, ya, za}, {1.25f, yb, zb}, {-1.25f, yb, zb}, {-1.25f, ya, za});
  }
  b.color = black;  // nose stripes
  b.box({-1.46f, 2.4f, end - 0.01f}, {1.46f, 2.6f, end + 0.01f});
  b.color = yellow;
  b.box({-1.46f, 2.0f, end - 0.01f}, {1.46f, 2.2f, end + 0.01f});
  b.color = kGlass;
  for (float sd : {-1.0f, 1.0f}) {
    const float x = sd * 1.45f;
    b.box({std::min(x, x + sd * 0.02f), 3.0f, end - 2.1f}, {std::max(x, x + sd * 0.02f), 3.8f, end - 1.1f});
  }
  // Grilles and dynamic-brake blister.
  b.color = rgb(45, 45, 48);
  for (float z = -9.5f; z < 6.0f; z += 1.3f)
    for (float sd : {-1.0f, 1.0f})
      b.box({sd < 0 ? -1.48f : 1.45f, 2.4f, z}, {sd < 0 ? -1.45f : 1.48f, 3.6f, z + 0.9f});
  b.color = rgb(60, 60, 64);
  b.bevelBox({-1.0f, 4.2f, -4.0f}, {1.0f, 4.45f, 1.0f}, 0.1f);
  b.cylinder({0, 4.2f, -7.5f}, {0, 4.45f, -7.5f}, 0.55f, 14);
  b.color = black;
  b.box({-1.2f, 0.65f, -3.5f}, {1.2f, 1.15f, 3.5f});
  addAxles(v, bogie(b, 7.3f, 3, 0.5f));
  addAxles(v, bogie(b, -7.3f, 3, 0.5f));
  buffers(b, 11.0f, 1.0f, black);
  buffers(b, -11.0f, -1.0f, black);
  lamps(v, "HeadLamps", end, 1.0f, {{-1.0f, 1.85f}, {1.0f, 1.85f}, {0.0f, 3.3f}}, vec3(1.0f, 0.95f, 0.85f), 0.12f);
  return v;
}

// Assembly -----------------------------------------------------------------------------

TrainModel assemble(int number, std::string description, std::vector<VehicleBuild> builds, float headY) {
  // Needs at least one vehicle, since the first and last are read at the end. The first stands at
  // z = 0 and the others trail towards negative z. The builds are used up: their meshes and lamps
  // are taken out of them.
  TrainModel t;
  t.number = number;
  t.description = std::move(description);
  float z = 0.0f;
  for (std::size_t i = 0; i < builds.size(); ++i) {
    VehicleBuild& v = builds[i];
    // Neighbouring centres lie half of each length apart, so the ends touch. The steam train's
    // centres come out at 0, -10.05, -22.85 and -40.85.
    if (i > 0) z -= builds[i - 1].vehicle.length * 0.5f + v.vehicle.length * 0.5f;
    v.vehicle.centreZ = z;
    // True when the name begins with "Rear": searching from position 0 backwards can match at the
    // very start and nowhere else.
    const bool reversed = v.vehicle.name.rfind("Rear", 0) == 0;
    ModelPart body;
    body.name = v.vehicle.name;
    body.mesh = drawOnly(v.body.take());
    body.position = {0.0f, 0.0f, z};
    body.yawDegrees = reversed ? 180.0f : 0.0f;
    t.parts.push_back(std::move(body));
    for (ModelPart& lamp : v.lamps) {
      // A driving car turned round shows red to the rear, not white.
      if (reversed && lamp.name == "HeadLamps") {
        // Renamed before the vehicle's name is put in front, because the test above compares the
        // bare lamp name.
        lamp.name = "TailLamps";
        lamp.material.color = {1.0f, 0.1f, 0.05f, 1.0f};
        lamp.material.emission = {0.9f, 0.08f, 0.04f};
      }
      // The prefix tells apart the lamps of different vehicles, as in "Car1/HeadLamps" and
      // "Car3/TailLamps".
      lamp.name = v.vehicle.name + "/" + lamp.name;
      lamp.position = {0.0f, 0.0f, z};
      lamp.yawDegrees = reversed ? 180.0f : 0.0f;
      t.parts.push_back(std::move(lamp));
    }
    // The mesh is turned by its yaw, but the axle list is plain numbers and has to be mirrored to
    // match. Axles at 4.7 and -8 end up at -4.7 and 8.
    if (reversed)
      for (float& a : v.vehicle.axlesZ) a = -a;
    // Front to rear, in descending z. It has to follow the mirroring, which would reverse the
    // order again.
    std::sort(v.vehicle.axlesZ.begin(), v.vehicle.axlesZ.end(), std::greater<>());
    t.vehicles.push_back(v.vehicle);
  }
  const Vehicle& first = t.vehicles.front();
  const Vehicle& last = t.vehicles.back();
  // From the first vehicle's front to the last one's rear. For the steam train that is 6.25 +
  // 40.85 + 9 = 56.1, the sum of the four lengths.
  t.length = first.length * 0.5f - (last.centreZ - last.length * 0.5f);
  // A point 0.1 m ahead of the front end, at a height the caller picks for each train.
  t.headLight = {0.0f, headY, first.length * 0.5f + 0.1f};
  return t;
}

}  // namespace

std::size_t TrainModel::triangleCount() const {
  std::size_t n = 0;
  // A part without a mesh counts as zero.
  for (const ModelPart& p : parts)
    if (p.mesh) n += p.mesh->triangleCount();
  return n;
}

// Builds a model on first request and keeps it. No slot is ever replaced or emptied, so the
// returned reference stays valid for the life of the static array.
const TrainModel& trainModel(int n) {
  static std::mutex guard;
  static std::array<std::unique_ptr<const TrainModel>, kTrainModelCount + 1> made;  // [0]: no model
  // Numbers out of range share slot 0, which is filled by `buildTrainModel(0)` with an empty
  // model, so the caller always gets a model to refer to.
  const auto slot = static_cast<std::size_t>(n >= 1 && n <= kTrainModelCount ? n : 0);
  // Held during building as well, so two threads cannot make the same model twice; a request for
  // another train waits meanwhile. The mutex is not recursive, so `buildTrainModel` must not call
  // back into this function.
  std::lock_guard lock(guard);
  if (!made[slot]) made[slot] = std::make_unique<const TrainModel>(buildTrainModel(static_cast<int>(slot)));
  return *made[slot];
}

// Makes a fresh model at each call. Vehicles are pushed from front to rear, the order `assemble`
// lines them up in.
TrainModel buildTrainModel(int n) {
  std::vector<VehicleBuild> v;
  switch (n) {
    case 1: {
      const Livery heritage{rgb(120, 24, 30), rgb(225, 210, 170), rgb(120, 24, 30), rgb(70, 70, 72)};
      v.push_back(steamLocomotive());
      v.push_back(steamTender());
      v.push_back(coach("Coach1", 18.0f, heritage, 7));
      v.push_back(coach("Coach2", 18.0f, heritage, 7));
      // The last argument is the height of the head light, here the same 3.45 as the lamp on the
      // smokebox.
      TrainModel t = assemble(1, "Steam engine with tender and two heritage coaches", std::move(v), 3.45f);
      return t;
    }
    case 2:
      v.push_back(dieselShunter());
      v.push_back(openWagon("Wagon1", 9.0f, rgb(110, 70, 45)));
      v.push_back(openWagon("Wagon2", 9.0f, rgb(80, 90, 100)));
      return assemble(2, "Diesel shunter with two open wagons", std::move(v), 2.75f);
    case 3: {
      const Livery steel{rgb(170, 174, 178), rgb(25, 65, 140), rgb(185, 188, 192), rgb(120, 122, 125)};
      v.push_back(roadDiesel());
      v.push_back(coach("Coach1", 22.0f, steel, 9));
      v.push_back(coach("Coach2", 22.0f, steel, 9));
      v.push_back(coach("Coach3", 22.0f, steel, 9));
      return assemble(3, "Long-hood road diesel with three steel coaches", std::move(v), 2.6f);
    }
    case 4: {
      const Livery intercity{rgb(175, 30, 35), rgb(240, 240, 240), rgb(175, 30, 35), kRoofGrey};
      v.push_back(electricLocomotive());
      for (int i = 1; i <= 3; ++i) v.push_back(coach("Coach" + std::to_string(i), 24.0f, intercity, 10));
      TrainModel t = assemble(4, "Box-cab electric with three intercity coaches", std::move(v), 3.75f);
      // Set by hand, since `assemble` does not count them; it has to agree with the pantographs
      // drawn on the vehicles.
      t.pantographs = 2;
      return t;
    }
    case 5: {
      const Livery hs{rgb(245, 245, 245), rgb(20, 70, 170), rgb(245, 245, 245), rgb(200, 202, 205)};
      v.push_back(noseCar("PowerCar", 22.0f, 7.5f, hs, false, 0, true));
      for (int i = 1; i <= 3; ++i) v.push_back(coach("Car" + std::to_string(i), 20.0f, hs, 8, false));
      // Built exactly like the leading car. Its name makes `assemble` turn it to face backwards
      // and change its lamps to red.
      v.push_back(noseCar("RearPowerCar", 22.0f, 7.5f, hs, false, 0, true));
      TrainModel t = assemble(5, "Streamlined high-speed set, power cars at both ends", std::move(v), 1.6f);
      t.pantographs = 2;
      return t;
    }
    case 6:
      // The three flags are front cab, rear cab and pantograph, so the cabs are at the outer ends
      // and the middle car carries the pantograph.
      v.push_back(commuterCar("Car1", true, false, false));
      v.push_back(commuterCar("Car2", false, false, true));
      v.push_back(commuterCar("Car3", false, true, false));
      {
        TrainModel t = assemble(6, "Three-car commuter multiple unit", std::move(v), 1.75f);
        t.pantographs = 1;
        return t;
      }
    case 7:
      v.push_back(heavyFreightLocomotive());
      v.push_back(tankWagon("Tank1", 14.0f, rgb(30, 30, 32)));
      v.push_back(tankWagon("Tank2", 14.0f, rgb(200, 200, 195)));
      v.push_back(hopperWagon("Hopper1", 12.0f, rgb(100, 60, 40)));
      v.push_back(hopperWagon("Hopper2", 12.0f, rgb(100, 60, 40)));
      v.push_back(containerFlat("Flat1", 16.0f, {rgb(30, 90, 160), rgb(190, 40, 40)}));
      return assemble(7, "Heavy six-axle freight engine with tank, hopper and container wagons", std::move(v), 3.3f);
    case 8: {
      const Livery sleek{rgb(55, 58, 64), rgb(200, 25, 40), rgb(80, 84, 92), rgb(40, 42, 46)};
      v.push_back(noseCar("DrivingCar", 25.0f, 6.0f, sleek, true, 9, false));
      v.push_back(coach("Car1", 24.0f, sleek, 10, false));
      {
        VehicleBuild mid = coach("Car2", 24.0f, sleek, 10, false);
        // A vehicle's body can still be drawn into after its function returns, until `assemble`
        // takes the mesh. The height of 4.05 is the coach's roof top.
        pantograph(mid.body, 6.0f, 4.05f);
        v.push_back(std::move(mid));
      }
      v.push_back(noseCar("RearDrivingCar", 25.0f, 6.0f, sleek, true, 9, false));
      TrainModel t = assemble(8, "Sleek modern express with wedge noses", std::move(v), 1.6f);
      t.pantographs = 1;
      return t;
    }
    default:
      // An unknown number gives a model without parts or vehicles. It bypasses `assemble`, which
      // cannot work on an empty list.
      return TrainModel{};
  }
}

}  // namespace content::models
