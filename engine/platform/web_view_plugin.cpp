/*
 * Draws a toast and a simple page in place of a web view and answers the plug-in calls that ask
 * for them. callStatic checks the method and its arguments, then acts on the one instance held in
 * g_plugin; awake builds the hidden toast and page, which later calls fill in and activate. update
 * runs the toast's fade and turns back presses and button clicks into opened links, a closed page
 * or messages to receiver_. While a page is up an input floor may be held in ScreenGui, and
 * hidePage or onDestroy must give it back.
 */
#include "engine/platform/web_view_plugin.hpp"

#include <algorithm>

#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"

namespace engine {
namespace {

WebViewPlugin* g_plugin = nullptr;

constexpr float kPageW = 1280.0f;
constexpr float kPageH = 800.0f;

// Until the game hands over the platform's opener: only record the address.
bool recordOnlyOpener(const std::string& url) {
  log::info("web view: open link ", log::printable(url), " (no opener installed)");
  return false;
}

WebViewPlugin::Clipboard& platformClipboard() {
  static WebViewPlugin::Clipboard clipboard = [](const std::string&) {
    log::warn("web view: this platform has no clipboard");
    return false;
  };
  return clipboard;
}

// Returns a reference into args, so it is good for as long as the caller's arguments live. The
// message counts from one: index 0 is "argument 1".
const std::string& textArg(std::string_view method, std::span<const PluginArg> args, std::size_t i) {
  if (i >= args.size() || !std::holds_alternative<std::string>(args[i]))
    throw PluginCallError(std::string(method) + ": argument " + std::to_string(i + 1) + " must be a text");
  return std::get<std::string>(args[i]);
}

void expectCount(std::string_view method, std::span<const PluginArg> args, std::size_t n) {
  if (args.size() != n)
    throw PluginCallError(std::string(method) + ": takes " + std::to_string(n) + " arguments, got " +
                          std::to_string(args.size()));
}

GameObject& child(GameObject& parent, const char* name, glm::vec3 at) {
  GameObject& o = parent.scene().createObject(name, &parent.transform());
  o.transform().localPosition = at;
  return o;
}

ScreenImage& picture(GameObject& parent, const char* name, glm::vec3 at, const char* texture, Color color = {}) {
  auto& img = child(parent, name, at).addComponent<ScreenImage>();
  img.texture = Texture::named(texture);
  img.color = color;
  return img;
}

ScreenText& words(GameObject& parent, const char* name, glm::vec3 at, Color color = {}) {
  auto& t = child(parent, name, at).addComponent<ScreenText>();
  t.color = color;
  t.alignment = TextAnchor::MiddleCenter;
  return t;
}

// Centred on its anchor, sized from the 1280 x 800 design page.
void size(ScreenImage& img, float w, float h, int sw, int sh) {
  // On a 1920x1200 screen a 248x84 button becomes 372x126, with the inset starting at (-186, -63).
  // Width and height scale separately, so shapes stretch on other aspect ratios.
  const float pw = w * static_cast<float>(sw) / kPageW;
  const float ph = h * static_cast<float>(sh) / kPageH;
  img.pixelInset = {-pw * 0.5f, -ph * 0.5f, pw, ph};
}

bool pressed(const ScreenImage* img) {
  if (!img || !img->isDrawn()) return false;
  const Input& in = input();
  return in.pointerPressed() && img->hit(in.pointerPosition());
}

}  // namespace

// awake sets g_plugin, which is how a second call finds the same component instead of building
// another.
WebViewPlugin& WebViewPlugin::ensure(Engine& engine) {
  if (g_plugin) return *g_plugin;
  GameObject& o = engine.persistentScene().createObject("WebViewPlugin");
  return o.addComponent<WebViewPlugin>();
}

WebViewPlugin* WebViewPlugin::instance() { return g_plugin; }

// awake copies the platform clipboard, so this has to run before ensure() creates the plug-in. An
// empty function is ignored and the current one stays.
void WebViewPlugin::setPlatformClipboard(Clipboard clipboard) {
  if (clipboard) platformClipboard() = std::move(clipboard);
}

void WebViewPlugin::awake() {
  g_plugin = this;
  linkOpener = recordOnlyOpener;
  clipboard = platformClipboard();
  buildToast();
  buildPage();
}

// A floor left behind would outlast the page it was pushed for. g_plugin is cleared just when it
// still points here, so a newer instance stays registered.
void WebViewPlugin::onDestroy() {
  if (floorId_) {
    if (auto* gui = engine().service<ScreenGui>()) gui->popInputFloor(floorId_);
    floorId_ = 0;
  }
  if (g_plugin == this) g_plugin = nullptr;
}

// Reports failure by throwing PluginCallError: no instance, an unknown method, a wrong count or
// type of argument, or an action that did not succeed.
void WebViewPlugin::callStatic(std::string_view method, std::span<const PluginArg> args) {
  WebViewPlugin* p = g_plugin;
  if (!p) throw PluginCallError(std::string(method) + ": the web-view plug-in is not there");
  if (method == "SetToastObj") {
    expectCount(method, args, 0);
  } else if (method == "ShowToastMessage") {
    expectCount(method, args, 1);
    p->showToast(textArg(method, args, 0));
  } else if (method == "showMoreGamesView" || method == "showExitView") {
    expectCount(method, args, 2);
    p->showPage(method == "showExitView" ? Page::Exit : Page::MoreGames, textArg(method, args, 0),
                textArg(method, args, 1));
  } else if (method == "hideWebView") {
    expectCount(method, args, 0);
    p->hidePage();
  } else if (method == "FBShare") {
    expectCount(method, args, 1);
    // Sharing is opening the social network's share page for the link; it counts only if
    // the address reached the browser.
    const std::string& url = textArg(method, args, 0);
    if (url.empty()) throw PluginCallError("FBShare: no link to share");
    if (!p->openLink(url)) throw PluginCallError("FBShare: the share link could not be opened");
  } else if (method == "shareIt") {
    expectCount(method, args, 1);
    if (!std::holds_alternative<int>(args[0])) throw PluginCallError("shareIt: argument 1 must be a number");
    // Without a shareLink function the link is empty and the call fails below. The toast comes
    // after the copy, so it is not shown when copying failed.
    const std::string link = p->shareLink ? p->shareLink() : std::string();
    if (link.empty()) throw PluginCallError("shareIt: no link to share");
    if (!p->clipboard || !p->clipboard(link)) throw PluginCallError("shareIt: the clipboard is not available");
    p->showToast("Link copied: " + link);
  } else {
    throw PluginCallError("no plug-in method \"" + std::string(method) + "\"");
  }
}

// recordOnlyOpener, set in awake, returns false, so FBShare throws until another opener takes its
// place.
bool WebViewPlugin::openLink(const std::string& url) {
  const bool ok = linkOpener && linkOpener(url);
  log::info("web view: link ", log::printable(url), ok ? " opened" : " not opened");
  return ok;
}

void WebViewPlugin::send(std::string_view operation, std::string_view argument) {
  log::info("web view: callback ", operation, argument.empty() ? "" : " ", argument);
  if (receiver_) receiver_(operation, argument);
}

bool WebViewPlugin::pageClosedThisFrame() const { return closedFrame_ == engine().time().frameCount(); }

bool WebViewPlugin::isToastShowing() const { return toast_ && toast_->activeSelf(); }

const std::string& WebViewPlugin::toastText() const { return toastLabel_->text; }

void WebViewPlugin::buildToast() {
  GameObject& root = gameObject();
  toast_ = &child(root, "Toast", {0.5f, 0.14f, kToastDepth});
  toastBack_ = &picture(*toast_, "ToastBack", {0.0f, 0.0f, 0.0f}, "ui/white", {0.08f, 0.09f, 0.11f, 0.85f});
  toastLabel_ = &words(*toast_, "ToastText", {0.0f, 0.0f, 0.5f});
  toast_->setActive(false);
}

// Local z rises from the shade (0) through the panel (1), texts and buttons (2) to the close
// button (3). The button labels are children of their buttons, so they move and hide with them.
void WebViewPlugin::buildPage() {
  GameObject& root = gameObject();
  pageRoot_ = &child(root, "WebViewPage", {0.0f, 0.0f, kPageDepth});
  auto& shade = picture(*pageRoot_, "WebViewShade", {0.5f, 0.5f, 0.0f}, "ui/black", {1.0f, 1.0f, 1.0f, 0.75f});
  shade.scale = {1.0f, 1.0f};
  pagePanel_ = &picture(*pageRoot_, "WebViewPanel", {0.5f, 0.5f, 1.0f}, "ui/panel_plain");
  pageTitle_ = &words(*pageRoot_, "WebViewTitle", {0.5f, 0.705f, 2.0f});
  pageLinkText_ = &words(*pageRoot_, "WebViewLink", {0.5f, 0.53f, 2.0f}, {0.86f, 0.9f, 0.96f, 1.0f});
  openButton_ = &picture(*pageRoot_, "WebViewOpenLink", {0.4f, 0.36f, 2.0f}, "ui/btn_wide_green");
  buttonTexts_[0] = &words(openButton_->gameObject(), "WebViewOpenLinkText", {0.0f, 0.004f, 0.5f});
  buttonTexts_[0]->text = "Open in browser";
  exitButton_ = &picture(*pageRoot_, "WebViewExit", {0.6f, 0.36f, 2.0f}, "ui/btn_wide_orange");
  buttonTexts_[1] = &words(exitButton_->gameObject(), "WebViewExitText", {0.0f, 0.004f, 0.5f});
  buttonTexts_[1]->text = "Exit game";
  closeButton_ = &picture(*pageRoot_, "WebViewClose", {0.735f, 0.715f, 3.0f}, "ui/btn_close");
  pageRoot_->setActive(false);
}

void WebViewPlugin::showToast(std::string text) {
  const int sw = engine().screenWidth();
  toastLabel_->text = std::move(text);
  // At a width of 1280 the font size is 1280 / 55 = 23; 12 is the least for narrow screens. The
  // backing is the text plus margins, its width capped at nine tenths of the screen.
  toastLabel_->fontSize = std::max(12, sw / 55);
  const TextExtent extent = measureText(toastLabel_->text, toastLabel_->fontSize);
  const float w = std::min(extent.width + 48.0f, static_cast<float>(sw) * 0.9f);
  const float h = extent.height + 28.0f;
  toastBack_->pixelInset = {-w * 0.5f, -h * 0.5f, w, h};
  // An earlier toast may have faded these, so both go back to the values update() fades from.
  toastBack_->color.a = 0.85f;
  toastLabel_->color.a = 1.0f;
  toast_->setActive(true);
  toastShownAt_ = engine().time().unscaledTime();
  log::info("web view: toast \"", log::printable(toastLabel_->text), "\"");
}

void WebViewPlugin::showPage(Page page, std::string link, std::string packageId) {
  const int sw = engine().screenWidth(), sh = engine().screenHeight();
  page_ = page;
  pageLink_ = std::move(link);
  packageId_ = std::move(packageId);
  const int big = std::max(14, sw / 36), small = std::max(11, sw / 70);
  pageTitle_->text = page == Page::Exit ? "Leaving already?" : "More games from us";
  pageTitle_->fontSize = big;
  pageLinkText_->text = pageLink_.empty() ? "(no page to show)" : pageLink_;
  pageLinkText_->fontSize = small;
  for (ScreenImage* b : {openButton_, exitButton_}) size(*b, 248.0f, 84.0f, sw, sh);
  size(*closeButton_, 88.0f, 88.0f, sw, sh);
  size(*pagePanel_, 640.0f, 400.0f, sw, sh);
  for (ScreenText* label : buttonTexts_) label->fontSize = std::max(11, sw / 64);
  // The exit page offers leaving beside the link; the more-games page only the link.
  openButton_->gameObject().transform().localPosition.x = page == Page::Exit ? 0.4f : 0.5f;
  exitButton_->gameObject().setActive(page == Page::Exit);
  // With an empty link the button is hidden, so update() has no press that would open an empty
  // address.
  openButton_->gameObject().setActive(!pageLink_.empty());
  pageRoot_->setActive(true);
  // An id of 0 stands for no floor held. Showing one page over another keeps the first floor, so a
  // single pop is enough.
  if (!floorId_)
    if (auto* gui = engine().service<ScreenGui>()) floorId_ = gui->pushInputFloor(kPageDepth);
  log::info("web view: ", page == Page::Exit ? "exit" : "more-games", " page for ", log::printable(packageId_), " shows ",
            log::printable(pageLink_));
}

void WebViewPlugin::hidePage() {
  // A second call does nothing, so OnWebViewHidden goes out once per closing.
  if (page_ == Page::None) return;
  page_ = Page::None;
  pageRoot_->setActive(false);
  // Lets update() ignore a back press in the frame that closed the page; otherwise the same press
  // could go on to ask for the exit page.
  closedFrame_ = engine().time().frameCount();
  if (floorId_) {
    if (auto* gui = engine().service<ScreenGui>()) gui->popInputFloor(floorId_);
    floorId_ = 0;
  }
  // Sent last, with the page closed and the floor released, so the receiver may show another page
  // from inside the callback.
  send("OnWebViewHidden");
}

void WebViewPlugin::update() {
  if (toast_->activeSelf()) {
    const double age = engine().time().unscaledTime() - toastShownAt_;
    if (age >= kToastSeconds + kToastFade) {
      toast_->setActive(false);
    } else if (age > kToastSeconds) {
      // Halfway through the fade left is 0.5, giving the backing an alpha of 0.425 and the text
      // 0.5.
      const float left = 1.0f - static_cast<float>((age - kToastSeconds) / kToastFade);
      toastBack_->color.a = 0.85f * left;
      toastLabel_->color.a = left;
    }
  }
  const Input& in = input();
  // One action per frame, back first. BackPressedAction by itself leaves the page open; closing it
  // is up to the receiver, through hideWebView.
  if (page_ != Page::None) {
    if (in.backPressed()) {
      send("BackPressedAction");
    } else if (pressed(closeButton_)) {
      hidePage();
    } else if (pressed(openButton_)) {
      openLink(pageLink_);
    } else if (pressed(exitButton_)) {
      send("ExitApp");
    }
  } else if (in.backPressed() && closedFrame_ != engine().time().frameCount() && backOpensExit && backOpensExit()) {
    send("BackPressedAction");
  }
}

}  // namespace engine
