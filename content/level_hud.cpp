/*
 * Builds the screen furniture of a level: the HUD with its buttons, speed panel, junction control,
 * pause panel and pop-ups, then the objective page and the XP label. Pieces are made through
 * picture() and words(), placed by fractions of the page and sized in pixels of a 1280 by 800
 * design, and handed as pointers to the driving scripts that work them. Small components then keep
 * looks in step late in the frame: a text follows its image, the light button its stored setting,
 * a row of texts its centre. The objective page takes the HUD's object, so the HUD must exist
 * first.
 */
#include "content/level_hud.hpp"

#include <algorithm>

#include "content/drive_hud.hpp"
#include "engine/store/store_module.hpp"
#include "game/shell/shell.hpp"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::ScreenImage;
using engine::ScreenText;
using engine::TextAnchor;

constexpr float kPageW = 1280.0f;
constexpr float kPageH = 800.0f;
// Turn design pixels into page fractions: w(320) is 0.25 and h(400) is 0.5. Widths and heights
// need their own function because the page is not square.
constexpr float w(float px) { return px / kPageW; }
constexpr float h(float px) { return px / kPageH; }

const Color kCream{0.98f, 0.95f, 0.86f, 1.0f};
const Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
const Color kSky{0.62f, 0.78f, 1.0f, 1.0f};

// The position holds the lower left corner as page fractions, with y growing upwards, and the
// depth as z, where a larger value lies in front. The size is in design pixels.
ScreenImage& picture(engine::Scene& scene, GameObject& parent, const std::string& name, const char* texture,
                     glm::vec3 anchorAndDepth, glm::vec2 designSize, Color tint = {}) {
  GameObject& o = scene.createObject(name, &parent.transform());
  o.transform().localPosition = anchorAndDepth;
  auto& image = o.addComponent<ScreenImage>();
  image.texture = engine::Texture::named(texture);
  image.color = tint;
  // Sized here too, so that a page drawn before its component starts is already right.
  game::shell::GuiTextureSizer(image, designSize.x, designSize.y);
  return image;
}

// Centred on the page.
glm::vec3 centred(glm::vec2 designSize, float depth, float dy = 0.0f) {
  // Gives the lower left corner that puts the picture in the middle. For 888 by 480 that is 0.5 -
  // 0.347 = 0.153 across and 0.5 - 0.3 = 0.2 up. dy is a page fraction, and a negative one moves
  // the picture down.
  return {0.5f - w(designSize.x) * 0.5f, 0.5f - h(designSize.y) * 0.5f + dy, depth};
}

// The font size is the screen width over the divisor, so a larger divisor means smaller letters:
// at 1280 pixels, 40 gives 32 and 30 gives 42. It is worked out once, when the text is made.
ScreenText& words(engine::Scene& scene, GameObject& parent, const std::string& name, glm::vec3 anchorAndDepth,
                  std::string text, int fontDivisor, TextAnchor alignment, Color color = kCream) {
  GameObject& o = scene.createObject(name, &parent.transform());
  o.transform().localPosition = anchorAndDepth;
  auto& t = o.addComponent<ScreenText>();
  t.text = std::move(text);
  // Never below the HUD's smallest size, so that the small labels still read on a phone.
  t.fontSize = std::max(kMinHudFontSize, scene.engine().screenWidth() / fontDivisor);
  t.alignment = alignment;
  t.color = color;
  return t;
}

