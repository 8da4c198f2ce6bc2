// Programs compiled in a scratch context and loaded into the drawing one as binaries
// draw what programs compiled in place draw; a shader that does not build is reported
// either way.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <string>

#include "engine/platform/platform.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/gpu_cache.hpp"
#include "engine/render/render.hpp"
#include "offscreen_window.hpp"

using namespace engine;

namespace {

// A small window is enough, since only the centre pixel is read.
constexpr int kSize = 16;
using GlProgramTest = OffscreenWindowTest<kSize, kSize>;

// Stretches corners from 0..1 to -1..1, so the unit square covers the whole viewport.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
void main() { gl_Position = vec4(aCorner * 2.0 - 1.0, 0.0, 1.0); }
)";
constexpr const char* kFragment = R"(#version 330 core
out vec4 fragColor;
uniform vec4 uColour;
void main() {
#ifdef HALF
  fragColor = uColour * 0.5;
#else
  fragColor = uColour;
#endif
}
)";
// Uses a name that is not declared, so the fragment stage fails to compile while the vertex stage
// is fine.
constexpr const char* kBroken = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = undeclared; }
)";

// The centre pixel after the program fills the window with uColour = (0.8, 0.4, 1, 1).
std::array<int, 3> fill(gl::Program& program) {
  // Four corners in triangle-strip order: two triangles that share the diagonal.
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  unsigned vao = 0, vbo = 0;
  gl::makeFloatArray(vao, vbo, corners, sizeof corners, 2, GL_STATIC_DRAW);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, kSize, kSize);
  // The halved colour has alpha 0.5, so blending left on by other drawing would change the pixel
  // read back.
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Must come before glUniform4f, which writes to the program currently in use.
  program.use();
  glUniform4f(program.uniform("uColour"), 0.8f, 0.4f, 1.0f, 1.0f);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  std::array<unsigned char, 4> pixel{};
  glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  return {pixel[0], pixel[1], pixel[2]};
}

}  // namespace

TEST_F(GlProgramTest, BinariesFromAScratchContextDrawAsProgramsCompiledInPlace) {
  Window& w = *window;
  const gl::ScratchContext real = [&w](const std::function<void()>& work) { return w.withScratchContext(work); };
  // Returns false without running the work, as on a machine where a second context cannot be made.
  const gl::ScratchContext refused = [](const std::function<void()>&) { return false; };
  // A driver may offer no binary formats at all. The scratch case then expects no binaries, yet
  // the programs must still draw.
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  const struct {
    const char* what;
    const gl::ScratchContext* scratch;
    bool binaries;
  } cases[] = {{"no scratch context", nullptr, false},
               {"no scratch context to be had", &refused, false},
               {"a scratch context", &real, formats > 0}};
  for (const auto& c : cases) {
    // Both programs share their sources and differ only in the define, so mixing up the two
    // indices would show in the colours.
    gl::ProgramLibrary library({{kVertex, kFragment, ""}, {kVertex, kFragment, "#define HALF\n"}}, w.isGles());
    std::string error;
    // prepare() succeeds in all three cases: without a usable scratch context, compiling is left
    // to make(). A null pointer is passed on as an empty function.
    ASSERT_TRUE(library.prepare(c.scratch ? *c.scratch : gl::ScratchContext{}, error)) << c.what << ": " << error;
    EXPECT_EQ(library.hasBinaries(), c.binaries) << c.what;
    auto whole = library.make(0, error);
    auto half = library.make(1, error);
    ASSERT_TRUE(whole && half) << c.what << ": " << error;
    // 0.8 * 255 = 204 and 0.4 * 255 = 102. With HALF they are 102 and 51, and the full blue
    // channel gives 127.5, stored as 128.
    EXPECT_EQ(fill(*whole), (std::array<int, 3>{204, 102, 255})) << c.what;
    EXPECT_EQ(fill(*half), (std::array<int, 3>{102, 51, 128})) << c.what;
  }
}

// Where the error appears depends on where the shader is compiled: with a scratch context
// prepare() already fails, while in place prepare() succeeds and make() returns null. Both name
// the failing stage in error.
TEST_F(GlProgramTest, AShaderThatDoesNotBuildIsReportedWhereverItIsCompiled) {
  Window& w = *window;
  const gl::ScratchContext real = [&w](const std::function<void()>& work) { return w.withScratchContext(work); };
  gl::ProgramLibrary inScratch({{kVertex, kFragment, ""}, {kVertex, kBroken, ""}}, w.isGles());
  std::string error;
  EXPECT_FALSE(inScratch.prepare(real, error));
  EXPECT_NE(error.find("fragment shader"), std::string::npos) << error;

  gl::ProgramLibrary inPlace({{kVertex, kBroken, ""}}, w.isGles());
  // Cleared so that the message from the first library cannot satisfy the check below.
  error.clear();
  ASSERT_TRUE(inPlace.prepare({}, error));
  EXPECT_EQ(inPlace.make(0, error), nullptr);
  EXPECT_NE(error.find("fragment shader"), std::string::npos) << error;
  // The drawing context is current again and still draws.
  gl::ProgramLibrary good({{kVertex, kFragment, ""}}, w.isGles());
  // Uses the scratch context again after the failed build, so a context left current by mistake
  // would show up in the drawing.
  ASSERT_TRUE(good.prepare(real, error));
  auto program = good.make(0, error);
  ASSERT_TRUE(program);
  EXPECT_EQ(fill(*program), (std::array<int, 3>{204, 102, 255}));
}
