/*
 * Sets up the ads layer, dumps its state and resets it. createAdsObject() puts the networks, the
 * handlers and the pop-ups on one object in the persistent scene, where they find each other
 * through their static instance pointers. configJson() reads through those same pointers and
 * leaves out the group of any component that is absent. resetAdsStatics() clears the statics,
 * after which createAdsObject() no longer sees the earlier object and builds a new one.
 */
#include "game/ads/ads_object.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/core.hpp"
#include "engine/platform/web_view_plugin.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/ad_network_settings.hpp"
#include "game/ads/ad_page.hpp"
#include "game/ads/all_ads_handler.hpp"
#include "game/ads/links.hpp"
#include "game/ads/notifynow.hpp"
#include "game/ads/popups.hpp"
#include "game/ads/reward_callbacks_handler.hpp"
#include "game/ads/promotion.hpp"
#include "game/ads/reward_popups.hpp"
#include "game/ads/remote_config.hpp"
#include "game/ads/xml_load_handler.hpp"

namespace game::ads {

engine::GameObject& createAdsObject(engine::Engine& engine) {
  // The AdManager pointer alone decides whether the layer exists, so repeated calls add no second
  // set of components.
  if (AdManager::instance) return AdManager::instance->gameObject();
  engine::GameObject& obj = engine.persistentScene().createObject("AdManager");
  engine::WebViewPlugin& web = engine::WebViewPlugin::ensure(engine);
  // AdPage calls this opener when the player taps the house game's install button; with none set,
  // that tap opens nothing.
  web.linkOpener = openLink;
  // Both networks go on before AllAdsHandler, whose start() looks up PrimaryNetwork::instance and
  // subscribes to its rewarded video. Without that instance it only logs a warning, and the
  // primary ads never show.
  obj.addComponent<PrimaryNetwork>();
  obj.addComponent<VideoNetwork>();
  obj.addComponent<AllAdsHandler>();
  AdManager& ads = obj.addComponent<AdManager>();
  obj.addComponent<RewardCallbacksHandler>();
  // The canvas is built under the same object, so it survives scene loads together with the
  // manager that points to it.
  ads.Canvasobj = &buildPopupCanvas(obj);
  obj.addComponent<VideoController>();
  buildPromotionPages(obj);
  obj.addComponent<XMLLoadHandler>();
  obj.addComponent<Notifynow>();
  return obj;
}

namespace {

// One entry for each slot, with null for a picture that is not there, so positions still match the
// link lists dumped beside them. Only the size is written, not the pixels.
nlohmann::json pictures(const std::vector<engine::TextureRef>& list) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& t : list)
    out.push_back(t ? nlohmann::json{{"width", t->width}, {"height", t->height}} : nlohmann::json());
  return out;
}

}  // namespace

