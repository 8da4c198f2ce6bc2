/*
 * Paints textures in memory, pixel by pixel, as RGBA bytes with no image files read. The ground
 * and material surfaces come from layers of repeating value noise that are turned into a
 * brightness and then tinted, while the name boards are drawn from a table of block letters.
 * Surfaces are painted on first request and then shared from a table behind a lock; a board is
 * painted anew on each call. The noise keeps its recent lattice corners per thread, so painting
 * needs no lock of its own for them.
 */
#include "content/models/textures.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace content::models {

namespace {

// Side of a surface texture in pixels. The finest noise used below has 64 cells across, which
// leaves two pixels per cell; with 128 cells each pixel would fall on a lattice corner and the
// blending between corners would be lost.
constexpr int kSize = 128;
constexpr float kTau = 6.2831853f;

// Mixes a lattice point and a seed into scrambled bits. The arithmetic is unsigned, so overflow
// simply wraps and the same input gives the same texture on every run.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Value from 0 to 1 at a lattice corner, wrapped into the period. The second modulo is for
// negative corners: with period 8, x = -1 gives -1, then 7. Corner 8 wraps to 0, which is what
// joins the right edge of a texture to its left.
float lattice(int x, int y, int period, std::uint32_t seed) {
  const auto wx = static_cast<std::uint32_t>(((x % period) + period) % period);
  const auto wy = static_cast<std::uint32_t>(((y % period) + period) % period);
  return static_cast<float>(hash(wx, wy, seed) & 0xffffu) / 65535.0f;
}

// Value noise that repeats every `period` cells across the texture, so the texture tiles.
float noise(float u, float v, int period, std::uint32_t seed) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Smoothstep: 0.25 becomes about 0.156 while 0 and 1 stay put. The slope is zero at both ends,
  // so cells meet without visible creases.
  fx = fx * fx * (3.0f - 2.0f * fx);
  fy = fy * fy * (3.0f - 2.0f * fy);
  // A row of pixels crosses each cell of the coarser noises many pixels in a row: the
  // corners of the last cell of each noise (by its period and seed) are kept.
  struct Cell {
    int period, x0, y0;
    std::uint32_t seed;
    float a, b, c, d;
  };
  // Starts zeroed, and a period of 0 never matches a real one, so the first look-up in a slot
  // always fills it.
  thread_local Cell cells[32];
  // The slot comes from the power of two in the period and the low bits of the seed: period 8 with
  // seed 11 gives 3 * 4 + 3 = 15. Octaves of one fractal thus land in different slots and don't
  // evict each other at every pixel. Two noises sharing a slot would only cost time, since the
  // full key is compared next.
  Cell& cell = cells[(std::countr_zero(static_cast<unsigned>(period)) % 8) * 4 + seed % 4];
  if (cell.period != period || cell.seed != seed || cell.x0 != x0 || cell.y0 != y0)
    cell = {period, x0, y0, seed, lattice(x0, y0, period, seed), lattice(x0 + 1, y0, period, seed),
            lattice(x0, y0 + 1, period, seed), lattice(x0 + 1, y0 + 1, period, seed)};
  return (cell.a + (cell.b - cell.a) * fx) * (1.0f - fy) + (cell.c + (cell.d - cell.c) * fx) * fy;
}

// Sums octaves of doubling frequency and halving weight, each with its own seed so that their
// patterns don't line up. Dividing by the total weight (0.9375 for four octaves) keeps the result
// within 0 to 1. Periods stay whole numbers, so the sum still tiles.
float fractal(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * noise(u, v, period, seed + static_cast<std::uint32_t>(o));
    total += weight;
    weight *= 0.5f;
    period *= 2;
  }
  return sum / total;
}

// Clamps before scaling, as the brightness formulas can pass 1 slightly, and adds a half to round:
// 0.5 becomes 128.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

