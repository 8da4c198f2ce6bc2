#pragma once
// Collects the drawn screen elements after the GUI pass into a depth-ordered list that
// the renderer draws, back to front.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/gui/screen_element.hpp"

namespace engine {

struct DrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  float depth = 0.0f;
  PixelRect rect;
  glm::vec2 restingSize{0.0f};  // images: the rectangle's size before its object's scale
  Color color;
  TextureRef texture;   // images
  std::string text;     // texts
  int fontSize = 0;
  int textColumn = 1;   // texts: lines aligned left, centred or right (0, 1, 2)
  const GameObject* object = nullptr;
};

class ScreenGui : public EngineModule {
 public:
  void guiPass(Engine& engine) override;
  void endOfFrame(Engine& engine) override;
  // Back to front: ascending depth, creation order among equals.
  const std::vector<DrawItem>& drawList() const { return drawList_; }
  // The element on the active object of that name, or null. A disabled element is found
  // too: buttons act even while hidden, so a scripted tap must reach them.
  static const ScreenElement* findElement(const Engine& engine, std::string_view objectName);

  // Modal layers (an ad, a pop-up, a web page): while one is up, presses reach only the
  // elements drawn at or above its depth. The highest floor holds; ids remove them. A floor
  // removed during a frame still holds to the end of that frame, so the press that closed
  // a layer never also reaches the screen below it.
  int pushInputFloor(float depth);
  void popInputFloor(int id);
  // Lowest depth a press may reach; the lowest float when no layer is up.
  float inputFloor() const;
  // The floor of the running engine's GUI (none without one).
  static float inputFloorOf(const Engine& engine);

  void add(ScreenElement* e);
  void remove(ScreenElement* e);
  std::uint64_t nextOrder() { return nextOrder_++; }

 private:
  std::vector<ScreenElement*> elements_;
  std::vector<DrawItem> drawList_;
  std::vector<DrawItem> spareItems_;
  // The elements drawn this frame with their depth, worked out once per element and not
  // at every comparison of the sort; kept between frames so the pass does not allocate.
  struct Drawn {
    float depth;
    std::uint64_t order;
    const ScreenElement* element;
  };
  std::vector<Drawn> drawn_;
  std::uint64_t nextOrder_ = 1;
  struct Floor {
    int id;
    float depth;
    long removedInFrame = -1;  // -1 while it stands
  };
  std::vector<Floor> floors_;
  int nextFloorId_ = 1;
};

}  // namespace engine