// All groups share one flat object, so a key used by two components would silently keep the later
// value. Every access goes through a const pointer, and the dump changes no state.
std::string configJson() {
  // Starts as an object so that a dump without any component prints {} rather than null.
  nlohmann::json j = nlohmann::json::object();
  if (const AdManager* a = AdManager::instance) {
    // Enums are written as their numbers: Driving is 0 and Racing is 3, as declared in
    // ad_types.hpp.
    j["Game_Category"] = static_cast<int>(a->Game_Category);
    j["Game_Resolution"] = static_cast<int>(a->Game_Resolution);
    j["menuAdDelay"] = a->menuAdDelay;
    j["AllCommonUrl"] = a->AllCommonUrl;
    j["MenuAdUrl"] = a->MenuAdUrl;
    j["PopUpDelayTime"] = a->PopUpDelayTime;
    j["SessionCount"] = a->SessionCount;
    j["AdIndexAtRAdsList"] = a->AdIndexAtRAdsList;
    j["AdIndexAtVideoRAdsList"] = a->AdIndexAtVideoRAdsList;
    j["GameAdIndex"] = a->GameAdIndex;
    j["AdInPages"] = a->AdInPages;
    j["MenuAdInPages"] = a->MenuAdInPages;
    j["AdsStartFromSession"] = a->AdsStartFromSession;
    j["RotationAdsList"] = a->RotationAdsList;
    j["RotationVideoAdsList"] = a->RotationVideoAdsList;
    j["AdDelay"] = a->AdDelay;
    j["AdStartdelay"] = a->AdStartdelay;
    j["LcAdDelay"] = a->LcAdDelay;
    j["LfAdDelay"] = a->LfAdDelay;
    j["PreLfAdDelay"] = a->PreLfAdDelay;
    j["LsAdDelay"] = a->LsAdDelay;
    j["AdCallDelay"] = a->AdCallDelay;
    j["LastAdShownTime"] = a->LastAdShownTime;
    j["IsMenuAdOnlyOnce"] = a->IsMenuAdOnlyOnce;
    j["CurrentMenuAdIndex"] = a->CurrentMenuAdIndex;
    j["IsMenuAdOpenedInMenu"] = a->IsMenuAdOpenedInMenu;
    j["IsMenuAdOpenedInLvlSelection"] = a->IsMenuAdOpenedInLvlSelection;
    j["IsMenuAdOpenedInUpgrade"] = a->IsMenuAdOpenedInUpgrade;
    j["IsMenuAdOpenedInLC"] = a->IsMenuAdOpenedInLC;
    j["IsMenuAdOpenedInLF"] = a->IsMenuAdOpenedInLF;
    j["IsMenuLoaded"] = a->IsMenuLoaded;
    j["IsMenuadloaded"] = a->IsMenuadloaded;
    j["Sessionpopupopened"] = a->Sessionpopupopened;
    j["CurrentPageName"] = a->CurrentPageName;
    j["Privacypolicyurl"] = a->Privacypolicyurl;
    j["Termofserviceurl"] = a->Termofserviceurl;
    j["RatingPopInLevels"] = a->RatingPopInLevels;
    j["SharingPopInLevels"] = a->SharingPopInLevels;
    j["Watchvideoupgradelevelcomplete"] = a->Watchvideoupgradelevelcomplete;
    j["RateCoins"] = a->RateCoins;
    j["ShareCoins"] = a->ShareCoins;
    j["IsAppReviewOn"] = a->IsAppReviewOn;
    j["RateDesc"] = a->RateDesc;
    j["ShareDesc"] = a->ShareDesc;
    j["ShareUrl"] = a->ShareUrl;
    j["IsMoreGamesOn"] = a->IsMoreGamesOn;
    j["GameAdsVidoLinkList"] = a->GameAdsVidoLinkList;
    j["GameAdsLinkToList"] = a->GameAdsLinkToList;
    j["MiniGameAdsVidoLinkList"] = a->MiniGameAdsVidoLinkList;
    j["MiniGameAdsLinkToList"] = a->MiniGameAdsLinkToList;
    j["MiniAdStartFrmSession"] = a->MiniAdStartFrmSession;
    j["MiniAdStartFrmTime"] = a->MiniAdStartFrmTime;
    j["MenuAdImgLink"] = a->MenuAdImgLink;
    j["MenuAdLinkTo"] = a->MenuAdLinkTo;
    j["MgLink"] = a->MgLink;
    j["ExitLink"] = a->ExitLink;
    j["MgImgLinkList"] = a->MgImgLinkList;
    j["MgLinkToList"] = a->MgLinkToList;
    // Textures go through pictures(), since a texture reference has no JSON form of its own here.
    j["MenuAdTextures"] = pictures(a->MenuAdTextures);
    j["MgImgList"] = pictures(a->MgImgList);
    j["MiniGameAdsDownloadedIndexList"] = a->MiniGameAdsDownloadedIndexList;
    // A callback cannot be printed, so only whether one is set is shown.
    j["RewardSuccessEventPending"] = static_cast<bool>(a->RewardSuccessEvent);
    j["RateSuccessEventPending"] = static_cast<bool>(a->RateSuccessEvent);
    j["VideoRewardCoins"] = a->VideoRewardCoins;
    j["VideoRewardType"] = static_cast<int>(a->VideoRewardType);
    j["interstitialTurns"] = a->interstitialTurns;
    j["lastInterstitialTurn"] = a->lastInterstitialTurn;
    j["rewardedOutcomes"] = a->rewardedOutcomes;
    j["lastRewardedOutcome"] = a->lastRewardedOutcome;
    // Delayed calls still waiting on the coordinator, by name.
    nlohmann::json pending = nlohmann::json::array();
    // isInvoking() is asked by name, so a delayed call shows up only when its name is in this
    // list. A new or renamed one has to be entered here too.
    for (const char* op : {"ShowAd", "RequestAd", "RequestAdWithDelay", "ShowRatePopUp", "ShowSharePopUp",
                           "AddCoinsWithDelay", "Opensessionbasedpopups"})
      if (a->isInvoking(op)) pending.push_back(op);
    j["pendingCalls"] = pending;
  }
  // Read separately from AdManager, so either group can appear without the other.
  if (const AllAdsHandler* n = AllAdsHandler::instance) {
    j["PrimaryInterstitialUnitId"] = n->PrimaryInterstitialUnitId;
    j["PrimaryRewardedUnitId"] = n->PrimaryRewardedUnitId;
    j["VideoNetworkGameId"] = n->VideoNetworkGameId;
    j["VideoNetworkRewardedPlacement"] = n->VideoNetworkRewardedPlacement;
    j["VideoInterstitialShowing"] = n->VideoInterstitialShowing;
    j["VideoRewardedShowing"] = n->VideoRewardedShowing;
    j["PrimaryRewardedRequested"] = n->PrimaryRewardedRequested;
    j["IsRewardVideoRequested"] = n->IsRewardVideoRequested;
    j["IsVideoRewarded"] = n->IsVideoRewarded;
    j["VideoNetworkInterstitialEnabled"] = n->VideoNetworkInterstitialEnabled;
    j["VideoNetworkRewardedEnabled"] = n->VideoNetworkRewardedEnabled;
    j["ThirdNetworkOn"] = n->ThirdNetworkOn;
    j["ThirdNetworkInterstitialId"] = n->ThirdNetworkInterstitialId;
    j["ThirdNetworkRewardedId"] = n->ThirdNetworkRewardedId;
    j["RequestCount"] = n->RequestCount;
    // The pointer is null before the first request and again after a failed load or a close; both
    // count as not loaded.
    j["PrimaryInterstitialLoaded"] = n->PrimaryInterstitial && n->PrimaryInterstitial->IsLoaded();
    j["PrimaryRewardedLoaded"] = n->PrimaryRewardedVideo && n->PrimaryRewardedVideo->IsLoaded();
  }
  if (const VideoNetwork* v = VideoNetwork::instance) {
    j["VideoNetworkInitialized"] = v->isInitialized();
    // Asked without a placement name, the same question ShowVideoNetworkInterstitial() asks before
    // it shows an ad.
    j["VideoNetworkInterstitialReady"] = v->IsReady();
  }
  if (const AdPage* page = AdPage::instance) j["AdPageShowing"] = page->isShowing();
  if (const RewardCallbacksHandler* r = RewardCallbacksHandler::instance) {
    j["coinClaimPopups"] = r->claimPopups;
    j["lastClaimCoins"] = r->lastClaimCoins;
  }
  if (const XMLLoadHandler* x = XMLLoadHandler::Instance) {
    j["IsXmlDataLoaded"] = x->IsXmlDataLoaded;
    j["NextMGIndex"] = x->NextMGIndex;
    // The handler can exist without its data handler; the two region keys are then absent.
    if (x->DataHandlerRef) {
      j["FromRegion"] = x->DataHandlerRef->FromRegion;
      j["RegionalSwitch"] = x->DataHandlerRef->RegionalSwitch;
    }
  }
  // Texts come from the network: bytes that are not UTF-8 must not stop the dump.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Meant for the gap between two runs. Calling it while the old object is alive hides that object
// from createAdsObject(), and the next call would build a second one beside it. A new class in the
// layer that keeps statics needs its own line here.
void resetAdsStatics() {
  AdManager::resetStatics();
  AllAdsHandler::resetStatics();
  XMLLoadHandler::resetStatics();
  MenuAdPageHandler::resetStatics();
  MoreGamesHandler::resetStatics();
  GameAdController::resetStatics();
  VideoController::resetStatics();
  Notifynow::resetStatics();
  CoinsClaimPopHandler::resetStatics();
  Dailyrewardscript::resetStatics();
  Watchvideoupgradescript::resetStatics();
  NotificationRewardHandler::resetStatics();
  RemoteConfig::resetStatics();
  // Puts the defaults back, so values from the settings file or the flag have to be applied again
  // for the next run.
  AdNetworkSettings::resetStatics();
  PrimaryNetwork::resetStatics();
  VideoNetwork::resetStatics();
  // Clears only the instance pointer; the page itself and its input floor are released by its
  // onDestroy().
  AdPage::resetStatics();
  RewardCallbacksHandler::resetStatics();
  RatePopHandler::resetStatics();
  SharePopHandler::resetStatics();
  SocialBtnsController::resetStatics();
  ExitPopHandler::resetStatics();
  WebViewController::resetStatics();
  // The opener is held outside the classes above, so it needs a reset of its own.
  setLinkOpener(nullptr);
}

}  // namespace game::ads
