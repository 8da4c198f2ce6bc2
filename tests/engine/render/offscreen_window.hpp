#pragma once
// One hidden GL window for a whole test suite of the render tests; a machine without GL
// skips them, saying why.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

template <int Width, int Height>
struct OffscreenWindowTest : ::testing::Test {
  static inline std::unique_ptr<engine::Window> window;
  static inline std::string windowError;

  static void SetUpTestSuite() {
    engine::WindowOptions options;
    options.width = Width;
    options.height = Height;
    options.offscreen = true;
    window = engine::Window::open(options, windowError);
  }
  static void TearDownTestSuite() { window.reset(); }

  void SetUp() override {
    if (!window) GTEST_SKIP() << "no GL context on this machine: " << windowError;
    engine::log::setMinimumLevel(engine::LogLevel::Warning);
  }
};
