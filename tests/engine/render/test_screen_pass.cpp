// The screen pass draws each element on exactly the pixels its hit test claims: the
// picture is read back and every pixel is compared with what the hit rule says of the
// pixel's centre (where a mouse click on that pixel lands).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/gui/gui.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"
#include "offscreen_window.hpp"

using namespace engine;

// Under the sanitizers (for every test of this program): Mesa keeps a few blocks of every GL context to the end, which
// LeakSanitizer cannot attribute once the driver is unloaded, so this program does not
// count what it allocates as leaks (the engine's other tests do); and slow unwinding
// deadlocks against LLVM's JIT (llvmpipe) registering its unwind tables, so Mesa's
// softpipe, which interprets and draws the same pictures, stands in.
struct SanitizerSettings : ::testing::Environment {
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
    setenv("GALLIUM_DRIVER", "softpipe", 0);
#endif
  }
};
[[maybe_unused]] auto* const kSanitizerSettings = ::testing::AddGlobalTestEnvironment(new SanitizerSettings);

namespace {

constexpr int kMaxWidth = 2560, kMaxHeight = 1440;

struct ScreenPassTest : OffscreenWindowTest<kMaxWidth, kMaxHeight> {
  void SetUp() override {
    OffscreenWindowTest::SetUp();
    if (IsSkipped()) return;
    const glm::ivec2 fb = window->drawableSize();
    if (fb.x < kMaxWidth || fb.y < kMaxHeight) GTEST_SKIP() << "offscreen framebuffer is only " << fb.x << "x" << fb.y;
  }

  struct Shot {
    int width, height;
    std::vector<std::uint8_t> rgba;
    glm::ivec3 at(int x, int y) const {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
      return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
  };

  // A frame of the sky at `scale` stretched over 1280 x 800 (its clear colour red, which
  // shows wherever the view is left out), with what `build` puts over it.
  static Shot overView(float scale, const std::function<void(Scene&)>& build) {
    Engine e({1280, 800, 1});
    e.install(std::make_unique<ScreenGui>());
    Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
    renderer.setRenderScale(scale);
    e.scenes().activeScene().createObject("Main Camera").addComponent<Camera>().clearColor = {1, 0, 0, 1};
    build(e.scenes().activeScene());
    e.frame(1.0 / 60.0);
    return Shot{1280, 800, renderer.readPixels(1280, 800)};
  }

