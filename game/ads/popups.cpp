/*
 * Runs the rate, share, social and exit pop-ups, ties the web view to the game, and builds the
 * canvas that holds them. buildPopupCanvas creates the objects and fills in the handlers'
 * pointers; after that the pop-up handlers poll for presses in update and pass the outcome to
 * AdManager, the preferences or the web-view plugin. Showing and hiding is done by activating
 * objects, so a handler resets its page when it opens. The exit pop-up and the web view share the
 * back key through two conditions that must agree.
 */
#include "game/ads/popups.hpp"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/system_bridge.hpp"
#include "engine/platform/web_view_plugin.hpp"
#include "engine/store/store_module.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/ad_page.hpp"
#include "game/ads/links.hpp"
#include "game/ads/page_layout.hpp"
#include "game/ads/remote_config.hpp"
#include "game/ads/reward_popups.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {

ExitPopHandler* ExitPopHandler::instance = nullptr;
WebViewController* WebViewController::instance = nullptr;

namespace {

using engine::Color;
using engine::GameObject;
using engine::ScreenImage;
using engine::ScreenText;
using namespace layout;

// The flags are stored as text: a missing key, or a value other than exactly "true", counts as
// false.
bool isTrue(std::string_view key) { return engine::prefs().getString(key, "false") == "true"; }

}  // namespace

void hideOwnObject(engine::Component& component) { component.gameObject().setActive(false); }

// --- ModalFloor --------------------------------------------------------------------------

void ModalFloor::raise(engine::Engine& engine, float depth) {
  // An id of 0 means no floor is held. A second raise keeps the first floor and its depth, so one
  // lower is enough to undo it.
  if (id_) return;
  if (auto* gui = engine.service<engine::ScreenGui>()) id_ = gui->pushInputFloor(depth);
}

// Does nothing when no floor is held, so closing and destroying may both call it. The id is
// cleared even when the gui service is already gone.
void ModalFloor::lower(engine::Engine& engine) {
  if (!id_) return;
  if (auto* gui = engine.service<engine::ScreenGui>()) gui->popInputFloor(id_);
  id_ = 0;
}

// --- Rate pop-up -------------------------------------------------------------------------

namespace {

// Ids start at 1, so the 0 that RateBtnHandler stores after unsubscribing matches no entry.
struct RateSubscribers {
  std::vector<std::pair<int, std::function<void()>>> list;
  int next = 1;
};

RateSubscribers& rateSubscribers() {
  static RateSubscribers s;
  return s;
}

}  // namespace

// The id counter keeps running when the list is cleared, so an id from before the reset cannot
// remove a handler added after it.
void RatePopHandler::resetStatics() {
  instance = nullptr;
  rateSubscribers().list.clear();
}

int RatePopHandler::subscribeRateSuccess(std::function<void()> handler) {
  RateSubscribers& s = rateSubscribers();
  s.list.emplace_back(s.next, std::move(handler));
  return s.next++;
}

void RatePopHandler::unsubscribeRateSuccess(int id) {
  std::erase_if(rateSubscribers().list, [id](const auto& e) { return e.first == id; });
}

// Calls the handlers in the order they subscribed. Because it walks a copy, a handler removed by
// another during the round is still called once, and one added during it waits for the next.
void RatePopHandler::fireRateSuccess() {
  // A copy: a handler may unsubscribe itself.
  const auto handlers = rateSubscribers().list;
  for (const auto& [id, handler] : handlers)
    if (handler) handler();
}

void RatePopHandler::Open() {
  const AdManager* ads = AdManager::instance;
  const int reviewOn = ads ? ads->IsAppReviewOn : 0;
  engine::log::info("-------- RatePop reviewonoff=", reviewOn);
  // Checked before anything is shown, so the page stays as it was. Without an AdManager the value
  // is 0 and the pop-up opens.
  if (reviewOn == 1) return;
  gameObject().setActive(true);
  // Clears what the last opening left behind: no star is filled, and neither button shows until
  // StarClick picks one.
  for (GameObject* star : FillStars) star->setActive(false);
  if (ThankYouBtn) ThankYouBtn->setActive(false);
  if (RateBtn) RateBtn->setActive(false);
  // An empty configured text leaves the wording set in buildPopupCanvas.
  if (Desc && ads && !ads->RateDesc.empty()) Desc->text = ads->RateDesc;
  if (PopUp) enter(*PopUp);
}

