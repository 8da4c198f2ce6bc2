#pragma once
// Small things every menu screen does the same way: the click sound on the screen's own
// source, the links the screens open, the full-screen background inset, and tweens of an
// image's own scale.
#include <functional>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/gui/gui.hpp"
#include "engine/tween/tween.hpp"

namespace game::screens {

// The makers' pages. Settings: the game's store id comes from the remote configuration.
inline constexpr const char* kPublisherSearch = "market://search?q=pub:Railwright%20Studio";
inline constexpr const char* kChannelPage = "https://www.example.net/railwright/channel";
// "market://details?id=" and the game's store identifier.
std::string storePageOfThisGame();

// Plays the clip on the source; nothing without either.
void playOn(engine::AudioSource* source, const std::string& clip);

// The title and menu screens' background: (-W/2, -H/2, scale x W, scale x H) in pixels,
// with W/2 and H/2 divided as integers.
void backgroundInset(engine::ScreenImage& image, float scale);

// Tweens the image's own scale (a fraction of the screen) from `from` to where it is.
engine::TweenId imageScaleFrom(engine::ScreenImage& image, glm::vec2 from, engine::TweenOptions options);

// The rewarded-video offer of the shop and the result screen: asks the ads layer for a
// video; one watched to the end adds `coins` to the balance, says so in a toast and calls
// `paid`. A video not watched gives nothing and shows nothing.
void offerVideoForCoins(int coins, std::function<void()> paid);

// Whole-pixel font size: the screen width times the factor, truncated.
int fontFromWidth(const engine::Engine& engine, float factor);

}  // namespace game::screens