  // Every `step`th pixel left of `width` within `steps` steps of 255 in both.
  static void expectAlike(const Shot& a, const Shot& b, int width, int step, int steps = 2) {
    int wrong = 0;
    for (int y = 0; y < a.height; y += step)
      for (int x = 0; x < width; x += step) {
        const glm::ivec3 d = glm::abs(a.at(x, y) - b.at(x, y));
        if (std::max({d.x, d.y, d.z}) > steps && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs by " << std::max({d.x, d.y, d.z});
      }
    EXPECT_EQ(wrong, 0);
  }

  static Shot render(Engine& e) {
    Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
    EXPECT_TRUE(renderer.ok());
    e.frame(1.0 / 60.0);
    return {e.screenWidth(), e.screenHeight(), renderer.readPixels(e.screenWidth(), e.screenHeight())};
  }
};

glm::ivec3 bytes(Color c) {
  return {static_cast<int>(std::lround(c.r * 255.0f)), static_cast<int>(std::lround(c.g * 255.0f)),
          static_cast<int>(std::lround(c.b * 255.0f))};
}

bool near(glm::ivec3 a, glm::ivec3 b) {
  const glm::ivec3 d = glm::abs(a - b);
  return d.x <= 1 && d.y <= 1 && d.z <= 1;
}

struct Placement {
  const char* what;
  glm::vec3 anchorAndDepth;
  PixelRect inset;
  glm::vec2 scale{0.0f};     // the image's own scale, in fractions of the screen
  glm::vec3 objectScale{1.0f};  // the object's scale (tweens, punches)
};

// Distinct opaque colours, one per placement.
constexpr std::array<Color, 12> kColors = {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1},
                                           {0, 1, 1, 1}, {1, 1, 1, 1}, {0.6f, 0.2f, 0, 1}, {0, 0.4f, 0.8f, 1},
                                           {0.8f, 0.8f, 0.4f, 1}, {0.4f, 0, 0.6f, 1}, {0.2f, 0.6f, 0.2f, 1}}};

// Buttons in the corners and on the edges, sized as the 1280 x 800 page rule makes them
// (88 x 88 design pixels, fractional on wide screens), the press-feedback scale, tweened
// object scales, one image hanging off the screen and two overlapping at different depths.
std::vector<Placement> placements(float w, float h) {
  const float bw = 88.0f / 1280.0f * w, bh = 88.0f / 800.0f * h;
  return {
      {"lower left", {0, 0, 1}, {0, 0, bw, bh}},
      {"lower right", {1, 0, 1}, {-bw, 0, bw, bh}},
      {"upper left", {0, 1, 1}, {0, -bh, bw, bh}},
      {"upper right", {1, 1, 1}, {-bw, -bh, bw, bh}},
      {"bottom edge", {0.5f, 0, 1}, {-bw * 0.5f, 0, bw, bh}},
      {"top edge", {0.5f, 1, 1}, {-bw * 0.5f, -bh, bw, bh}},
      {"left edge, press feedback", {0, 0.5f, 1}, {0, -bh * 0.5f, bw, bh}, {0.01f, 0.01f}},
      {"right edge, hanging off", {1, 0.5f, 1}, {-bw * 0.6f, -bh * 0.5f, bw, bh}},
      {"tweened up", {0.3f, 0.3f, 1}, {10, 10, 90, 70}, {0, 0}, {1.3f, 1.15f, 1}},
      {"tweened down", {0.7f, 0.3f, 1}, {0, 0, 101, 61}, {0, 0}, {0.37f, 0.61f, 1}},
      {"behind", {0.3f, 0.7f, 2}, {0, 0, 200, 120}},
      {"in front", {0.3f, 0.7f, 3}, {50.3f, 30.7f, 80.2f, 50.9f}, {0.002f, 0.003f}},
  };
}

struct Resolution {
  int width, height;
};

class ScreenPassAgreesWithHitTest : public ScreenPassTest, public ::testing::WithParamInterface<Resolution> {};

TEST_P(ScreenPassAgreesWithHitTest, EveryPixelIsDrawnByTheImageThatHitTestsIt) {
  const Resolution res = GetParam();
  Engine e({res.width, res.height, 1});
  e.install(std::make_unique<ScreenGui>());
  std::vector<const ScreenImage*> images;
  const auto list = placements(static_cast<float>(res.width), static_cast<float>(res.height));
  for (std::size_t i = 0; i < list.size(); ++i) {
    GameObject& o = e.scenes().activeScene().createObject(list[i].what);
    o.transform().localPosition = list[i].anchorAndDepth;
    o.transform().localScale = list[i].objectScale;
    auto& img = o.addComponent<ScreenImage>();
    img.pixelInset = list[i].inset;
    img.scale = list[i].scale;
    img.color = kColors[i];
    images.push_back(&img);
  }
  const Shot shot = render(e);

  // What the hit rule says of each pixel centre: the frontmost image containing it.
  auto expected = [&](int x, int y) -> const ScreenImage* {
    const ScreenImage* top = nullptr;
    const glm::vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    for (const ScreenImage* img : images)
      if (img->hit(centre) && (!top || img->depth() >= top->depth())) top = img;
    return top;
  };
  int wrong = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const ScreenImage* img = expected(x, y);
      const glm::ivec3 got = shot.at(x, y);
      bool ok = true;
      if (img) {
        ok = near(got, bytes(img->color));
      } else {
        for (const ScreenImage* other : images) ok = ok && !near(got, bytes(other->color));
      }
      if (!ok && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is (" << got.x << ", " << got.y << ", " << got.z << "); the hit test says "
                      << (img ? img->gameObject().name() : std::string("no image"));
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels drawn differently from the hit test at " << res.width << "x" << res.height;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenPassAgreesWithHitTest,
                         ::testing::Values(Resolution{1280, 800}, Resolution{2560, 1440}),
                         [](const auto& param) {
                           return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });

TEST_F(ScreenPassTest, TintAlphaBlendsOverWhatIsBehind) {
  Engine e({1280, 800, 1});
  e.install(std::make_unique<ScreenGui>());
  auto add = [&](const char* name, float depth, Color c) {
    GameObject& o = e.scenes().activeScene().createObject(name);
    o.transform().localPosition = {0, 0, depth};
    auto& img = o.addComponent<ScreenImage>();
    img.pixelInset = {0, 0, 100, 100};
    img.color = c;
  };
  add("back", 0, {0, 0, 1, 1});
  add("dimmer", 1, {1, 0, 0, 0.5f});
  add("hidden", 2, {0, 1, 0, 0});  // fully transparent draws nothing
  const Shot shot = render(e);
  EXPECT_TRUE(near(shot.at(50, 50), {128, 0, 127})) << shot.at(50, 50).x << " " << shot.at(50, 50).z;
}

TEST_F(ScreenPassTest, TextGlyphsStayInsideTheTextRectangle) {
  Engine e({1280, 800, 1});
  e.install(std::make_unique<ScreenGui>());
  Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
  std::vector<const ScreenText*> texts;
  const TextAnchor anchors[] = {TextAnchor::LowerLeft, TextAnchor::MiddleCenter, TextAnchor::UpperRight};
  for (int i = 0; i < 3; ++i) {
    GameObject& o = e.scenes().activeScene().createObject("label" + std::to_string(i));
    o.transform().localPosition = {0.2f + 0.3f * static_cast<float>(i), 0.5f, 0};
    auto& t = o.addComponent<ScreenText>();
    t.text = i == 1 ? "two\nlines" : "Speed 88";
    t.fontSize = 32;
    t.alignment = anchors[i];
    t.color = {1, 1, 0, 1};
    texts.push_back(&t);
  }
  e.frame(1.0 / 60.0);
  const auto rgba = renderer.readPixels(1280, 800);
  std::vector<int> lit(texts.size(), 0);
  int stray = 0;
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * 1280u + static_cast<std::size_t>(x)) * 4u;
      if (rgba[i] < 100) continue;  // background
      const glm::vec2 c(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      bool inside = false;
      for (std::size_t t = 0; t < texts.size(); ++t) {
        PixelRect r = texts[t]->screenRect();
        r = {r.x - 1, r.y - 1, r.width + 2, r.height + 2};  // glyphs snap to whole pixels
        if (r.contains(c)) {
          inside = true;
          ++lit[t];
        }
      }
      if (!inside) ++stray;
    }
  }
  EXPECT_EQ(stray, 0) << "text pixels outside every text rectangle";
  for (std::size_t t = 0; t < texts.size(); ++t) EXPECT_GT(lit[t], 50) << "label " << t << " drew nothing";
}