// Fills the first stars and offers one of two buttons that share a place. A tap on the fourth star
// fills indexes 0 to 3 and shows RateBtn; a tap on the third fills 0 to 2 and shows ThankYouBtn.
// Both buttons are hidden first, so changing the rating swaps them instead of stacking them.
void RatePopHandler::StarClick(int stars) {
  if (RateBtn) RateBtn->setActive(false);
  if (ThankYouBtn) ThankYouBtn->setActive(false);
  // Keeps the loop inside FillStars even for a count outside 0 to its size.
  const int n = std::clamp(stars, 0, static_cast<int>(FillStars.size()));
  for (int i = 0; i < n; ++i) FillStars[static_cast<std::size_t>(i)]->setActive(true);
  if (stars > 3) {
    if (RateBtn) RateBtn->setActive(true);
  } else if (ThankYouBtn) {
    ThankYouBtn->setActive(true);
  }
}

// Stores the flag, opens the store page, queues the coins and tells the subscribers before
// closing. The flag is what RateBtnHandler reads at its start; the subscribers are for buttons
// that are already live.
void RatePopHandler::RateClick() {
  engine::prefs().setString(keys::IsRated, "true");
  openLink("market://details?id=" + RemoteConfig::current().applicationId);
  if (AdManager* ads = AdManager::instance; ads && ads->RateCoins > 0)
    ads->AddCoinsWithDelay(2.0f, ads->RateCoins, RewardDescType::Rating);
  fireRateSuccess();
  Close();
}

// A low rating also counts as rated, so the rate buttons switch off here too, but no store page
// opens and no coins are added.
void RatePopHandler::ThankYouClick() {
  engine::prefs().setString(keys::IsRated, "true");
  fireRateSuccess();
  Close();
}

// Rating, thanking and the close button all end here, so AdManager hears of the end of the rating
// step whichever way the player leaves.
void RatePopHandler::Close() {
  if (AdManager* ads = AdManager::instance) ads->RatePopupCheckDone();
  gameObject().setActive(false);
}

void RatePopHandler::update() {
  for (std::size_t i = 0; i < Stars.size(); ++i) {
    if (tapped(Stars[i])) {
      StarClick(static_cast<int>(i) + 1);
      // StarClick may just have shown a button; leaving now keeps the same press from being tested
      // against it.
      return;
    }
  }
  if (tappedObject(RateBtn)) RateClick();
  else if (tappedObject(ThankYouBtn)) ThankYouClick();
  else if (tapped(CloseBtn)) Close();
}

// --- Rate button --------------------------------------------------------------------------

void RateBtnHandler::start() { interactable = !isTrue(keys::IsRated); }

// The handler captures this, so it may stay in the list only while the component is enabled;
// onDisable takes it out. It turns the button off at once when the player rates, without waiting
// for another start.
void RateBtnHandler::onEnable() {
  subscription_ = RatePopHandler::subscribeRateSuccess([this] {
    engine::log::info("-------------- InAppSuccessCallBack");
    interactable = false;
  });
}

void RateBtnHandler::onDisable() {
  RatePopHandler::unsubscribeRateSuccess(subscription_);
  subscription_ = 0;
}

void RateBtnHandler::update() {
  // After a rating the picture may still show, but presses on it are ignored.
  if (!interactable) return;
  if (const ScreenImage* img = gameObject().getComponent<ScreenImage>(); img && shell::pressedOn(*img))
    if (AdManager* ads = AdManager::instance) ads->ShowRatePopUp();
}

// --- Share pop-up -------------------------------------------------------------------------