// Centres a row of texts on a point: the objective line is the destination (right-aligned
// on its spot) followed by the objective, and its length changes with the destination.
class CentreRow : public engine::Component {
 public:
  // The first entry must be the right-aligned text and the rest must follow on from its spot,
  // since the row's start is worked out from the first entry alone.
  std::vector<ScreenText*> texts;
  float centre = 0.5f;
  // Runs late in each frame because the widths change with the words. An example at 1280 pixels:
  // widths 200 and 300, spot at 601.6. The row starts at 401.6 but should start at 640 - 250 =
  // 390, so each text moves by -11.6.
  void lateUpdate() override {
    float width = 0.0f;
    for (ScreenText* t : texts)
      if (t) width += t->extent().width;
    if (texts.empty() || !texts.front()) return;
    // The first text ends where the row's first part ends, so the row starts there.
    const float screen = static_cast<float>(engine().screenWidth());
    const float firstWidth = texts.front()->extent().width;
    const float spot = texts.front()->anchor().x * screen;
    const float shift = (centre * screen - width * 0.5f) - (spot - firstWidth);
    for (ScreenText* t : texts)
      if (t) t->pixelOffset.x = shift;
  }
};

}  // namespace

// Copies whether the image is drawn to the text and image on this component's own object. If the
// own image is the watched one it is left alone, as it would otherwise switch itself off and have
// nothing to switch it on again.
void ShowWithImage::lateUpdate() {
  if (!image) return;
  if (auto* text = gameObject().getComponent<ScreenText>()) text->setEnabled(image->isDrawn());
  if (auto* own = gameObject().getComponent<ScreenImage>(); own && own != image) own->setEnabled(image->isDrawn());
}

// The setting is read anew each frame, so the button needs no word when the light is switched
// elsewhere. Any value but 1 shows the off picture, and a texture is looked up only when the
// present one is missing or has another name.
void LightButtonLook::lateUpdate() {
  if (!button) return;
  const bool on = engine::prefs().getInt(game::keys::LightOn) == 1;
  const char* want = on ? "ui/btn_light_on" : "ui/btn_light_off";
  if (!button->texture || button->texture->name != want) button->texture = engine::Texture::named(want);
}