engine::TextureRef make(Surface s) {
  auto t = std::make_shared<engine::Texture>();
  t->width = kSize;
  t->height = kSize;
  t->rgba.resize(static_cast<std::size_t>(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Neither coordinate reaches 1: the last pixel is at 127/128, and the next repeat supplies
      // 0, so no row or column is doubled at the seam.
      const float u = static_cast<float>(x) / kSize, v = static_cast<float>(y) / kSize;
      glm::vec4 c(1.0f);
      switch (s) {
        case Surface::Grass: {
          const float n = fractal(u, v, 8, 4, 11);
          const float blades = noise(u, v, 64, 12);
          const float l = 0.72f + 0.2f * n + 0.1f * blades;
          c = {l * 0.97f, l, l * 0.9f, 1.0f};
          break;
        }
        case Surface::Ballast: {
          // Stones: bright cells with dark gaps between them.
          const float cells = noise(u, v, 32, 21);
          const float grain = noise(u, v, 64, 22);
          // The power below 1 lifts the middle values (0.5 becomes about 0.62), so bright stone
          // covers more area than the dark gaps.
          const float l = 0.45f + 0.45f * std::pow(cells, 0.7f) + 0.12f * (grain - 0.5f);
          c = {l, l * 0.97f, l * 0.93f, 1.0f};
          break;
        }
        case Surface::Water: {
          const float warp = fractal(u, v, 4, 3, 31);
          // Eight whole waves fit the height, so the ripples meet at the top and bottom edges; the
          // tiling warp bends them by up to two wavelengths.
          const float ripple = 0.5f + 0.5f * std::sin(kTau * (v * 8.0f + warp * 2.0f));
          const float l = 0.75f + 0.25f * ripple * ripple;
          c = {0.55f * l, 0.72f * l, 0.85f * l + 0.1f, 0.82f};
          break;
        }
        case Surface::Concrete: {
          const float l = 0.8f + 0.12f * fractal(u, v, 16, 3, 41) + 0.06f * noise(u, v, 64, 42);
          c = {l, l, l * 0.98f, 1.0f};
          break;
        }
        case Surface::Bark: {
          const float streak = fractal(u * 6.0f - std::floor(u * 6.0f), v, 4, 2, 51);
          // The same strip is repeated six times across u, giving 24 coarse cells across against 4
          // along v, hence streaks running along v. The strips join because the noise itself
          // wraps.
          const float l = 0.6f + 0.4f * streak;
          c = {l, l * 0.92f, l * 0.85f, 1.0f};
          break;
        }
      }
      auto* px = &t->rgba[static_cast<std::size_t>((y * kSize + x) * 4)];
      px[0] = byte(c.r);
      px[1] = byte(c.g);
      px[2] = byte(c.b);
      px[3] = byte(c.a);
    }
  }
  // Indexed by the enum's value: the order must follow Surface, and a new surface needs an entry
  // here as well as a larger table in surfaceTexture.
  static const char* const names[] = {"grass", "ballast", "water", "concrete", "bark"};
  t->name = std::string("generated/") + names[static_cast<int>(s)];
  t->revision = 1;
  return t;
}

// Our block letters, five columns by seven rows.
struct Glyph {
  char c;
  std::array<const char*, 7> rows;
};
const Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
    {'\'', {"  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
};

// Lower case is drawn with the capitals. A character without a glyph, a space included, gives
// null, which the caller must check.
const Glyph* glyphFor(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

// Letter cells are 6 units wide (5 + a gap) and the board 11 units high (7 + margins).
constexpr int kCellW = 6, kBoardH = 11;

}  // namespace

engine::TextureRef surfaceTexture(Surface surface) {
  // Scenery is built on more than one thread.
  static std::mutex guard;
  static std::array<engine::TextureRef, 5> made;
  std::lock_guard lock(guard);
  auto& slot = made[static_cast<std::size_t>(surface)];
  // Painted while the lock is held, so a second thread asking for the same surface waits and gets
  // the finished texture instead of painting another.
  if (!slot) slot = make(surface);
  return slot;
}

// Width over height of a board, with one empty letter cell at each end: four letters give 36 units
// by 11, about 3.27.
float signAspect(std::string_view text) {
  return static_cast<float>((static_cast<int>(text.size()) + 2) * kCellW) / static_cast<float>(kBoardH);
}

engine::TextureRef signTexture(std::string_view text, glm::vec3 ink, glm::vec3 board, int pixelsPerLetter) {
  text = text.substr(0, 64);  // a name board, not a page
  // Whole pixels per glyph unit, rounded down and at least 1: 16 pixels per letter gives 2.
  const int unit = std::max(1, pixelsPerLetter / kCellW);
  const int cols = (static_cast<int>(text.size()) + 2) * kCellW;
  auto t = std::make_shared<engine::Texture>();
  t->name = "generated/sign:" + std::string(text);
  t->width = cols * unit;
  t->height = kBoardH * unit;
  // Filling with 255 also sets the alpha, which put leaves alone, so the board is opaque.
  t->rgba.assign(static_cast<std::size_t>(t->width * t->height * 4), 255);
  auto put = [&](int x, int y, glm::vec3 c) {
    auto* px = &t->rgba[static_cast<std::size_t>((y * t->width + x) * 4)];
    px[0] = byte(c.r);
    px[1] = byte(c.g);
    px[2] = byte(c.b);
  };
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x) {
      // A thin frame in the ink colour around the board.
      const bool frame = x < unit / 2 + 1 || y < unit / 2 + 1 || x >= t->width - unit / 2 - 1 || y >= t->height - unit / 2 - 1;
      put(x, y, frame ? ink : board);
    }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = glyphFor(text[i]);
    // The position comes from the index, so a skipped character still leaves its cell blank.
    if (!g) continue;
    const int cellX = (static_cast<int>(i) + 1) * kCellW;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (g->rows[static_cast<std::size_t>(row)][col] != '#') continue;
        // Rows are stored bottom-up: the glyph's top row goes near the top of the board.
        const int gy = kBoardH - 2 - row - 1;
        for (int dy = 0; dy < unit; ++dy)
          for (int dx = 0; dx < unit; ++dx) put((cellX + col) * unit + dx, gy * unit + dy, ink);
      }
  }
  t->revision = 1;
  return t;
}

}  // namespace content::models