void SharePopHandler::Open() {
  gameObject().setActive(true);
  const AdManager* ads = AdManager::instance;
  // As in the rate pop-up, an empty text keeps the built-in one.
  if (Desc && ads && !ads->ShareDesc.empty()) Desc->text = ads->ShareDesc;
  if (PopUp) enter(*PopUp);
  // The way out comes late, so the offer is read first.
  if (CloseBtn) scaleIn(*CloseBtn, 2.5f, 0.5f);
}

void SharePopHandler::ShareClick() {
  engine::prefs().setString(keys::IsFBShared, "true");
  AdManager* ads = AdManager::instance;
  // The share reward is paid only for a share that went out.
  const bool shared = ads && ads->tryFacebookShare(0);
  // Nothing is added when there is no AdManager, when the share call returns false, or when
  // ShareCoins is 0 or less.
  if (ads && shared && ads->ShareCoins > 0) ads->AddCoinsWithDelay(2.0f, ads->ShareCoins, RewardDescType::Sharing);
  Close();
}

void SharePopHandler::Close() { gameObject().setActive(false); }

void SharePopHandler::update() {
  // The close button counts only once it has grown past half size, so it cannot be hit while it is
  // still tiny.
  if (tapped(ShareBtn)) ShareClick();
  else if (CloseBtn && CloseBtn->transform().localScale.x > 0.5f && tappedObject(CloseBtn)) Close();
}

// --- Like and social action buttons -------------------------------------------------------

void FBLikeNewHandler::press() {
  engine::PrefsStore& store = engine::prefs();
  // Written only when the key is missing, so a value already stored under it is kept.
  if (!store.hasKey(keys::FBlikeEvent)) store.setInt(keys::FBlikeEvent, 1);
  if (AdManager* ads = AdManager::instance) ads->FacebookShare(0);
}

void FBLikeNewHandler::update() {
  if (const ScreenImage* img = gameObject().getComponent<ScreenImage>(); img && shell::pressedOn(*img)) press();
}

// The shared half of the social buttons: update finds the press, and the derived class's act
// decides which AdManager call receives the coins.
void SocialActionButton::press() {
  engine::log::info("--- Show Leaderboards click");
  act(RewardCoins);
}

void SocialActionButton::update() {
  if (const ScreenImage* img = gameObject().getComponent<ScreenImage>(); img && shell::pressedOn(*img)) press();
}

void FBLikeHandler::act(int coins) {
  if (AdManager* a = AdManager::instance) a->FBLike(coins);
}
void FBShareHandler::act(int coins) {
  if (AdManager* a = AdManager::instance) a->FacebookShare(coins);
}
void TwitterFollowHandler::act(int coins) {
  if (AdManager* a = AdManager::instance) a->TwitterFollow(coins);
}
void InstagramFollowHandler::act(int coins) {
  if (AdManager* a = AdManager::instance) a->InstagramFollow(coins);
}
void YoutubeSubscribeHandler::act(int coins) {
  if (AdManager* a = AdManager::instance) a->YoutubeSubscribe(coins);
}

// --- Social panel -------------------------------------------------------------------------

namespace {

// The index is the network number used throughout the panel: 0 Facebook, 1 YouTube, 2 Twitter, 3
// Instagram. button(), BtnClick and the arrays in buildPopupCanvas follow the same order, so a
// change in one needs the same change in the others.
constexpr std::string_view kNetworkKeys[4] = {keys::FacebookUsed, keys::YoutubeUsed, keys::TwitterUsed,
                                              keys::InstagramUsed};

}  // namespace

void SocialBtnsController::onEnable() {
  PopupPage::onEnable();
  refresh();
}

// Inside this class the name hides the layout builder of the same name. The result is null for a
// number outside 0 to 3 and for a button that was not set, so callers test it.
GameObject* SocialBtnsController::button(int network) const {
  switch (network) {
    case 0: return FacebookBtn;
    case 1: return YoutubeBtn;
    case 2: return TwitterBtn;
    case 3: return InstagramBtn;
  }
  return nullptr;
}

void SocialBtnsController::Open() {
  // Exactly one refresh per opening matters, since each one moves the stored position on.
  // Refreshing after setActive as well would skip a network.
  if (gameObject().activeSelf()) refresh();
  else gameObject().setActive(true);  // onEnable refreshes
}