TEST_F(ScreenPassTest, PicturesFollowTheirRevisionAndAMissingAssetDrawsItsTint) {
  Engine e({1280, 800, 1});
  e.install(std::make_unique<ScreenGui>());
  Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
  auto frame = std::make_shared<Texture>();  // a video frame or a download
  frame->width = frame->height = 2;
  frame->rgba.assign(16, 0);
  for (int i = 0; i < 4; ++i) frame->rgba[static_cast<std::size_t>(i * 4)] = frame->rgba[static_cast<std::size_t>(i * 4 + 3)] = 255;
  auto place = [&](const char* name, float x, TextureRef texture, Color tint) {
    GameObject& o = e.scenes().activeScene().createObject(name);
    o.transform().localPosition = {x, 0, 0};
    auto& img = o.addComponent<ScreenImage>();
    img.pixelInset = {0, 0, 64, 64};
    img.texture = std::move(texture);
    img.color = tint;
  };
  place("video", 0, frame, {1, 1, 1, 1});
  place("missing", 0.5f, Texture::named("ui/no-such-picture"), {0, 0, 1, 1});
  LogCapture log;
  auto pixel = [&](int x) {
    e.frame(1.0 / 60.0);
    const auto rgba = renderer.readPixels(1280, 800);
    const std::size_t i = (32u * 1280u + static_cast<std::size_t>(x)) * 4u;
    return glm::ivec3(rgba[i], rgba[i + 1], rgba[i + 2]);
  };
  EXPECT_EQ(pixel(32), glm::ivec3(255, 0, 0));
  for (int i = 0; i < 4; ++i) {
    frame->rgba[static_cast<std::size_t>(i * 4)] = 0;
    frame->rgba[static_cast<std::size_t>(i * 4 + 1)] = 255;
  }
  EXPECT_EQ(pixel(32), glm::ivec3(255, 0, 0)) << "same revision: the uploaded copy stands";
  ++frame->revision;
  EXPECT_EQ(pixel(32), glm::ivec3(0, 255, 0));
  EXPECT_EQ(pixel(672), glm::ivec3(0, 0, 255));
  std::size_t complaints = 0;
  for (const auto& line : log.lines())
    if (line.find("no-such-picture") != std::string::npos) ++complaints;
  EXPECT_EQ(complaints, 1u) << "a missing picture is logged once, not every frame";
}

