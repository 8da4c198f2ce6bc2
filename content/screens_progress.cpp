// Train selection, level selection and the two result screens.
#include "content/models/models.hpp"
#include "content/screens_menus.hpp"
#include "content/showcase.hpp"
#include "content/promotion_elements.hpp"
#include "content/ui_kit.hpp"
#include "engine/audio/audio.hpp"
#include "engine/render/components.hpp"
#include "game/screens/screens.hpp"

namespace content {
namespace {

using engine::TextAnchor;
using ui::Pin;

using ui::labelledButton;

// A label on the left and its value on the right of one row of a result panel.
engine::ScreenText& resultRow(engine::Scene& scene, engine::GameObject& parent, const std::string& name, float y,
                              const std::string& label, engine::Color valueColor) {
  const int w = scene.engine().screenWidth();
  // The label grows rightwards from 0.33 and the value leftwards from 0.67, so the row stays
  // centred on 0.5 and a longer value eats into the gap between them. Text sizes follow the real
  // screen width: at 1280 the label gets 28 and the value 32.
  ui::shadowedText(scene, name + "Label", &parent, {0.33f, y, 4.0f}, label, w / 45, ui::kSoft, TextAnchor::MiddleLeft);
  return ui::shadowedText(scene, name, &parent, {0.67f, y, 4.0f}, "0", w / 40, valueColor, TextAnchor::MiddleRight);
}

// A pop-up of the level complete screen: dimmed screen, panel, a line of text, an action
// button and a close button.
engine::GameObject& resultPopup(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                                const std::string& panel, const std::string& line, engine::ScreenImage*& action,
                                const std::string& actionName, const std::string& actionPicture,
                                const std::string& actionLabel, engine::ScreenImage*& close,
                                const std::string& closeName) {
  const int w = scene.engine().screenWidth();
  // Every part hangs under this one object, which is what the caller gets back. Extra pictures for
  // the pop-up have to be added under it too, or they would not belong to the pop-up.
  engine::GameObject& popup = ui::group(scene, name, &parent, {0.0f, 0.0f, 0.0f});
  // Depths 20 to 23 lift the pop-up over the rest of the screen, whose own parts stay at 8 and
  // below: first the dimming, then the panel, its contents and the close button on top.
  engine::ScreenImage& dim = ui::image(scene, name + "Dim", &popup, {0.0f, 0.0f, 20.0f}, "dim", {1280, 800}, Pin::BottomLeft);
  dim.color.a = 0.7f;
  ui::image(scene, name + "Panel", &popup, {0.5f, 0.5f, 21.0f}, panel, {640, 420});
  ui::text(scene, name + "Text", &popup, {0.5f, 0.5f, 22.0f}, line, w / 48, ui::kSoft);
  // action and close are references to the caller's pointers, so these two assignments fill fields
  // of the screen component directly, for example done.rateit and done.rateclose.
  action = &labelledButton(scene, actionName, &popup, {0.5f, 0.36f, 22.0f}, actionPicture, {248, 84}, actionLabel, w / 42);
  // The place follows from the panel: 640 of 1280 pixels centred on 0.5 reach to 0.75, and a 64
  // pixel button centred on 0.725 ends there as well. Change the panel's size and this has to move
  // with it.
  close = &ui::image(scene, closeName, &popup, {0.725f, 0.71f, 23.0f}, "btn_close", {64, 64});
  return popup;
}

// A locked level's picture carries its own lock: the number shows only on open levels.
class LevelNumberLook : public engine::Component {
 public:
  // Both pointers are set by the level selection builder and refer to objects of the scene; this
  // component does not own them.
  engine::ScreenText* number = nullptr;
  engine::ScreenImage* lock = nullptr;
  void lateUpdate() override {
    // The lock's state is read on each late update instead of being passed on at a change, so code
    // that switches the lock needs to know nothing of the number. If either pointer is missing,
    // nothing happens.
    if (number && lock) number->setEnabled(!lock->enabled());
  }
};

}  // namespace

// Builds the yard, the camera and the shop's controls and hands each of them to the TrainSelection
// component by pointer. The lists it fills run in parallel: entry 0 of points, trainimg,
// trainnames and traincosts belongs to train 1, entry 7 to train 8.
void buildTrainSelectionScreen(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  const int w = scene.engine().screenWidth();
  buildStationYard(scene);

  // Where the camera waits for its first glide: over the yard, looking at the trains.
  engine::GameObject& cam = addYardCamera(scene, 50.0f, {10.0f, 9.0f, -5.0f}, {-18.0f, 1.0f, -45.0f});
  cam.addComponent<engine::AudioListener>();

  engine::GameObject& root = ui::group(scene, "TrainSelection", nullptr, {0.0f, 0.0f, 0.0f});
  auto& shop = root.addComponent<game::screens::TrainSelection>();
  shop.cam = &cam;
  shop.btnSnd = &root.addComponent<engine::AudioSource>();
  // A source on an object of its own, so this sound does not have to share the one used for
  // btnSnd.
  engine::GameObject& clack = scene.createObject("NextButtonSound", &root.transform());
  shop.nxtBtnSound = &clack.addComponent<engine::AudioSource>();
  shop.channelPage = game::screens::kChannelPage;

  // One viewing point per train: a little to the side of its nose, looking back along it.
  engine::GameObject& points = scene.createObject("Points");
  for (int n = 1; n <= 8; ++n) {
    const glm::vec3 nose = yardTrainFront(n);
    // The eye stands 12 units ahead of the nose along +z and aims at a spot 3 units behind it, so
    // the view runs mostly along -z, with 4.2 units of sideways shift and 1.2 of drop over those
    // 15.
    const glm::vec3 from = nose + glm::vec3(4.5f, 2.6f, 12.0f);
    const glm::vec3 to = nose + glm::vec3(0.3f, 1.4f, -3.0f);
    engine::GameObject& point = scene.createObject("Point" + std::to_string(n), &points.transform());
    // World coordinates are stored as local ones, which holds as long as the Points parent keeps
    // the place it was created with.
    point.transform().localPosition = from;
    point.transform().localRotation = lookRotation(from, to);
    shop.points.push_back(&point);
    shop.trainimg.push_back(ui::picture("panel_body"));
    std::string description = models::trainModel(n).description;
    shop.trainnames.push_back(std::to_string(n) + ". " + description);
  }

  engine::GameObject& top = ui::group(scene, "TopBar", &root, {0.0f, 0.94f, 3.0f});
  ui::image(scene, "TopBarImage", &top, {0.0f, 0.0f, 0.0f}, "topbar", {1280, 100}, Pin::Left);
  shop.Backbtn = &ui::image(scene, "Backbtn", &root, {0.05f, 0.94f, 5.0f}, "btn_back", {76, 76});
  ui::shadowedText(scene, "Heading", &root, {0.5f, 0.945f, 5.0f}, "CHOOSE YOUR TRAIN", w / 36);
  shop.totalcoins = &ui::shadowedText(scene, "totalcoins", &root, {0.86f, 0.945f, 5.0f}, "0", w / 45, ui::kGold,
                                      TextAnchor::MiddleLeft);
  // A child of the counter, so it moves along with it. The offset of -0.03 is about 38 design
  // pixels, which puts the 40 pixel coin just left of the first digit.
  ui::image(scene, "CoinIcon", &shop.totalcoins->gameObject(), {-0.03f, 0.0f, 0.0f}, "coin", {40, 40});
  shop.skilltext = &ui::shadowedText(scene, "skilltext", &root, {0.245f, 0.945f, 5.0f}, "5", w / 45, ui::kWhite,
                                     TextAnchor::MiddleLeft);
  // Anchored on its right side, so the word ends about 13 design pixels before the number however
  // wide the text turns out.
  ui::shadowedText(scene, "SkillLabel", &shop.skilltext->gameObject(), {-0.01f, 0.0f, 0.0f}, "SKILL", w / 64, ui::kGold,
                   TextAnchor::MiddleRight);

  shop.Trainimage = &ui::image(scene, "Trainimage", &root, {0.5f, 0.82f, 4.0f}, "panel_body", {640, 64});
  shop.Trainimage->color.a = 0.85f;
  shop.trainname = &ui::shadowedText(scene, "TrainName", &root, {0.5f, 0.82f, 5.0f}, "", w / 56);

  shop.left = &ui::image(scene, "left", &root, {0.06f, 0.5f, 5.0f}, "btn_left", {100, 100});
  shop.right = &ui::image(scene, "right", &root, {0.94f, 0.5f, 5.0f}, "btn_right", {100, 100});

  shop.cost = &ui::image(scene, "cost", &root, {0.5f, 0.28f, 5.0f}, "price_tag", {220, 70});
  shop.costtext = &ui::shadowedText(scene, "CostText", &shop.cost->gameObject(), {0.02f, 0.0f, 0.1f}, "", w / 42,
                                    ui::kGold);
  // One picture for each train, in train order: the first is shown as owned and the loop adds
  // seven price tags, which makes eight. The list has to grow with the loop over the viewing
  // points.
  shop.traincosts.push_back(ui::picture("price_tag_owned"));
  for (int n = 2; n <= 8; ++n) shop.traincosts.push_back(ui::picture("price_tag"));
  shop.buy = &ui::image(scene, "buy", &root, {0.5f, 0.15f, 5.0f}, "btn_buy", {248, 84});
  shop.play = &ui::image(scene, "play", &root, {0.84f, 0.13f, 5.0f}, "btn_play_wide", {248, 84});

  shop.YouTubeBtn = &ui::image(scene, "YouTubeBtn", &root, {0.08f, 0.13f, 5.0f}, "btn_channel", {88, 88});
  // A fixed caption: -0.075 of 800 sets it 60 design pixels below the button's centre, clear of
  // its 44 pixel half height. The amount is typed in here, so it has to be kept in step with the
  // reward by hand.
  ui::shadowedText(scene, "YouTubeReward", &shop.YouTubeBtn->gameObject(), {0.0f, -0.075f, 0.1f}, "+500", w / 64,
                   ui::kGold);
  // The dearest train can also be had for three videos watched in one visit.
  engine::ScreenImage& lock = ui::image(scene, "WatchToUnlock", &root, {0.25f, 0.15f, 5.0f}, "btn_wide_green", {248, 84});
  auto& unlock = lock.gameObject().addComponent<game::screens::WatchToUnlockWeapon>();
  // The train number, counted from 1 as in the loop above, so this is the last train.
  unlock.GunNum = 8;
  unlock.WatchText = &ui::shadowedText(scene, "WatchText", &lock.gameObject(), {0.0f, 0.0f, 0.1f}, "", w / 64);
  shop.watchUnlock = &unlock;
  // Takes the same place, depth and size as YouTubeBtn. Which of the two is to be seen is not
  // settled here, and moving one means moving the other.
  shop.watchVideoBtn = &ui::image(scene, "watchVideoBtn", &root, {0.08f, 0.13f, 5.0f}, "btn_video", {88, 88});
  ui::shadowedText(scene, "VideoReward", &shop.watchVideoBtn->gameObject(), {0.0f, -0.075f, 0.1f}, "+500", w / 64,
                   ui::kGold);
}

// Lays four pages of five level buttons over each other and gives them to LevelSelection1 through
// Worlds, one group per page. Levels count from 1 while the lists count from 0, so level 7 is
// LevelsNew[6], the second button of Worlds[1].
void buildLevelSelectionScreen(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  const int w = scene.engine().screenWidth();
  engine::GameObject& root = ui::group(scene, "LevelSelection1", nullptr, {0.0f, 0.0f, 0.0f});
  auto& select = root.addComponent<game::screens::LevelSelection1>();
  select.btnSnd = &root.addComponent<engine::AudioSource>();
  select.bg = &ui::image(scene, "bg", &root, {0.5f, 0.5f, 0.0f}, "bg_menu", {1280, 800});
  engine::ScreenImage& shade = ui::image(scene, "Shade", &root, {0.0f, 0.0f, 0.5f}, "dim", {1280, 800}, Pin::BottomLeft);
  shade.color.a = 0.3f;
  // The two button sets of the design: this screen's buttons are all on its pages, so
  // the sets hold only their headings.
  select.LevelSet1 = &ui::group(scene, "LevelSet1", &root, {0.0f, 0.0f, 0.0f});
  select.LevelSet2 = &ui::group(scene, "LevelSet2", &root, {0.0f, 0.0f, 0.0f});
  ui::shadowedText(scene, "Heading1", select.LevelSet1, {0.5f, 0.86f, 5.0f}, "SELECT LEVEL", w / 26);
  ui::shadowedText(scene, "Heading2", select.LevelSet2, {0.5f, 0.86f, 5.0f}, "SELECT LEVEL", w / 26, ui::kGold);
  select.home = &ui::image(scene, "home", &root, {0.06f, 0.9f, 5.0f}, "btn_home", {80, 80});
  select.Next = &ui::image(scene, "Next", &root, {0.94f, 0.5f, 5.0f}, "btn_right", {100, 100});
  select.Prev = &ui::image(scene, "Prev", &root, {0.06f, 0.5f, 5.0f}, "btn_left", {100, 100});
  // The order matters to whoever indexes the list: 0 is the locked picture, 1 the unlocked one.
  select.Button = {ui::picture("level_button_locked"), ui::picture("level_button_unlocked")};
  // Steps of 0.16 are about 205 design pixels, which leaves some 35 between buttons of 170. The
  // row is even about 0.5, between the two arrow buttons at 0.06 and 0.94.
  const float columns[5] = {0.18f, 0.34f, 0.5f, 0.66f, 0.82f};
  for (int page = 1; page <= 4; ++page) {
    engine::GameObject& world = ui::group(scene, "World" + std::to_string(page), &root, {0.0f, 0.0f, 0.0f});
    select.Worlds.push_back(&world);
    // Page 3 starts at level 11 and its caption reads 11 - 15; page 4 ends at level 20.
    const int first = (page - 1) * 5 + 1;
    ui::shadowedText(scene, "PageCaption" + std::to_string(page), &world, {0.5f, 0.26f, 5.0f},
                     "Levels " + std::to_string(first) + " - " + std::to_string(first + 4) + "   (page " +
                         std::to_string(page) + " of 4)",
                     w / 56, ui::kSoft);
    for (int k = 0; k < 5; ++k) {
      const int n = first + k;
      const std::string number = std::to_string(n);
      engine::ScreenImage& button = ui::image(scene, "LevelBtn" + number, &world, {columns[k], 0.52f, 5.0f},
                                              "level_button_locked", {170, 170});
      select.LevelsNew.push_back(&button);
      // Depth 0.2 lies between the button and its lock at 0.3, so a shown lock is drawn over the
      // number.
      engine::ScreenText& label =
          ui::shadowedText(scene, "LevelNo" + number, &button.gameObject(), {0.0f, 0.012f, 0.2f}, number, w / 22);
      auto& levelButton = button.gameObject().addComponent<game::screens::LevelSelectionButton>();
      levelButton.currentLevel = n;
      // The locked look over the button, so that a tint given to the button never shows through it.
      levelButton.lockImg = &ui::image(scene, "Lock" + number, &button.gameObject(), {0.0f, 0.0f, 0.3f},
                                       "level_button_locked", {170, 170});
      // Set up after the label and the lock exist, as it needs both to switch the number.
      auto& look = button.gameObject().addComponent<LevelNumberLook>();
      look.number = &label;
      look.lock = levelButton.lockImg;
    }
  }
}

// Puts up the result panel with its stars, three value rows, two pop-ups and buttons, and leaves
// the moving parts in their starting state: filled stars transparent, the lower buttons off the
// screen. What happens from there on is up to the LevelComplete component, which gets the
// pointers.
void buildLevelCompleteScreen(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  const int w = scene.engine().screenWidth();
  engine::GameObject& root = ui::group(scene, "LevelComplete", nullptr, {0.0f, 0.0f, 0.0f});
  auto& done = root.addComponent<game::screens::LevelComplete>();
  done.buttonSource = &root.addComponent<engine::AudioSource>();
  ui::image(scene, "bg", &root, {0.0f, 0.0f, 0.0f}, "bg_menu", {1280, 800}, Pin::BottomLeft);
  engine::ScreenImage& shade = ui::image(scene, "Shade", &root, {0.0f, 0.0f, 0.5f}, "dim", {1280, 800}, Pin::BottomLeft);
  shade.color.a = 0.35f;
  ui::image(scene, "Panel", &root, {0.5f, 0.55f, 1.0f}, "panel_level_complete", {888, 584});
  // The addresses of the component's three star fields, so that the loop can fill them by index.
  engine::ScreenImage** stars[3] = {&done.star1, &done.star2, &done.star3};
  // The middle star sits 12 design pixels higher than its neighbours and is larger, 104 against
  // 88. The centres are about 115 apart, which leaves roughly 19 between the edges.
  const glm::vec2 starAt[3] = {{0.41f, 0.705f}, {0.5f, 0.72f}, {0.59f, 0.705f}};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    const glm::vec2 size = i == 1 ? glm::vec2(104, 104) : glm::vec2(88, 88);
    // The empty slot stays visible at depth 2. The filled star lies exactly over it at depth 3 but
    // starts with alpha 0, so the slot shows until the star's alpha is raised.
    ui::image(scene, "StarSlot" + n, &root, {starAt[i].x, starAt[i].y, 2.0f}, "star_empty", size);
    *stars[i] = &ui::image(scene, "star" + n, &root, {starAt[i].x, starAt[i].y, 3.0f}, "star_filled", size);
    (*stars[i])->color.a = 0.0f;
  }
  done.coinstext = &resultRow(scene, root, "coinstext", 0.58f, "LEVEL COINS", ui::kGold);
  done.xptext = &resultRow(scene, root, "xptext", 0.515f, "LEVEL XP", ui::kWhite);
  // The player sees this value as the balance, whatever the field's name suggests.
  done.scoretext = &resultRow(scene, root, "scoretext", 0.45f, "BALANCE", ui::kGold);
  // These three start at -0.3, which is 240 design pixels under the lower edge and so out of sight
  // for a button 84 high. They keep their x, so bringing them in takes a change of y alone.
  done.home = &ui::image(scene, "home", &root, {0.28f, -0.3f, 5.0f}, "btn_home", {84, 84});
  done.moregames = &ui::image(scene, "moregames", &root, {0.72f, -0.3f, 5.0f}, "btn_more_games", {84, 84});
  done.next = &ui::image(scene, "next", &root, {0.5f, -0.3f, 5.0f}, "btn_next_wide", {248, 84});
  done.watchVideoBtn = &ui::image(scene, "watchVideoBtn", &root, {0.5f, 0.13f, 5.0f}, "btn_watch_wide", {248, 84});
  ui::shadowedText(scene, "VideoReward", &root, {0.61f, 0.13f, 5.5f}, "+500", w / 56, ui::kGold, TextAnchor::MiddleLeft);
  done.ratepopup = &resultPopup(scene, root, "ratepopup", "panel_rate", "Tell us with a rating in the store!",
                                done.rateit, "rateit", "btn_wide_green", "RATE US", done.rateclose, "rateclose");
  done.friendspopup = &resultPopup(scene, root, "friendspopup", "panel_share", "Share the railway with your friends!",
                                   done.share, "share", "btn_wide_orange", "SHARE", done.shareclose, "shareclose");
  // Needs the pop-up from the call above, as the stars become its children. Steps of 0.04 are
  // about 51 design pixels for stars of 44, centred on 0.5.
  for (int i = 0; i < 5; ++i)
    ui::image(scene, "RateStar" + std::to_string(i + 1), done.ratepopup, {0.42f + 0.04f * static_cast<float>(i), 0.61f, 22.0f},
              "star_filled", {44, 44});
  ui::image(scene, "ShareIcon", done.friendspopup, {0.5f, 0.61f, 22.0f}, "btn_share", {64, 64});
  // Not placed under the root, as the call takes no parent. Depth 8 keeps the video and the tile
  // over the page but under the pop-ups, which begin at 20.
  addMiniVideo(scene, "LCMiniVideo", {0.1f, 0.11f, 8.0f}, 200.0f, game::ads::PageType::LCPage);
  addMoreGamesTile(scene, "LCGameTile", {0.9f, 0.11f, 8.0f}, 180.0f, game::ads::Internaladvertisement::Game::Game2);
}