LevelHud buildLevelHud(engine::Scene& scene) {
  namespace driving = game::driving;
  LevelHud hud;
  GameObject& root = scene.createObject("HUD");
  hud.root = &root;
  // The drive HUD comes first because the manager's stop button below is taken from its lever. It
  // is then hung under the common root.
  hud.drive = buildDriveHud(scene);
  hud.drive.root->transform().setParent(&root.transform());

  // Created without a parent, so the manager is not part of the tree under HUD.
  GameObject& managerObject = scene.createObject("GameManager");
  auto& m = managerObject.addComponent<driving::GameManagerScript>();
  hud.manager = &m;

  const glm::vec2 button(88.0f, 88.0f);
  m.PauseBtn = &picture(scene, root, "PauseBtn", "ui/btn_pause", {0.015f, 0.87f, 0.0f}, button);
  m.CamBtn = &picture(scene, root, "CamBtn", "ui/btn_camera", {0.84f, 0.87f, 22.0f}, button);
  m.LightsBtn = &picture(scene, root, "LightsBtn", "ui/btn_light_off", {0.915f, 0.87f, 0.0f}, button);
  root.addComponent<LightButtonLook>().button = m.LightsBtn;
  // Horn and bell sit by the right thumb, left of the lever and above the brake.
  m.HornBtn = &picture(scene, root, "HornBtn", "ui/btn_horn", {0.722f, 0.25f, 0.0f}, button);
  // A button is 88 of 800 pixels high, or 0.11, so the horn ends at 0.36 and the bell at 0.385
  // leaves a small gap.
  m.BellBtn = &picture(scene, root, "BellBtn", "ui/btn_bell", {0.722f, 0.385f, 0.0f}, button);
  // The brake is not drawn a second time: the manager shares the lever's own button, or gets null
  // when there is no lever.
  m.StopBtn = hud.drive.lever ? hud.drive.lever->BrakeBtn : nullptr;

  // The speed-limit panel: limit, speed, XP and time cells, each number right of its icon.
  const glm::vec2 panel(509.0f, 92.0f);
  const float panelX = 0.5f - w(panel.x) * 0.5f, panelY = 0.87f;
  m.SpeedLimitHud = &picture(scene, root, "SpeedLimitHud", "ui/speed_hud", {panelX, panelY, 29.0f}, panel);
  // Cell widths as drawn into the panel's picture (tools/art/ui.py, SPEED_HUD_CELLS): each
  // number is centred in its cell right of the 46 px icon.
  constexpr float kCells[] = {110.0f, 113.0f, 132.0f, 142.0f};
  // Gives the middle of cell i, at half the panel's height and in front of it. The first cell
  // starts 6 px in, so its number sits at 6 + 46 + (110 - 46) / 2 = 84 px; the second starts at
  // 116 px and has its number at 195.5 px.
  auto cell = [&](int i) {
    float start = 6.0f;
    for (int c = 0; c < i; ++c) start += kCells[c];
    return glm::vec3(panelX + w(start + 46.0f + (kCells[i] - 46.0f) * 0.5f), panelY + h(46.0f), 31.0f);
  };
  m.SpeedLimit = &words(scene, root, "SpeedLimit", cell(0), "100", 42, TextAnchor::MiddleCenter);
  m.CurrentSpeed = &words(scene, root, "CurrentSpeed", cell(1), "0", 40, TextAnchor::MiddleCenter, kGold);
  m.CurrentXp = &words(scene, root, "CurrentXp", cell(2), "0", 40, TextAnchor::MiddleCenter);
  m.TimeLimit = &words(scene, root, "TimeLimit", cell(3), "00:00", 40, TextAnchor::MiddleCenter);
  m.OverSpeedTex = &picture(scene, root, "OverSpeedTex", "ui/overspeed", {0.5f - w(233.0f) * 0.5f, 0.64f, 30.0f},
                            {233.0f, 166.0f});

  // The junction control: the knob on its strip at the top left, the two buttons at the
  // bottom middle on their panel.
  const glm::vec2 strip(300.0f, 66.0f);
  picture(scene, root, "Controller1", "ui/junction_bg", {0.02f, 0.72f, 0.0f}, strip);
  // Lies on the same spot as the first strip with an alpha of zero, so it cannot be seen with this
  // tint.
  picture(scene, root, "Controller2", "ui/junction_bg", {0.02f, 0.72f, 0.5f}, strip, {1.0f, 1.0f, 1.0f, 0.0f});
  // Starts in the middle of the strip: (300 - 49) / 2 = 125.5 px across and (66 - 49) / 2 = 8.5 px
  // up. Its depth of 1 puts it in front of both strips.
  ScreenImage& knob = picture(scene, root, "Controller", "ui/junction_knob",
                              {0.02f + w(strip.x) * 0.5f - w(49.0f) * 0.5f, 0.72f + h(strip.y) * 0.5f - h(49.0f) * 0.5f, 1.0f},
                              {49.0f, 49.0f});
  ScreenText& junctionLabel = words(scene, root, "JunctionLabel", {0.02f + w(strip.x) * 0.5f, 0.72f - 0.005f, 1.0f},
                                    "JUNCTION", 90, TextAnchor::UpperCenter, kSky);
  addTextShadow(scene, junctionLabel.gameObject());
  const glm::vec2 lrPanel(350.0f, 100.0f);
  m.LeftRightBg = &picture(scene, root, "LeftRightBg", "ui/leftright_bg", {0.5f - w(lrPanel.x) * 0.5f, 0.015f, 0.0f}, lrPanel);
  m.LeftRightController = &knob;
  auto& junction = root.addComponent<driving::TrainLeftRightCntrl>();
  // The two buttons mirror each other, 20 px in from the panel's ends. The 6 px below them centre
  // an 88 px button in the 100 px panel.
  junction.LeftBtn = &picture(scene, root, "LeftBtn", "ui/btn_left", {0.5f - w(lrPanel.x) * 0.5f + w(20.0f), 0.015f + h(6.0f), 1.0f}, button);
  junction.RightBtn = &picture(scene, root, "RightBtn", "ui/btn_right",
                               {0.5f + w(lrPanel.x) * 0.5f - w(20.0f + 88.0f), 0.015f + h(6.0f), 1.0f}, button);
  hud.junction = &junction;

  // The pause panel, in front of everything.
  m.PauseBlack = &picture(scene, root, "PauseBlack", "ui/black", {0.0f, 0.0f, 40.0f}, {1280.0f, 800.0f}, {1, 1, 1, 0.55f});
  m.PauseBg = &picture(scene, root, "PauseBg", "ui/panel_pause", centred({888.0f, 480.0f}, 41.0f), {888.0f, 480.0f});
  const glm::vec2 wide(248.0f, 84.0f);
  m.Resume = &picture(scene, root, "Resume", "ui/btn_resume_wide", {0.5f - w(wide.x) * 0.5f, 0.5f, 42.0f}, wide);
  m.Retry = &picture(scene, root, "Retry", "ui/btn_retry_wide", {0.5f - w(wide.x) * 0.5f, 0.37f, 42.0f}, wide);
  m.Home = &picture(scene, root, "Home", "ui/btn_home", {0.5f - w(84.0f) * 0.5f, 0.235f, 42.0f}, {84.0f, 84.0f});

  // Tutorial pop-ups, over the dimming image.
  m.AlphaImg = &picture(scene, root, "AlphaImg", "ui/dim", {0.0f, 0.0f, 26.0f}, {1280.0f, 800.0f}, {1, 1, 1, 0.6f});
  // One row for each pop-up. field points at the manager's own pointer, which the loop below fills
  // in, so a new pop-up needs a member there and a row here.
  struct PopUp {
    ScreenImage** field;
    const char* name;
    const char* texture;
    glm::vec2 size;
  };
  const PopUp popUps[] = {
      {&m.SliderPopUp, "SliderPopUp", "ui/tut_slider", {741.0f, 344.0f}},
      {&m.CameraPopup, "CameraPopup", "ui/tut_camera", {523.0f, 415.0f}},
      {&m.SpeedPopup, "SpeedPopup", "ui/tut_speed", {523.0f, 376.0f}},
      {&m.TimePopUp, "TimePopUp", "ui/tut_time", {523.0f, 376.0f}},
      {&m.StopPopUp, "StopPopUp", "ui/tut_stop", {601.0f, 420.0f}},
      {&m.HornPopUp, "HornPopUp", "ui/tut_horn", {787.0f, 376.0f}},
      {&m.RightTurn, "RightTurn", "ui/tut_right_turn", {616.0f, 440.0f}},
      {&m.LeftTurn, "LeftTurn", "ui/tut_left_turn", {760.0f, 424.0f}},
      {&m.SignalPopUp, "SignalPopUp", "ui/tut_signal", {836.0f, 436.0f}},
  };
  // All start switched off, and so does the dimmer after the loop; showing one means enabling both
  // its image and the dimmer.
  for (const PopUp& p : popUps) {
    // Pop-ups that point at a HUD element sit a little below the middle, clear of the top row.
    *p.field = &picture(scene, root, p.name, p.texture, centred(p.size, 30.0f, -0.04f), p.size);
    (*p.field)->setEnabled(false);
  }
  m.AlphaImg->setEnabled(false);

  // The notice after an intermediate stop, with its words.
  ScreenImage& notice = picture(scene, root, "MorePassengersTex", "ui/panel_body", {0.5f - w(523.0f) * 0.5f, 0.45f, 33.0f},
                                {523.0f, 251.0f});
  notice.setEnabled(false);
  ScreenText& noticeText = words(scene, root, "MorePassengersText", {0.5f, 0.45f + h(125.0f), 34.0f},
                                 "Passengers on board!\nDrive on to the next station.", 48, TextAnchor::MiddleCenter);
  // The words follow the picture, so whoever shows or hides the notice has to switch only the
  // image. Both start switched off.
  noticeText.gameObject().addComponent<ShowWithImage>().image = &notice;
  noticeText.setEnabled(false);
  hud.morePassengers = &notice;
  hud.hornBtn = m.HornBtn;
  hud.lightsBtn = m.LightsBtn;
  hud.camBtn = m.CamBtn;
  return hud;
}