// A picture drawn at its own size shows each of its texels on exactly one pixel wherever
// it stands between pixels: not blurred by the fraction, no texel doubled or dropped.
TEST_F(ScreenPassTest, APictureAtItsOwnSizeShowsEveryTexelOnceWhereverItStands) {
  constexpr int kW = 12, kH = 6;
  auto picture = std::make_shared<Texture>();
  picture->width = kW;
  picture->height = kH;
  auto texel = [](int x, int y) { return glm::ivec3(20 * x + 10, 40 * y + 20, (x + y) % 2 ? 255 : 0); };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const glm::ivec3 c = texel(x, y);
      picture->rgba.insert(picture->rgba.end(), {static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y),
                                                 static_cast<std::uint8_t>(c.z), 255});
    }
  // The first on whole pixels, which says which way up the rows go.
  const glm::vec2 places[] = {{100.0f, 50.0f}, {200.4f, 60.6f}, {300.5f, 70.5f}, {400.9f, 80.1f}};
  Engine e({1280, 800, 1});
  e.install(std::make_unique<ScreenGui>());
  for (const glm::vec2 p : places) {
    auto& img = e.scenes().activeScene().createObject("picture").addComponent<ScreenImage>();
    img.pixelInset = {p.x, p.y, static_cast<float>(kW), static_cast<float>(kH)};
    img.texture = picture;
  }
  const Shot shot = render(e);
  bool flipped = false;
  for (const glm::vec2 p : places) {
    // The pixels whose centres the hit rule puts inside.
    const int x0 = static_cast<int>(std::ceil(p.x - 0.5f)), y0 = static_cast<int>(std::ceil(p.y - 0.5f));
    if (p == places[0]) flipped = !near(shot.at(x0, y0), texel(0, 0));
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const glm::ivec3 want = texel(x, flipped ? kH - 1 - y : y), got = shot.at(x0 + x, y0 + y);
        if (!near(got, want) && ++wrong <= 3)
          ADD_FAILURE() << "at (" << p.x << ", " << p.y << ") texel (" << x << ", " << y << ") shows (" << got.x << ", "
                        << got.y << ", " << got.z << ")";
      }
    EXPECT_EQ(wrong, 0);
  }
}

