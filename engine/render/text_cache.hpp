#pragma once
// Text drawn with a TrueType font: one font face opened per pixel size, and each label
// rendered once into a texture that is reused while the label stays the same (most HUD
// texts change a few times a second at most). Measuring uses the same font, so the
// rectangle a text is hit-tested with is the one its texture fills.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gui/gui.hpp"

typedef struct _TTF_Font TTF_Font;

namespace engine::gl {

struct TextTexture {
  unsigned id = 0;
  int width = 0, height = 0;
};

class TextCache {
 public:
  // The font file: assets/fonts/*.ttf when there is one, else DejaVu Sans from the system.
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool ok() const { return !fontFile_.empty(); }
  TextExtent measure(const std::string& text, int fontSize);
  // Lines are aligned left, centred or right as `column` says (0, 1, 2). Null id for an
  // empty text or when the font cannot draw it.
  TextTexture get(const std::string& text, int fontSize, int column);
  // Frees the labels not drawn for a while; call once per frame.
  void endFrame();

  static std::filesystem::path findFontFile();

 private:
  TTF_Font* font(int size);
  struct Entry {
    TextTexture texture;
    std::uint64_t lastUsed = 0;
  };
  std::filesystem::path fontFile_;
  std::map<int, TTF_Font*> fonts_;
  std::unordered_map<std::string, Entry> entries_;
  std::string key_;
  std::string line_;                    // scratch of one line, for the font library
  std::vector<std::uint8_t> pixels_;    // scratch of a label's pixels
  std::vector<std::unordered_map<std::string, Entry>::node_type> spare_;  // freed entries to reuse
  std::uint64_t frame_ = 0;
  bool ttfStarted_ = false;
};

}  // namespace engine::gl