void SocialBtnsController::Close() { gameObject().setActive(false); }

void SocialBtnsController::refresh() {
  const std::pair<ScreenText*, int> texts[] = {{FBCoinsTxt, FBRewardCoins}, {YoutubeCoinsTxt, YoutubeRewardCoins},
                                              {TwitterCoinsTxt, TwitterRewardCoins},
                                              {InstagramCoinsTxt, InstagramRewardCoins}};
  for (const auto& [text, coins] : texts)
    if (text) text->text = std::to_string(coins);
  // The position lives in the preferences, so the rotation carries on from the last showing, even
  // after a restart.
  currentBtn = engine::prefs().getInt(keys::ScocialBtnType, 0);
  displayStep();
}

// Shows one unused network and stores the number after it for the next refresh. With 1 stored and
// YouTube already used, it steps to 2, shows Twitter and stores 3. currentBtn itself stays on the
// network shown, which BtnClick relies on.
void SocialBtnsController::displayStep() {
  for (int i = 0; i < 4; ++i)
    if (GameObject* b = button(i)) b->setActive(false);
  // With every network used, no button shows and the stored position is left alone.
  if (std::all_of(std::begin(kNetworkKeys), std::end(kNetworkKeys), isTrue)) return;
  engine::PrefsStore& store = engine::prefs();
  // Showing network 3 stores 4, which is brought back to 0 here on the next refresh.
  if (currentBtn > 3 || currentBtn < 0) currentBtn = 0;
  // At most one round: some network is unused, so the loop ends on it.
  for (int tries = 0; tries < 4; ++tries) {
    if (!isTrue(kNetworkKeys[currentBtn])) {
      if (GameObject* b = button(currentBtn)) b->setActive(true);
      store.setInt(keys::ScocialBtnType, currentBtn + 1);
      return;
    }
    currentBtn = currentBtn + 1 > 3 ? 0 : currentBtn + 1;
    store.setInt(keys::ScocialBtnType, currentBtn);
  }
}

// Looks at each button's own active flag, so the answer stands even while the panel is hidden; -1
// means that no network is on offer.
int SocialBtnsController::shownButton() const {
  for (int i = 0; i < 4; ++i)
    if (GameObject* b = button(i); b && b->activeSelf()) return i;
  return -1;
}

void SocialBtnsController::BtnClick(int network) {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  switch (network) {
    case 0: ads->FBLike(FBRewardCoins); break;
    case 1: ads->YoutubeSubscribe(YoutubeRewardCoins); break;
    case 2: ads->TwitterFollow(TwitterRewardCoins); break;
    case 3: ads->InstagramFollow(InstagramRewardCoins); break;
    default: return;
  }
  // Starts again from the network just pressed. If its used flag is now set, the next unused one
  // takes its place; if not, the same button stays.
  displayStep();
}

void SocialBtnsController::update() {
  for (int i = 0; i < 4; ++i) {
    if (tappedObject(button(i))) {
      BtnClick(i);
      // displayStep may have put another button in the very same place, and without this return
      // that button would take the same press.
      return;
    }
  }
  if (tapped(CloseBtn)) Close();
}

// --- Exit pop-up --------------------------------------------------------------------------

void ExitPopHandler::awake() {
  instance = this;
  if (ExitInNoNet) ExitInNoNet->setActive(false);
}

void ExitPopHandler::onDestroy() {
  // The floor belongs to the gui service and not to this object, so it has to be given back here
  // or it would go on blocking what lies below.
  floor_.lower(engine());
  if (instance == this) instance = nullptr;
}

// Needs both the flag and the page's own state, because the page can be hidden without NoClick
// having run.
bool ExitPopHandler::isOpen() const { return isNativeExtiOpened && ExitInNoNet && ExitInNoNet->activeSelf(); }

