#include "engine/render/text_cache.hpp"

#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/log.hpp"

namespace engine::gl {
namespace {

constexpr int kMaxFontSize = 512;
constexpr std::uint64_t kKeepFrames = 120;  // a label not drawn for this long is freed

constexpr std::size_t kSpareEntries = 32;  // freed labels kept for reuse by the next new ones

// Calls fn(line, index) for each line of the text, the line copied into `line` (kept by
// the caller, so that its buffer is reused: the font library wants NUL-terminated text).
template <typename Fn>
void forEachLine(const std::string& text, std::string& line, Fn&& fn) {
  std::size_t start = 0, index = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    line.assign(text, start, end == std::string::npos ? std::string::npos : end - start);
    fn(line, index++);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

std::filesystem::path TextCache::findFontFile() {
  std::error_code ec;
  const auto fonts = assetsDir() / "fonts";
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(fonts, ec))
    if (entry.path().extension() == ".ttf") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  // Prefer the plain face when a folder has several.
  for (const auto& f : found)
    if (f.filename() == "DejaVuSans.ttf") return f;
  if (!found.empty()) return found.front();
  const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (std::filesystem::exists(system, ec)) return system;
  return {};
}

TextCache::TextCache() {
  if (TTF_Init() != 0) {
    log::error("render: the font library did not start (", TTF_GetError(), "); texts are not drawn");
    return;
  }
  ttfStarted_ = true;
  // Spare entries from the start, with room for a label's key, so the first labels a
  // scene shows inside its frames allocate nothing either.
  spare_.reserve(kSpareEntries);
  entries_.reserve(2 * kSpareEntries);
  for (std::size_t i = 0; i < kSpareEntries; ++i) {
    std::string room;
    room.reserve(64);
    room = std::to_string(i);
    entries_.try_emplace(std::move(room));
    spare_.push_back(entries_.extract(entries_.begin()));
  }
  fontFile_ = findFontFile();
  if (fontFile_.empty()) log::error("render: no font file (assets/fonts or fonts-dejavu-core); texts are not drawn");
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture.id);
  for (auto& [size, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextCache::font(int size) {
  if (fontFile_.empty()) return nullptr;
  size = std::clamp(size, 1, kMaxFontSize);
  auto it = fonts_.find(size);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontFile_.c_str(), size);
  if (!f) log::error("render: cannot open ", fontFile_.string(), " at ", size, " px: ", TTF_GetError());
  fonts_[size] = f;
  return f;
}

TextExtent TextCache::measure(const std::string& text, int fontSize) {
  TTF_Font* f = font(fontSize);
  if (!f) return {0.0f, 0.0f};
  int widest = 0, lines = 0;
  forEachLine(text, line_, [&](const std::string& line, std::size_t) {
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    ++lines;
  });
  const int height = TTF_FontHeight(f) + (lines - 1) * TTF_FontLineSkip(f);
  return {static_cast<float>(widest), static_cast<float>(height)};
}

TextTexture TextCache::get(const std::string& text, int fontSize, int column) {
  if (text.empty()) return {};
  // Built in a kept buffer: the look-up of a label already made allocates nothing.
  std::string& key = key_;
  key.clear();
  char prefix[32];
  const int n = std::snprintf(prefix, sizeof prefix, "%d:%d:", fontSize, column);
  key.append(prefix, static_cast<std::size_t>(std::max(n, 0)));
  key += text;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  TTF_Font* f = font(fontSize);
  if (!f) return {};
  const TextExtent size = measure(text, fontSize);
  const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  if (width <= 0 || height <= 0) return {};
  // White glyphs with coverage in alpha; the draw tints them. Rows bottom-up as GL wants.
  // The pixels are built in a kept buffer, so a read-out that changes often reuses it.
  std::vector<std::uint8_t>& rgba = pixels_;
  rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  const SDL_Color white{255, 255, 255, 255};
  forEachLine(text, line_, [&](const std::string& line, std::size_t li) {
    if (line.empty()) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, line.c_str(), white);
    if (!rendered) return;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R,G,B,A
    SDL_FreeSurface(rendered);
    if (!surface) return;
    const int top = static_cast<int>(li) * TTF_FontLineSkip(f);
    const int left = column == 0 ? 0 : column == 1 ? (width - surface->w) / 2 : width - surface->w;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
      const int row = height - 1 - (top + y);  // flip: texture rows go bottom-up
      if (row < 0 || row >= height) continue;
      const auto* src = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
      for (int x = 0; x < surface->w; ++x) {
        const int col = left + x;
        if (col < 0 || col >= width) continue;
        auto& a = rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(col)) * 4u + 3u];
        a = std::max(a, src[x * 4 + 3]);
      }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
  });
  TextTexture t{0, width, height};
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The glyphs are white, so their bytes read the same blue-first: handed over so, they
  // get blue-first storage, which the software rasteriser's cheap path for plain
  // rectangles reads (a sized format would pick red-first storage).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, epoxy_is_desktop_gl() ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  if (!spare_.empty()) {
    // A freed label's map node, key buffer and all: no allocation once labels have come and gone.
    auto node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = key;
    node.mapped() = Entry{t, frame_};
    entries_.insert(std::move(node));
  } else {
    entries_[key] = Entry{t, frame_};
  }
  return t;
}

void TextCache::endFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      glDeleteTextures(1, &it->second.texture.id);
      auto next = std::next(it);
      if (spare_.size() < kSpareEntries) spare_.push_back(entries_.extract(it));
      else entries_.erase(it);
      it = next;
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
