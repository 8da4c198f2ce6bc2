// The start-up, title, loading and menu scenes.
#include "content/screens_menus.hpp"
#include "content/daily_reward_panel.hpp"
#include "content/promotion_elements.hpp"
#include "content/showcase.hpp"
#include "content/ui_kit.hpp"
#include "engine/audio/audio.hpp"
#include "engine/render/components.hpp"
#include "game/ads/ads.hpp"
#include "game/screens/screens.hpp"

namespace content {
namespace {

using engine::TextAnchor;
using ui::Pin;

using ui::labelledButton;

// The overlay the start-up shows while the title screen is being opened: it lives on the
// ads layer's object, so it stays up across the scene change until the title is there.
void buildLoadingOverlay(engine::Engine& engine) {
  // The ads object must exist by now, which is why buildStartupScreen calls createAdsObject before
  // this.
  game::ads::AdManager* ads = game::ads::AdManager::instance;
  // The ads object outlives the scene, so a second visit to the start-up finds the overlay in
  // place and must not build another.
  if (!ads || ads->Loading) return;
  // The scene of the ads object and not the one being built, or the overlay would go away at the
  // very scene change it has to cover.
  engine::Scene& scene = ads->gameObject().scene();
  engine::GameObject& overlay = ui::group(scene, "LoadingOverlay", &ads->gameObject(), {0.0f, 0.0f, 0.0f});
  // The overlay is sized once, for the screen of the run.
  const float w = static_cast<float>(engine.screenWidth());
  const float h = static_cast<float>(engine.screenHeight());
  // Depths 90 and 91 put the overlay above the menus, whose highest layer built here is the menu's
  // cover at 60.
  engine::ScreenImage& dim = ui::image(scene, "LoadingDim", &overlay, {0.0f, 0.0f, 90.0f}, "dim", {w, h}, Pin::BottomLeft);
  dim.color = {1.0f, 1.0f, 1.0f, 0.85f};
  ui::shadowedText(scene, "LoadingOverlayText", &overlay, {0.5f, 0.5f, 91.0f}, "LOADING...", engine.screenWidth() / 26);
  ui::text(scene, "LoadingOverlayHint", &overlay, {0.5f, 0.42f, 91.0f}, "Getting the trains ready",
           engine.screenWidth() / 64, ui::kSoft);
  // Prepared but switched off; whoever opens the title screen turns it on through ads->Loading.
  overlay.setActive(false);
  ads->Loading = &overlay;
}

void buildWelcomePage(engine::Scene& scene) {
  const int w = scene.engine().screenWidth();
  engine::GameObject& page = ui::group(scene, "WelcomePage", nullptr, {0.0f, 0.0f, 0.0f});
  auto& handler = page.addComponent<game::screens::WelcomePageHandler>();
  handler.btnSnd = &page.addComponent<engine::AudioSource>();
  // Sized here for the run's screen: the page has no sizing rule of its own.
  const float sx = static_cast<float>(w) / 1280.0f;
  const float sy = static_cast<float>(scene.engine().screenHeight()) / 800.0f;
  // Turns design pixels into real ones, with each axis scaled by itself. At 1920 x 1080 the
  // factors are 1.5 and 1.35, so the 800 x 520 panel becomes 1200 x 702 and keeps its share of the
  // screen, though not its proportions. Positions need no such step, as they are fractions
  // already.
  auto px = [&](float x, float y) { return glm::vec2(x * sx, y * sy); };
  engine::ScreenImage& dim = ui::image(scene, "WelcomeDim", &page, {0.0f, 0.0f, 40.0f}, "dim", px(1280, 800), Pin::BottomLeft);
  dim.color = {1.0f, 1.0f, 1.0f, 0.6f};
  // The panel and its contents get a group apart from the dimming, so the handler can treat the
  // pop-up and the darkened background separately.
  engine::GameObject& popUp = ui::group(scene, "PopUp", &page, {0.0f, 0.0f, 0.0f});
  handler.PopUp = &popUp;
  ui::image(scene, "WelcomePanel", &popUp, {0.5f, 0.5f, 41.0f}, "panel_welcome", px(800, 520));
  ui::image(scene, "WelcomeGiftIcon", &popUp, {0.5f, 0.565f, 42.0f}, "gift", px(72, 72));
  handler.Desc = &ui::text(scene, "Desc", &popUp, {0.5f, 0.665f, 42.0f},
                           "Thanks for choosing our railway! Before your first run,\n"
                           "please read and accept our Terms of Service and Privacy Policy.",
                           w / 58, ui::kSoft);
  handler.ClaimBtn = &ui::image(scene, "ClaimBtn", &popUp, {0.5f, 0.465f, 42.0f}, "btn_claim", px(220, 75));
  handler.TermsBtn = &labelledButton(scene, "TermsBtn", &popUp, {0.37f, 0.355f, 42.0f}, "btn_wide_orange",
                                     px(210, 62), "TERMS", w / 60);
  handler.PrivacyBtn = &labelledButton(scene, "PrivacyBtn", &popUp, {0.63f, 0.355f, 42.0f}, "btn_wide_orange",
                                       px(210, 62), "PRIVACY", w / 60);
  handler.AcceptBtn = &labelledButton(scene, "AcceptBtn", &popUp, {0.5f, 0.245f, 42.0f}, "btn_wide_green",
                                      px(300, 90), "ACCEPT & PLAY", w / 48);
  // Lies in the panel's upper right corner, whose edges are at 0.8125 and 0.825, and one layer
  // above the other contents.
  handler.CloseAppBtn = &ui::image(scene, "CloseAppBtn", &popUp, {0.79f, 0.79f, 43.0f}, "btn_close", px(64, 64));
}

}  // namespace

// The order of the first steps counts: the ads object comes first, then the loading overlay that
// hangs on it. The pictures after that belong to this scene and go away with it.
void buildStartupScreen(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  engine::Engine& e = build.engine();
  game::ads::createAdsObject(e);
  buildLoadingOverlay(e);
  const float w = static_cast<float>(e.screenWidth());
  const float h = static_cast<float>(e.screenHeight());
  // What the splash gives way to: the evening picture, the studio's name in a corner.
  ui::image(scene, "StartupBackground", nullptr, {0.0f, 0.0f, 0.0f}, "bg_menu", {w, h}, Pin::BottomLeft);
  // Sized as a share of the real screen, since no screen component here looks after it: 576 x 192
  // at 1280 x 800.
  ui::image(scene, "StartupTitle", nullptr, {0.5f, 0.62f, 1.0f}, "title_logo", {w * 0.45f, h * 0.24f});
  buildWelcomePage(scene);
}

void buildTitleScreen(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  engine::GameObject& root = ui::group(scene, "BeforeMenu", nullptr, {0.0f, 0.0f, 0.0f});
  auto& title = root.addComponent<game::screens::BeforeMenu>();
  title.bg = &ui::image(scene, "bg", &root, {0.5f, 0.5f, 0.0f}, "bg_menu", {1280, 800});
  title.title = &ui::image(scene, "title", &root, {0.5f, 0.6f, 2.0f}, "title_logo", {660, 220});
  // The logo starts faint, and the component gets the pointer through which its alpha can be
  // raised.
  title.title->color.a = 0.35f;
  title.tap = &ui::image(scene, "tap", &root, {0.5f, 0.2f, 2.0f}, "tap_to_start", {420, 56});
}

void buildLoadingScreen(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  const int w = scene.engine().screenWidth();
  engine::GameObject& root = ui::group(scene, "LoadingNew", nullptr, {0.0f, 0.0f, 0.0f});
  auto& loading = root.addComponent<game::screens::LoadingNew>();
  loading.bg = &ui::image(scene, "bg", &root, {0.5f, 0.5f, 0.0f}, "bg_menu", {1280, 800});
  engine::ScreenImage& shade = ui::image(scene, "Shade", &root, {0.0f, 0.0f, 0.5f}, "dim", {1280, 800}, Pin::BottomLeft);
  shade.color.a = 0.35f;
  loading.LoadingText = &ui::shadowedText(scene, "LoadingText", &root, {0.5f, 0.56f, 3.0f}, "LOADING", w / 20);
  // Track and fill share this group's origin and size, with the fill one layer higher, so the two
  // cover each other exactly. A new size has to be given to both.
  engine::GameObject& bar = ui::group(scene, "ProgressBar", &root, {0.5f, 0.38f, 1.0f});
  loading.ProgressBar = &bar;
  ui::image(scene, "ProgressTrack", &bar, {0.0f, 0.0f, 1.0f}, "loading_bar_bg", {800, 40});
  loading.fillbg = &ui::image(scene, "fillbg", &bar, {0.0f, 0.0f, 2.0f}, "loading_bar_fill", {800, 40});
  // Belongs to the root and not to the bar's group, so moving or scaling the bar leaves the
  // percentage where it is.
  loading.ProgressStatus = &ui::shadowedText(scene, "ProgressStatus", &root, {0.5f, 0.3f, 3.0f}, "0%", w / 40);
  const std::string tip = "Tip: keep under the speed limit and sound the horn at the boards to earn XP.";
  engine::ScreenImage& plate = ui::image(scene, "TipPlate", &root, {0.5f, 0.2f, 2.0f}, "panel_body", {900, 56});
  plate.color.a = 0.8f;
  ui::text(scene, "Tip", &root, {0.5f, 0.2f, 3.0f}, tip, w / 64, ui::kSoft);
}

// Builds the 3D yard with its camera first and the 2D menu over it. Two components share the work,
// MenuCamera on the camera and Newmenu on the root, and both hold the dark cover. Most controls
// start outside the screen, at 1.5 or -1.5 on one axis, so the other coordinate already shows
// where they belong.
void buildMenuScreen(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  const int w = scene.engine().screenWidth();
  buildStationYard(scene);

  // The camera starts high over the fields and glides down to the yard.
  engine::GameObject& cam = addYardCamera(scene, 55.0f, {90.0f, 55.0f, 110.0f}, {-10.0f, 0.0f, -60.0f});
  cam.addComponent<engine::AudioListener>();
  // An object without a picture that marks a place and a direction for the camera. The position is
  // written twice, once to place it and once to work out its rotation, so both have to be changed
  // together.
  engine::GameObject& t3 = scene.createObject("t3");
  t3.transform().localPosition = {22.0f, 11.0f, -5.0f};
  t3.transform().localRotation = lookRotation({22.0f, 11.0f, -5.0f}, {-14.0f, 1.0f, -75.0f});
  auto& menuCamera = cam.addComponent<game::screens::MenuCamera>();
  menuCamera.t3 = &t3;
  auto& announcement = cam.addComponent<engine::AudioSource>();
  announcement.volume = 0.8f;
  // Hangs on the camera, which also carries the listener, so the engine hum keeps its distance to
  // the ear during the glide.
  engine::GameObject& ambience = scene.createObject("test", &cam.transform());
  auto& idle = ambience.addComponent<engine::AudioSource>();
  idle.setClip("engine_slow");
  idle.loop = true;
  idle.volume = 0.35f;
  // Switched off after it is set up, so the loop waits until something enables it.
  idle.setEnabled(false);
  menuCamera.test = &ambience;

  engine::GameObject& root = ui::group(scene, "Newmenu", nullptr, {0.0f, 0.0f, 0.0f});
  auto& menu = root.addComponent<game::screens::Newmenu>();
  menu.btnSnd = &root.addComponent<engine::AudioSource>();
  // A light veil over the 3D view, so the buttons stand out from the yard.
  menu.bg = &ui::image(scene, "bg", &root, {0.5f, 0.5f, 0.0f}, "dim", {1280, 800});
  menu.bg->color.a = 0.12f;
  // A white picture tinted nearly black and fully opaque. At depth 60 it covers the controls made
  // below, so the menu cannot be seen until this is faded or hidden.
  menu.dummy = &ui::image(scene, "dummy", &root, {0.0f, 0.0f, 60.0f}, "white", {1280, 800}, Pin::BottomLeft);
  menu.dummy->color = {0.05f, 0.07f, 0.12f, 1.0f};
  menuCamera.dummy = menu.dummy;

  menu.Title = &ui::image(scene, "Title", &root, {0.5f, 0.67f, 5.0f}, "title_logo", {600, 200});
  // At 1.5 the bar waits 400 design pixels above the upper edge. The coin and skill texts are not
  // its children and start at the same height on their own, so all three have to be brought down.
  engine::GameObject& topbar = ui::group(scene, "topbar", &root, {0.0f, 1.5f, 3.0f});
  ui::image(scene, "topbarImage", &topbar, {0.0f, 0.0f, 0.0f}, "topbar", {1280, 100}, Pin::Left);
  menu.topbar = &topbar;
  menu.totalcoins = &ui::shadowedText(scene, "totalcoins", &root, {0.875f, 1.5f, 4.0f}, "0", w / 50, ui::kGold,
                                      TextAnchor::MiddleLeft);
  ui::image(scene, "CoinIcon", &menu.totalcoins->gameObject(), {-0.035f, 0.0f, 0.0f}, "coin", {40, 40});
  menu.skilltext = &ui::shadowedText(scene, "skilltext", &root, {0.09f, 1.5f, 4.0f}, "0", w / 33, ui::kWhite,
                                     TextAnchor::MiddleLeft);
  ui::shadowedText(scene, "XpLabel", &menu.skilltext->gameObject(), {-0.012f, 0.0f, 0.0f}, "XP", w / 55, ui::kGold,
                   TextAnchor::MiddleRight);

  menu.play = &ui::image(scene, "play", &root, {0.5f, -1.5f, 5.0f}, "btn_play_wide", {320, 108});
  menu.settingsbutton = &ui::image(scene, "settingsbutton", &root, {0.05f, -1.5f, 5.0f}, "btn_settings", {88, 88}, Pin::Left);
  // The buttons of the left column wait beyond the left edge at -1.5 with their final heights.
  // Steps of 0.12 are 96 design pixels, which leaves 8 between buttons of 88.
  menu.fb = &ui::image(scene, "fb", &root, {-1.5f, 0.12f, 5.0f}, "btn_like", {88, 88}, Pin::Left);
  menu.moregames = &ui::image(scene, "moregames", &root, {0.93f, -1.5f, 5.0f}, "btn_more_games", {88, 88});
  menu.leaderboard = &ui::image(scene, "leaderboard", &root, {-1.5f, 0.36f, 5.0f}, "btn_leaderboard", {88, 88}, Pin::Left);
  menu.achievements = &ui::image(scene, "achievements", &root, {-1.5f, 0.24f, 5.0f}, "btn_achievements", {88, 88}, Pin::Left);
  engine::GameObject& gplus = ui::group(scene, "gplus", &root, {-1.5f, 0.5f, 5.0f});
  menu.gplus = &gplus;
  menu.signin = &labelledButton(scene, "signin", &gplus, {0.0f, 0.0f, 0.0f}, "btn_wide_green", {190, 64}, "SIGN IN", w / 64);
  // With no inset the button starts at the group's x instead of being centred on it, in line with
  // the left-pinned column below.
  menu.signin->pixelInset.x = 0.0f;
  // Moves the label to the middle of the shifted button: 95 is half of its 190 pixels, divided by
  // the page width to give a fraction. The lookup relies on labelledButton naming the label after
  // the button and uses the result unchecked, so a renamed button needs the new name here.
  menu.signin->transform().find("signinLabel")->localPosition.x = 95.0f / 1280.0f;
  menu.signout = &labelledButton(scene, "signout", &gplus, {0.0f, 0.0f, 0.0f}, "btn_wide_orange", {190, 64}, "SIGN OUT", w / 64);
  menu.signout->pixelInset.x = 0.0f;
  menu.signout->transform().find("signoutLabel")->localPosition.x = 95.0f / 1280.0f;
  // Both sign buttons take the same place in the group, so one has to be off; the page starts with
  // SIGN IN.
  menu.signout->gameObject().setActive(false);

  // The settings page drops in from above; its switch sits on it.
  engine::GameObject& sbg = ui::group(scene, "sbg", &root, {0.0f, 1.0f, 0.0f});
  menu.sbg = &sbg;
  ui::image(scene, "SettingsPanel", &sbg, {0.5f, 0.41f, 2.0f}, "panel_settings", {560, 420});
  ui::text(scene, "SettingsHint", &sbg, {0.5f, 0.48f, 3.0f}, "Engine noise, horns, bells and the station.", w / 56,
           ui::kSoft);
  ui::text(scene, "SettingsNote", &sbg, {0.5f, 0.41f, 3.0f}, "(Sound is on again at every start.)", w / 72, ui::kSoft);
  ui::shadowedText(scene, "SoundLabel", &sbg, {0.44f, 0.25f, 3.0f}, "SOUND", w / 40);
  menu.soundbutton = &ui::image(scene, "soundbutton", &sbg, {0.579f, 0.25f, 3.0f}, "switch_bg", {120, 56});
  // The knob starts at the right end of the switch: 0.021 is about 27 design pixels from the
  // centre, and with its half width of 26 it stays within the 60 of the background.
  menu.sounddummy = &ui::image(scene, "sounddummy", &sbg, {0.6f, 0.25f, 4.0f}, "switch_knob", {52, 52});
  // These two belong to the root and not to the settings group, so they do not come down with the
  // page but wait below the screen.
  menu.settings_home = &ui::image(scene, "settings_home", &root, {0.44f, -1.5f, 5.0f}, "btn_home", {84, 84});
  menu.settings_moregames = &ui::image(scene, "settings_moregames", &root, {0.56f, -1.5f, 5.0f}, "btn_more_games", {84, 84});

  // Our other games on the right, and the daily reward over everything until it is claimed.
  addMiniVideo(scene, "MenuMiniVideo", {0.85f, 0.64f, 8.0f}, 240.0f, game::ads::PageType::Menu);
  addMoreGamesTile(scene, "MenuGameTile", {0.85f, 0.36f, 8.0f}, 200.0f, game::ads::Internaladvertisement::Game::Game1);
  // The panel is made apart from the menu's root, and the camera component gets the pointer to it,
  // not Newmenu.
  menuCamera.daily = &buildDailyRewardPanel(scene);
}

}  // namespace content