// Without a page it returns before setting the flag or raising the floor, so input is never
// blocked by a pop-up that cannot be seen.
void ExitPopHandler::open() {
  if (!ExitInNoNet) return;
  ExitInNoNet->setActive(true);
  if (PopUp) enter(*PopUp);
  if (YesBtn) scaleIn(*YesBtn, 0.4f, 0.5f);
  if (NoBtn) scaleIn(*NoBtn, 0.5f, 0.5f);
  isNativeExtiOpened = true;
  // Raised at the page's own depth, to hold input back from the layers under the pop-up while its
  // buttons still work.
  floor_.raise(engine(), kPopupDepth);
  engine::log::info("exit pop-up opened");
}

// The one way to close: the No button, the back key and a page hidden from outside all come here,
// which keeps page, flag and floor in step.
void ExitPopHandler::NoClick() {
  if (ExitInNoNet) ExitInNoNet->setActive(false);
  isNativeExtiOpened = false;
  floor_.lower(engine());
}

void ExitPopHandler::YesClick() {
  engine::log::info("exit pop-up: the player leaves");
  quitApp(engine());
}

// First brings the flag and floor in line with the page, then reads the two buttons, then the back
// key. At most one press is acted on per frame.
void ExitPopHandler::update() {
  // The page may have been hidden from outside (CloseAllactivepopups).
  if (isNativeExtiOpened && ExitInNoNet && !ExitInNoNet->activeSelf()) NoClick();
  if (isOpen()) {
    if (tappedObject(YesBtn)) {
      YesClick();
      return;
    }
    if (tappedObject(NoBtn)) {
      NoClick();
      return;
    }
  }
  if (!engine::input().backPressed()) return;
  // In a level the back key pauses the drive; an ad on screen keeps it too.
  if (inLevelScene(engine()) || (AdPage::instance && AdPage::instance->isShowing())) return;
  const AdManager* ads = AdManager::instance;
  const engine::WebViewPlugin* web = engine::WebViewPlugin::instance();
  // A page that closed in this frame still counts as showing, because the press that closed it is
  // the one being read here.
  const bool webShowing = web && (web->isPageShowing() || web->pageClosedThisFrame());
  const bool online = ads && ads->isWifi_OR_Data_Availble();
  // Leaves the press to the web exit page. Online with an ExitLink set, backOpensExit handles it;
  // offline or with an empty link, the code goes on to the pop-up below. An open pop-up skips this
  // line, so the back key can still close it.
  if ((online || webShowing) && !isOpen() && ads && !ads->ExitLink.empty()) return;
  if (webShowing) return;  // that press closed the web page
  if (isOpen()) NoClick();
  else open();
}

// --- Web-view bridge ----------------------------------------------------------------------

namespace {

// Turns an exception from the plugin into a logged false, so a failed web call does not break the
// frame and the callers can set their flags only on success.
bool callPlugin(std::string_view method, std::initializer_list<engine::PluginArg> args) {
  try {
    engine::WebViewPlugin::callStatic(method, std::span<const engine::PluginArg>(args.begin(), args.size()));
    return true;
  } catch (const std::exception& e) {
    engine::log::warn("web view call ", method, " failed: ", e.what());
    return false;
  }
}

}  // namespace

void WebViewController::awake() { instance = this; }

void WebViewController::onDestroy() {
  // Only a controller that connected in start clears the callbacks. Two of them capture this and
  // would point at a destroyed object if they stayed.
  if (engine::WebViewPlugin* web = engine::WebViewPlugin::instance(); web && connected_) {
    web->setReceiver(nullptr);
    web->backOpensExit = nullptr;
    web->shareLink = nullptr;
  }
  if (instance == this) instance = nullptr;
}

void WebViewController::start() {
  if (engine::WebViewPlugin* web = engine::WebViewPlugin::instance()) {
    web->setReceiver([this](std::string_view op, std::string_view arg) { receive(op, arg); });
    // The back key opens the web exit page where the exit pop-up leaves it to that page.
    web->backOpensExit = [this] {
      // The counterpart of the back-key test in ExitPopHandler::update. Change both together, or
      // one press could open two exit screens or none.
      const AdManager* ads = AdManager::instance;
      const ExitPopHandler* exitPop = ExitPopHandler::instance;
      return ads && !inLevelScene(engine()) && !(AdPage::instance && AdPage::instance->isShowing()) &&
             ads->isWifi_OR_Data_Availble() && !ads->ExitLink.empty() && !(exitPop && exitPop->isOpen());
    };
    web->shareLink = [] { return AdManager::instance ? AdManager::instance->ShareUrl : std::string(); };
    connected_ = true;
  }
  callPlugin("SetToastObj", {});
}