// The page is an object beside the HUD, not below it. The script gets both, itself as ThisGameObj
// and the HUD as OtherObj.
game::driving::ObjectiveScript& buildObjectivePage(engine::Scene& scene, GameObject& hud, const ObjectivePageTexts& t) {
  GameObject& page = scene.createObject("ObjectivePage");
  auto& o = page.addComponent<game::driving::ObjectiveScript>();
  o.ThisGameObj = &page;
  o.OtherObj = &hud;
  o.level = t.level;
  o.BlackBg = &picture(scene, page, "BlackBg", "ui/black", {0.0f, 0.0f, 26.0f}, {1280.0f, 800.0f}, {1, 1, 1, 0.7f});
  o.ObjBg = &picture(scene, page, "ObjBg", "ui/panel_objective", {0.5f - w(794.0f) * 0.5f, 0.17f, 27.0f}, {794.0f, 479.0f});
  o.ContinueBtn = &picture(scene, page, "ContinueBtn", "ui/btn_continue", {0.5f - w(204.8f) * 0.5f, 0.2f, 28.0f}, {204.8f, 70.4f});
  // The component places these at their spots when it starts; these are only their looks.
  o.Levelno = &words(scene, page, "Levelno", {0.58f, 0.8f, 28.0f}, t.levelLabel, 35, TextAnchor::LowerRight, kGold);
  // This text and the next share one spot: the destination is aligned to end there and the
  // objective to begin there, so they read as one line whatever their lengths.
  o.Dest = &words(scene, page, "Dest", {0.47f, 0.56f, 28.0f}, "Destination", 30, TextAnchor::LowerRight, kGold);
  o.Objective = &words(scene, page, "Objective", {0.47f, 0.56f, 28.0f}, "", 50, TextAnchor::LowerLeft);
  o.Objective1 = &words(scene, page, "Objective1", {0.55f, 0.54f, 28.0f}, t.line, 50, TextAnchor::UpperCenter, kSky);
  o.TimeText = &words(scene, page, "TimeText", {0.34f, 0.36f, 28.0f}, t.time, 30, TextAnchor::MiddleCenter);
  o.Stations = &words(scene, page, "Stations", {0.5f, 0.36f, 28.0f}, t.stations, 30, TextAnchor::MiddleCenter);
  o.XpReq = &words(scene, page, "XpReq", {0.65f, 0.36f, 28.0f}, t.xp, 30, TextAnchor::MiddleCenter);
  // The order matters: the right-aligned destination must come first, because CentreRow measures
  // the row from it.
  auto& row = page.addComponent<CentreRow>();
  row.texts = {o.Dest, o.Objective};
  // A row of one text works the same way and centres the level label, although it is right-aligned
  // on 0.58.
  page.addComponent<CentreRow>().texts = {o.Levelno};
  // Each caption stands above its value and has the same x as TimeText, Stations or XpReq, so a
  // column has to be moved in both places.
  for (auto [x, caption] : {std::pair{0.34f, "TIME"}, std::pair{0.5f, "STATIONS"}, std::pair{0.65f, "XP TO BEAT"}})
    words(scene, page, std::string("Caption ") + caption, {x, 0.42f, 28.0f}, caption, 70, TextAnchor::LowerCenter, kSky);
  return o;
}

// The position is in page fractions and its z is ignored: the depth is fixed at 35, in front of
// the notice and behind the pause panel. The label has no parent, so it does not belong to the
// HUD's tree.
engine::GameObject* makeXpPop(engine::Scene& scene, glm::vec3 position) {
  GameObject& o = scene.createObject("XPPop");
  o.transform().localPosition = {position.x, position.y, 35.0f};
  auto& t = o.addComponent<ScreenText>();
  t.text = "+50 XP";
  t.fontSize = scene.engine().screenWidth() / 30;
  t.alignment = TextAnchor::MiddleCenter;
  t.color = kGold;
  return &o;
}

}  // namespace content
