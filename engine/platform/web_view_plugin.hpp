#pragma once
// Our stand-in for the makers' web-view plug-in: short toasts over the game, an in-game
// page for the more-games and exit links, sharing a link. The game calls it by static
// method name, as it would the Android class, and it answers by operation name through
// the receiver that "SetToastObj" registers. A call it cannot serve throws
// PluginCallError; callers catch it at their boundary.
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/core.hpp"

namespace engine {

class ScreenImage;
class ScreenText;

using PluginArg = std::variant<std::string, int>;

class PluginCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WebViewPlugin : public Component {
 public:
  // Callbacks by operation name ("OnWebViewHidden", "ExitApp", "OpenLink" with a package
  // id, "BackPressedAction", "ShowMoreGames"); the argument is empty for most.
  using Receiver = std::function<void(std::string_view operation, std::string_view argument)>;
  // True when the address was handed on; the platform's link opener.
  using LinkOpener = std::function<bool(const std::string& url)>;
  // True when the text is on the system clipboard.
  using Clipboard = std::function<bool(const std::string& text)>;
  // Whether the back key, with no page showing, opens the exit page (the game decides:
  // not in a level, only with a network and an exit link).
  using BackOpensExit = std::function<bool()>;

  static constexpr float kToastSeconds = 2.5f;  // fully shown, then a fade of kToastFade
  static constexpr float kToastFade = 0.5f;
  static constexpr float kPageDepth = 1500.0f;
  static constexpr float kToastDepth = 2000.0f;

  // The plug-in of this run, created on its own persistent object on first use.
  static WebViewPlugin& ensure(Engine& engine);
  static WebViewPlugin* instance();
  // The clipboard that plug-ins made from now on use (the desktop's comes from SDL).
  static void setPlatformClipboard(Clipboard clipboard);
  // The Android static-method call. Throws PluginCallError for an unknown method, wrong
  // arguments, a missing plug-in or a share that could not be done.
  static void callStatic(std::string_view method, std::span<const PluginArg> args = {});

  LinkOpener linkOpener;
  Clipboard clipboard;
  BackOpensExit backOpensExit;
  // The link "shareIt" puts on the clipboard (the game's share link).
  std::function<std::string()> shareLink;

  void awake() override;
  void onDestroy() override;
  void update() override;

  void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
  bool isPageShowing() const { return page_ != Page::None; }
  bool isExitPageShowing() const { return page_ == Page::Exit; }
  // A page was closed in this frame (the back key that closed it is spent).
  bool pageClosedThisFrame() const;
  const std::string& pageLink() const { return pageLink_; }
  bool isToastShowing() const;
  const std::string& toastText() const;

 private:
  enum class Page { None, MoreGames, Exit };

  void showToast(std::string text);
  void showPage(Page page, std::string link, std::string packageId);
  void hidePage();
  void send(std::string_view operation, std::string_view argument = {});
  void buildToast();
  void buildPage();
  bool openLink(const std::string& url);

  Receiver receiver_;
  Page page_ = Page::None;
  std::string pageLink_;
  std::string packageId_;
  long closedFrame_ = -1;
  int floorId_ = 0;
  double toastShownAt_ = -1.0;

  GameObject* toast_ = nullptr;
  ScreenImage* toastBack_ = nullptr;
  ScreenText* toastLabel_ = nullptr;
  GameObject* pageRoot_ = nullptr;
  ScreenText* pageTitle_ = nullptr;
  ScreenText* pageLinkText_ = nullptr;
  ScreenImage* pagePanel_ = nullptr;
  ScreenText* buttonTexts_[2] = {nullptr, nullptr};
  ScreenImage* openButton_ = nullptr;
  ScreenImage* exitButton_ = nullptr;
  ScreenImage* closeButton_ = nullptr;
};

}  // namespace engine