// Maps the plugin's operation names to methods. The spelling must match exactly; an unknown name
// is logged and otherwise ignored.
void WebViewController::receive(std::string_view operation, std::string_view argument) {
  if (operation == "OnWebViewHidden") OnWebViewHidden();
  else if (operation == "ExitApp") ExitApp();
  else if (operation == "OpenLink") OpenLink(argument);
  else if (operation == "BackPressedAction") BackPressedAction();
  else if (operation == "ShowMoreGames") ShowMoreGames();
  else engine::log::warn("web view: no operation \"", operation, "\"");
}

void WebViewController::ShowToastMsg(const std::string& text) {
  engine::log::info("----------- callToShowToastMsg");
  callPlugin("ShowToastMessage", {text});
}

void WebViewController::ShowMoreGames() {
  const std::string link = AdManager::instance ? AdManager::instance->MgLink : std::string();
  // The flag is set only when the call went through; otherwise the next BackPressedAction would
  // try to hide a page that never opened.
  if (callPlugin("showMoreGamesView", {link, RemoteConfig::current().applicationId})) showWebView = true;
}

// One step per call: hide the more-games page if it is marked as open, else hide the exit page,
// else open the exit page.
void WebViewController::BackPressedAction() {
  if (showWebView) {
    callPlugin("hideWebView", {});
    showWebView = false;
  } else if (showExitView) {
    callPlugin("hideWebView", {});
    showExitView = false;
  } else {
    const std::string link = AdManager::instance ? AdManager::instance->ExitLink : std::string();
    if (callPlugin("showExitView", {link, RemoteConfig::current().applicationId})) showExitView = true;
  }
}

// Clears both flags, whichever page was open. A flag left set would make the next
// BackPressedAction hide nothing instead of opening the exit page.
void WebViewController::OnWebViewHidden() {
  engine::log::info("web view hidden");
  showWebView = false;
  showExitView = false;
}

void WebViewController::OpenLink(std::string_view id) {
  engine::log::info("---------- OpenLink=", engine::log::printable(id));
  // A package id is letters, digits, '.' and '_'; anything else would change the address.
  const bool plain = !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    // The parameter is unsigned char because isalnum is undefined for negative values. An id such
    // as "com.game&x=1" is refused for its '&' and '='.
    return std::isalnum(c) || c == '.' || c == '_';
  });
  if (!plain) {
    engine::log::warn("OpenLink: \"", engine::log::printable(id), "\" is not a package id; not opened");
    return;
  }
  openLink("market://details?id=" + std::string(id));
}

void WebViewController::ExitApp() {
  engine::log::info("----------ExitApp---");
  quitApp(engine());
}

void quitApp(engine::Engine& engine) {
  // The platform leaves the game its own way (the desktop and headless bridges end the run
  // loop); the frame ends normally and the runner shuts the engine down, which commits the
  // store. A platform that refuses is logged, and the run loop ends all the same.
  if (engine::SystemBridge* bridge = engine::systemBridge()) {
    try {
      // A call that returns without throwing counts as accepted, so requestQuit is skipped.
      bridge->closeApplication();
      return;
    } catch (const std::exception& e) {
      engine::log::warn("leaving the game: the platform refused (", e.what(), "); the run ends here");
    }
  }
  // Reached with no bridge at all, or after the bridge threw.
  engine.requestQuit();
}

// True for "DriveTest", spelled exactly so, and for "level" in any case followed only by digits:
// "Level12" passes, "LevelSelect" does not.
bool inLevelScene(const engine::Engine& engine) {
  const std::string& name = engine.scenes().activeScene().name();
  if (name == "DriveTest") return true;
  // Rules out a bare "level", which would pass the digit test below because all_of is true for an
  // empty range.
  if (name.size() <= 5) return false;
  std::string head = name.substr(0, 5);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head == "level" && std::all_of(name.begin() + 5, name.end(), [](unsigned char c) { return std::isdigit(c); });
}