void buildLevelFailedScreen(engine::SceneBuild& build) {
  engine::Scene& scene = build.scene();
  const int w = scene.engine().screenWidth();
  engine::GameObject& root = ui::group(scene, "LevelFailed", nullptr, {0.0f, 0.0f, 0.0f});
  auto& failed = root.addComponent<game::screens::LevelFailed>();
  failed.bg = &ui::image(scene, "bg", &root, {0.0f, 0.0f, 0.0f}, "bg_menu", {1280, 800}, Pin::BottomLeft);
  // Less green and blue than red gives the shared menu picture a reddish cast on this screen.
  failed.bg->color = {0.8f, 0.62f, 0.62f, 1.0f};
  engine::ScreenImage& shade = ui::image(scene, "Shade", &root, {0.0f, 0.0f, 0.5f}, "dim", {1280, 800}, Pin::BottomLeft);
  shade.color.a = 0.35f;
  ui::image(scene, "Panel", &root, {0.5f, 0.52f, 1.0f}, "panel_level_failed", {888, 520});
  failed.failtextmain = &ui::shadowedText(scene, "failtextmain", &root, {0.5f, 0.65f, 4.0f}, "TRY AGAIN", w / 15,
                                          {1.0f, 0.45f, 0.35f, 1.0f});
  failed.failtext = &ui::shadowedText(scene, "failtext", &root, {0.5f, 0.5f, 4.0f},
                                      "Every driver has a bad day. Give it another go!", w / 50, ui::kSoft);
  failed.retryBtn = &ui::image(scene, "retryBtn", &root, {0.5f, 0.375f, 5.0f}, "btn_retry_wide", {248, 84});
  // Unlike the two buttons below, this one already stands in its final place and is hidden by its
  // alpha alone.
  failed.retryBtn->color.a = 0.0f;
  // The resting places of the two small buttons are stored in the component and have to be set
  // before the buttons are made: those take their x from here and start at y -0.3, below the
  // screen, so the way in is straight up.
  failed.homePos = {0.42f, 0.265f, 5.0f};
  failed.mgPos = {0.58f, 0.265f, 5.0f};
  failed.homeBtn = &ui::image(scene, "homeBtn", &root, {failed.homePos.x, -0.3f, 5.0f}, "btn_home", {84, 84});
  failed.mgBtn = &ui::image(scene, "mgBtn", &root, {failed.mgPos.x, -0.3f, 5.0f}, "btn_more_games", {84, 84});
  addMiniVideo(scene, "LFMiniVideo", {0.1f, 0.11f, 8.0f}, 200.0f, game::ads::PageType::LFPage);
  addMoreGamesTile(scene, "LFGameTile", {0.9f, 0.11f, 8.0f}, 180.0f, game::ads::Internaladvertisement::Game::Game3);
}

}  // namespace content
