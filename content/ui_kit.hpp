#pragma once
// Building blocks for the menu screens: screen images and texts placed on the 1280 x 800
// design page. Positions are viewport units (the anchor) and a depth; sizes are design
// pixels, which the screens' own sizing rule scales to the screen when they start.
#include <string>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace content::ui {

// Where the anchor sits on the image.
enum class Pin { Centre, Left, BottomLeft };

inline constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kInk{0.08f, 0.10f, 0.16f, 1.0f};
inline constexpr engine::Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
inline constexpr engine::Color kSoft{0.80f, 0.86f, 0.95f, 1.0f};

engine::GameObject& group(engine::Scene& scene, const std::string& name, engine::GameObject* parent, glm::vec3 at);

// An image of the picture "ui/<picture>" (or a plain one when picture is empty).
engine::ScreenImage& image(engine::Scene& scene, const std::string& name, engine::GameObject* parent, glm::vec3 at,
                           const std::string& picture, glm::vec2 size, Pin pin = Pin::Centre);

engine::ScreenText& text(engine::Scene& scene, const std::string& name, engine::GameObject* parent, glm::vec3 at,
                         const std::string& words, int fontSize, engine::Color color = kWhite,
                         engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// A text with a dark copy a little below it, so that it reads over any picture. The copy
// is a child named "<name>Shadow" that follows the text's words, size and fading.
engine::ScreenText& shadowedText(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                                 glm::vec3 at, const std::string& words, int fontSize,
                                 engine::Color color = kWhite,
                                 engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// A blank button picture with its label written over it ("<name>Label").
engine::ScreenImage& labelledButton(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                                    glm::vec3 at, const std::string& picture, glm::vec2 size, const std::string& label,
                                    int fontSize);

engine::TextureRef picture(const std::string& name);

}  // namespace content::ui