// A scaled 3D view is stretched over the whole screen, and the screen elements over it
// still land on exactly the pixels their hit test claims.
TEST_F(ScreenPassTest, ScaledSceneFillsTheScreenUnderAFullSizeHud) {
  Engine e({1280, 800, 1});
  e.install(std::make_unique<ScreenGui>());
  Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
  renderer.setRenderScale(0.5f);
  GameObject& cam = e.scenes().activeScene().createObject("Main Camera");
  cam.addComponent<Camera>().clearColor = {0, 0, 0, 1};
  GameObject& o = e.scenes().activeScene().createObject("button");
  auto& img = o.addComponent<ScreenImage>();
  img.pixelInset = {300.5f, 200.25f, 101.3f, 77.7f};  // edges off the half-size grid
  img.color = {1, 0, 1, 1};
  e.frame(1.0 / 60.0);
  const Shot shot{1280, 800, renderer.readPixels(1280, 800)};

  int wrong = 0;
  for (int y = 190; y < 290; ++y)
    for (int x = 290; x < 410; ++x) {
      const bool hit = img.hit({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      if (near(shot.at(x, y), bytes(img.color)) != hit && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << (hit ? "misses" : "shows") << " the button";
    }
  EXPECT_EQ(wrong, 0);
  // The sky reaches every corner: the stretched view covers the screen, not a part of it.
  for (const glm::ivec2 p : {glm::ivec2{0, 0}, {1279, 0}, {0, 799}, {1279, 799}, {640, 400}})
    EXPECT_GT(shot.at(p.x, p.y).z, 100) << "no sky at (" << p.x << ", " << p.y << ")";
}

// The 3D view under a large opaque picture is not shaded, but the stretched view round it,
// and what shows through the picture's soft edges, must be what they were: a tint a hair
// under opaque draws nearly the same picture but hides nothing.
TEST_F(ScreenPassTest, TheViewRoundAnOpaquePictureIsUnchangedWhereItIsSkippedUnderIt) {
  auto shoot = [](float scale, float alpha) {
    return overView(scale, [alpha](Scene& scene) {
      auto& img = scene.createObject("page").addComponent<ScreenImage>();
      img.texture = Texture::named("ui/help_1");
      img.pixelInset = {140.5f, 80.25f, 1000.0f, 640.0f};
      img.color = {1, 1, 1, alpha};
    });
  };
  // The tinted page is filtered by other code of the rasteriser than the plain one, which
  // rounds up to three steps apart where the picture changes; the view left out where it
  // shows would show its red clear colour instead.
  for (float scale : {0.5f, 1.0f}) {
    SCOPED_TRACE(scale);
    expectAlike(shoot(scale, 1.0f), shoot(scale, 0.999f), 1280, 1, 3);
  }
}

// Dimming layers over the whole screen are put into the stretch (or at full scale the
// copy) of the 3D view rather than blended over it; the screen must come out as blending
// them gives, which layers a pixel short of the screen's edge still get.
TEST_F(ScreenPassTest, DimmingLayersOverTheWholeViewDarkenItAsBlendingThemWould) {
  auto shoot = [](float scale, float width) {
    return overView(scale, [width](Scene& scene) {
      const struct {
        const char* picture;  // a picture of one colour, or none for a plain rectangle
        Color tint;
      } layers[] = {{nullptr, {0.2f, 0.4f, 1.0f, 0.5f}}, {"ui/black", {1, 1, 1, 0.7f}}};
      for (std::size_t i = 0; i < std::size(layers); ++i) {
        GameObject& o = scene.createObject("dim" + std::to_string(i));
        o.transform().localPosition = {0, 0, static_cast<float>(i)};
        auto& img = o.addComponent<ScreenImage>();
        if (layers[i].picture) img.texture = Texture::named(layers[i].picture);
        img.pixelInset = {0.0f, 0.0f, width, 800.0f};
        img.color = layers[i].tint;
      }
    });
  };
  for (float scale : {0.5f, 1.0f}) {
    SCOPED_TRACE(scale);
    const Shot folded = shoot(scale, 1280.0f);
    expectAlike(folded, shoot(scale, 1279.0f), 1279, 3);
    EXPECT_LT(folded.at(640, 700).x, 120) << "the view is dimmed";
  }
}

TEST_F(ScreenPassTest, RenderScaleStaysInRangeAndSoftwareRasterisersStartLower) {
  Engine e({64, 64, 1});
  Renderer& renderer = e.install(std::make_unique<Renderer>(window->isGles()));
  const struct {
    float asked, kept;
  } scales[] = {{0.5f, 0.5f}, {0.1f, Renderer::kMinRenderScale}, {3.0f, 1.0f}, {-1.0f, Renderer::kMinRenderScale},
                {std::nanf(""), 1.0f}};
  for (const auto& c : scales) {
    renderer.setRenderScale(c.asked);
    EXPECT_EQ(renderer.renderScale(), c.kept) << "asked " << c.asked;
  }
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer SWRAST"})
    EXPECT_LT(Renderer::defaultRenderScale(name), 1.0f) << name;
  EXPECT_EQ(Renderer::defaultRenderScale("AMD Radeon RX 6600 (radeonsi, navi23)"), 1.0f);
}

// The shaders are written once for desktop GL and must build as GLSL ES too (Android).
TEST(RendererOnGles, ShadersBuildAndDrawOnAnEsContext) {
  WindowOptions options;
  options.width = 64;
  options.height = 64;
  options.offscreen = true;
  options.gles = true;
  std::string error;
  auto es = Window::open(options, error);
  if (!es) GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine: " << error;
  Engine e({64, 64, 1});
  e.install(std::make_unique<ScreenGui>());
  Renderer& renderer = e.install(std::make_unique<Renderer>(true));
  ASSERT_TRUE(renderer.ok());
  GameObject& cam = e.scenes().activeScene().createObject("Main Camera");
  cam.addComponent<Camera>().clearColor = {0, 0, 0, 1};
  e.frame(1.0 / 60.0);
  const auto rgba = renderer.readPixels(64, 64);
  EXPECT_GT(rgba[(32u * 64u + 32u) * 4u + 2u], 100) << "the sky is drawn over the black clear colour";
}

}  // namespace
