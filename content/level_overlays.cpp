#include "content/level_overlays.hpp"

#include "content/level_hud.hpp"
#include "engine/audio/audio.hpp"
#include "game/shell/shell.hpp"

namespace content {
namespace {

namespace d = game::driving;
using engine::ScreenImage;

constexpr float kPageW = 1280.0f, kPageH = 800.0f;

// Authored at the 1280 x 800 reference, which the pages rescale from when they start.
ScreenImage& picture(engine::Scene& scene, engine::GameObject& parent, const char* name, const char* texture,
                     glm::vec2 bottomLeft, glm::vec2 size, float depth) {
  engine::GameObject& o = scene.createObject(name, &parent.transform());
  o.transform().localPosition = {bottomLeft.x / kPageW, bottomLeft.y / kPageH, depth};
  auto& image = o.addComponent<ScreenImage>();
  image.texture = engine::Texture::named(texture);
  image.pixelInset = {0.0f, 0.0f, size.x, size.y};
  return image;
}

}  // namespace

LevelOverlays buildLevelOverlays(engine::Scene& scene, engine::GameObject& hud, d::GameManagerScript* manager, int level,
                                 bool helpFirstPlay) {
  LevelOverlays out;
  // On the pause panel, right of Home; drawn only while the panel is open.
  out.controlsBtn = &picture(scene, hud, "ControlsBtn", "ui/btn_controls_wide", {796.0f, 188.0f}, {248.0f, 84.0f}, 42.0f);
  game::shell::GuiTextureSizer(*out.controlsBtn, 248.0f, 84.0f);
  out.controlsBtn->setEnabled(false);

  // The controls page, in front of the pause panel and the level dimmed as under it.
  engine::GameObject& page = scene.createObject("Pausepage");
  auto& pause = page.addComponent<d::Pausepage>();
  picture(scene, page, "ControlsDim", "ui/black", {0.0f, 0.0f}, {kPageW, kPageH}, 49.0f).color.a = 0.55f;
  picture(scene, page, "ControlsBg", "ui/panel_controls", {196.0f, 160.0f}, {888.0f, 480.0f}, 50.0f);
  // One row of buttons of one height along the foot of the panel.
  const glm::vec2 wide(240.0f, 81.3f);
  pause.resume = &picture(scene, page, "resume", "ui/btn_resume_wide", {220.0f, 182.0f}, wide, 51.0f);
  pause.retry = &picture(scene, page, "retry", "ui/btn_retry_wide", {472.0f, 182.0f}, wide, 51.0f);
  out.helpBtn = &picture(scene, page, "HelpBtn", "ui/btn_help_wide", {724.0f, 182.0f}, wide, 51.0f);
  pause.home = &picture(scene, page, "home", "ui/btn_home", {976.0f, 180.0f}, {84.0f, 84.0f}, 51.0f);
  out.pausePage = &pause;

  // The help pages, in front of everything.
  engine::GameObject& helpObject = scene.createObject("HelpImage");
  auto& help = helpObject.addComponent<d::HelpImage>();
  for (const char* name : {"ui/help_1", "ui/help_2", "ui/help_3"}) help.helptex.push_back(engine::Texture::named(name));
  help.help = &picture(scene, helpObject, "help", "ui/help_1", {140.0f, 80.0f}, {1000.0f, 640.0f}, 60.0f);
  help.help->texture = nullptr;  // empty and hidden until shown
  help.help->setEnabled(false);
  // The level dimmed behind the pages while they show.
  ScreenImage& dim = picture(scene, helpObject, "HelpDim", "ui/black", {0.0f, 0.0f}, {kPageW, kPageH}, 59.0f);
  dim.color.a = 0.5f;
  dim.setEnabled(false);
  dim.gameObject().addComponent<ShowWithImage>().image = help.help;
  out.help = &help;
  if (helpFirstPlay) helpObject.addComponent<d::HelpOnFirstPlay>().level = level;

  auto& extras = scene.createObject("PauseExtras").addComponent<PauseExtras>();
  extras.manager = manager;
  extras.controlsBtn = out.controlsBtn;
  extras.helpBtn = out.helpBtn;
  extras.page = &pause;
  extras.help = &help;
  return out;
}

void PauseExtras::update() {
  const bool paused = manager && manager->paused();
  const bool pageShown = page && page->gameObject().activeSelf();
  if (pageOpen_) {
    if (paused) {
      // The back key brought the pause panel back: it takes over from the page.
      if (page) page->gameObject().setActive(false);
      pageOpen_ = false;
    } else if (!pageShown && !engine().scenes().loadPending()) {
      // The page's resume: back to the pause panel it was opened from.
      if (manager) manager->showPausePanel(true);
      pageOpen_ = false;
    } else if (pageShown && helpBtn && game::shell::pressedOn(*helpBtn)) {
      // The help pages run the game again when they close, so the pause ends here.
      page->gameObject().setActive(false);
      pageOpen_ = false;
      if (engine::Audio* audio = engine::audioOrNull()) audio->setListenerVolume(1.0f);
      if (help) help->Show();
    }
    return;
  }
  if (controlsBtn) controlsBtn->setEnabled(paused);
  if (paused && controlsBtn && game::shell::pressedOn(*controlsBtn) && page) {
    // The page takes the panel's place (their buttons would overlap); the game stays paused.
    manager->showPausePanel(false);
    engine().time().setTimeScale(0.0f);
    controlsBtn->setEnabled(false);
    page->Show();
    pageOpen_ = true;
  }
}

}  // namespace content