// --- The canvas ---------------------------------------------------------------------------

engine::GameObject& buildPopupCanvas(GameObject& adsObject) {
  GameObject& canvas = child(adsObject, "Canvas", {0.0f, 0.0f, 0.0f});
  const int sw = adsObject.engine().screenWidth();
  const Color light{0.9f, 0.93f, 0.97f, 1.0f};

  {  // Rate.
    Panel p = panel(canvas, "RatePop", "RatePopUp", "ui/panel_rate", 640.0f, 420.0f);
    auto& rate = p.page->addComponent<RatePopHandler>();
    rate.PopUp = p.popUp;
    rate.Desc = &words(*p.popUp, "RateDesc", {0.5f, 0.6f, 2.0f}, light);
    rate.Desc->text = "Tap the stars to tell us how we are doing.";
    rate.Desc->fontSize = std::max(11, sw / 58);
    for (int i = 0; i < 5; ++i) {
      // Centres the row of five on 0.5, which gives 0.35, 0.425, 0.5, 0.575 and 0.65.
      const float x = 0.5f + (static_cast<float>(i) - 2.0f) * 0.075f;
      const std::string n = std::to_string(i + 1);
      rate.Stars.push_back(&button(*p.popUp, ("Star" + n).c_str(), {x, 0.49f}, "ui/star_empty", 84.0f, 84.0f));
      // Lies one step in front of the empty star and covers it when active. Presses are still read
      // from the empty star, which stays in place.
      GameObject& fill = picture(*p.popUp, ("FillStar" + n).c_str(), {x, 0.49f, 3.0f}, "ui/star_filled").gameObject();
      size(*fill.getComponent<ScreenImage>(), 84.0f, 84.0f);
      rate.FillStars.push_back(&fill);
    }
    rate.RateBtn = &button(*p.popUp, "RateBtn", {0.5f, 0.355f}, "ui/btn_wide_green", 248.0f, 84.0f, "RATE US").gameObject();
    // Same place as RateBtn; StarClick sees to it that only one of them shows.
    rate.ThankYouBtn =
        &button(*p.popUp, "ThankYouBtn", {0.5f, 0.355f}, "ui/btn_wide_orange", 248.0f, 84.0f, "THANK YOU").gameObject();
    rate.CloseBtn = &button(*p.popUp, "RateClose", {0.735f, 0.735f}, "ui/btn_close", 72.0f, 72.0f);
  }
  {  // Share.
    Panel p = panel(canvas, "SharePop", "SharePopUp", "ui/panel_share", 640.0f, 420.0f);
    auto& share = p.page->addComponent<SharePopHandler>();
    share.PopUp = p.popUp;
    share.Desc = &words(*p.popUp, "ShareDesc", {0.5f, 0.56f, 2.0f}, light);
    share.Desc->text = "Share the game with your friends!";
    share.Desc->fontSize = std::max(11, sw / 52);
    share.ShareBtn = &button(*p.popUp, "ShareBtn", {0.5f, 0.38f}, "ui/btn_wide_green", 248.0f, 84.0f, "SHARE");
    share.CloseBtn = &button(*p.popUp, "ShareClose", {0.735f, 0.735f}, "ui/btn_close", 72.0f, 72.0f).gameObject();
  }
  // Kept outside the block because the handler that uses them is created only after all the pages.
  GameObject* exitPage = nullptr;
  GameObject* exitPopUp = nullptr;
  GameObject* yes = nullptr;
  GameObject* no = nullptr;
  {  // Exit.
    Panel p = panel(canvas, "ExitInNoNet", "ExitPopUp", "ui/panel_exit", 640.0f, 380.0f);
    exitPage = p.page;
    exitPopUp = p.popUp;
    ScreenText& q = words(*p.popUp, "ExitQuestion", {0.5f, 0.56f, 2.0f}, light);
    q.text = "Do you really want to leave?";
    q.fontSize = std::max(11, sw / 50);
    yes = &button(*p.popUp, "YesBtn", {0.4f, 0.4f}, "ui/btn_yes", 204.0f, 70.0f).gameObject();
    no = &button(*p.popUp, "NoBtn", {0.6f, 0.4f}, "ui/btn_no", 204.0f, 70.0f).gameObject();
    exitPage->setActive(false);
  }
  {  // Social panel: one network at a time.
    Panel p = panel(canvas, "SocialPanel", "SocialPopUp", "ui/panel_plain", 640.0f, 400.0f);
    auto& social = p.page->addComponent<SocialBtnsController>();
    ScreenText& title = words(*p.popUp, "SocialTitle", {0.5f, 0.705f, 2.0f}, light);
    title.text = "FOLLOW US";
    title.fontSize = std::max(14, sw / 40);
    ScreenText& hint = words(*p.popUp, "SocialHint", {0.5f, 0.6f, 2.0f}, light);
    hint.text = "Follow us and earn coins";
    hint.fontSize = std::max(11, sw / 58);
    const char* names[4] = {"FacebookBtn", "YoutubeBtn", "TwitterBtn", "InstagramBtn"};
    const char* labels[4] = {"LIKE OUR PAGE", "SUBSCRIBE", "FOLLOW", "FOLLOW PHOTOS"};
    const char* icons[4] = {"ui/btn_like", "ui/btn_channel", "ui/btn_follow", "ui/btn_follow"};
    // The loop fills both arrays in network order, and the assignments after it depend on that
    // order.
    GameObject* buttons[4];
    ScreenText* coins[4];
    for (int i = 0; i < 4; ++i) {
      // All four buttons share one place, since displayStep shows one at a time.
      GameObject& b = button(*p.popUp, names[i], {0.5f, 0.42f}, "ui/btn_wide_green", 300.0f, 84.0f, labels[i]).gameObject();
      size(picture(b, (std::string(names[i]) + "Icon").c_str(), {-0.092f, 0.0f, 1.0f}, icons[i]), 60.0f, 60.0f);
      // The label makes room for the icon.
      if (engine::Transform* label = b.transform().find(std::string(names[i]) + "Text")) label->localPosition.x = 0.02f;
      size(picture(b, (std::string(names[i]) + "Coin").c_str(), {0.0f, 0.09f, 1.0f}, "ui/coin"), 40.0f, 40.0f);
      coins[i] = &words(b, (std::string(names[i]) + "Coins").c_str(), {0.035f, 0.09f, 1.0f}, light,
                        engine::TextAnchor::MiddleLeft);
      coins[i]->fontSize = std::max(11, sw / 52);
      buttons[i] = &b;
    }
    social.FacebookBtn = buttons[0];
    social.YoutubeBtn = buttons[1];
    social.TwitterBtn = buttons[2];
    social.InstagramBtn = buttons[3];
    social.FBCoinsTxt = coins[0];
    social.YoutubeCoinsTxt = coins[1];
    social.TwitterCoinsTxt = coins[2];
    social.InstagramCoinsTxt = coins[3];
    social.CloseBtn = &button(*p.popUp, "SocialClose", {0.735f, 0.72f}, "ui/btn_close", 72.0f, 72.0f);
  }
  buildRewardPopups(canvas);
  // The three holders that are not pop-up pages.
  auto& exitWatch = child(canvas, "ExitWatch", {0.0f, 0.0f, 0.0f}).addComponent<ExitPopHandler>();
  // The handler sits on an object of its own, so hiding the exit page does not switch it off and
  // it can still hear the back key that opens the page.
  exitWatch.ExitInNoNet = exitPage;
  exitWatch.PopUp = exitPopUp;
  exitWatch.YesBtn = yes;
  exitWatch.NoBtn = no;
  child(canvas, "WebViewController", {0.0f, 0.0f, 0.0f}).addComponent<WebViewController>();
  child(canvas, "AdPageHolder", {0.0f, 0.0f, 0.0f}).addComponent<AdPage>();
  return canvas;
}

}  // namespace game::ads
