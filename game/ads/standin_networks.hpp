#pragma once
// The two ad networks of this game, our own stand-ins for the SDKs the adapters were written
// against. They behave as those do: a load takes a while and may come back empty, an ad is
// ready or not, a show may fail, and events arrive on the frame loop one frame after what
// caused them. Their ads are our own full-screen pages (AdPage). How much they fill, how
// long a load takes and how often a show fails are AdNetworkSettings.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"

namespace game::ads {

// A load request with no targeting, keywords or test devices.
struct AdRequest {};

class PrimaryNetwork : public engine::Component {
 public:
  static PrimaryNetwork* instance;
  static void resetStatics() { instance = nullptr; }

  enum class State { Idle, Loading, Loaded, Showing, Destroyed };

  class Interstitial : public std::enable_shared_from_this<Interstitial> {
   public:
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& message)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return state_ == State::Loaded; }
    void Show();
    // Ends it: no event of it arrives any more.
    void Destroy();
    const std::string& unitId() const { return unitId_; }
    State state() const { return state_; }

   private:
    friend class PrimaryNetwork;
    PrimaryNetwork* network_ = nullptr;
    std::string unitId_;
    State state_ = State::Idle;
  };

  // The SDK's single rewarded-video object.
  class RewardBasedVideo {
   public:
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& message)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdStarted;
    std::function<void()> OnAdRewarded;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdLeavingApplication;

    void LoadAd(const AdRequest& request, const std::string& unitId);
    bool IsLoaded() const { return state_ == State::Loaded; }
    void Show();
    State state() const { return state_; }

   private:
    friend class PrimaryNetwork;
    PrimaryNetwork* network_ = nullptr;
    std::string unitId_;
    State state_ = State::Idle;
  };

  void awake() override;
  void onDestroy() override;
  void update() override;

  void Initialize(const std::string& appId);
  bool isInitialized() const { return initialized_; }
  std::shared_ptr<Interstitial> CreateInterstitial(const std::string& unitId);
  RewardBasedVideo& rewardBasedVideo() { return *rewarded_; }

  // Loads and shows made so far, for tests and the trace.
  int loadsStarted = 0;
  int showsStarted = 0;

 private:
  struct PendingLoad {
    double readyAt;
    std::weak_ptr<Interstitial> interstitial;  // empty for the rewarded video
    bool rewarded;
  };
  void finishLoad(const PendingLoad& load);
  void post(std::function<void()> event);
  bool fills();
  bool showFails();

  bool initialized_ = false;
  std::shared_ptr<RewardBasedVideo> rewarded_;
  std::vector<PendingLoad> loads_;
  std::vector<std::function<void()>> events_;
  std::vector<std::function<void()>> running_;
  std::mt19937 random_{20181};
};

class VideoNetwork : public engine::Component {
 public:
  static VideoNetwork* instance;
  static void resetStatics() { instance = nullptr; }

  enum class ShowResult { Failed, Skipped, Finished };
  using ShowCallback = std::function<void(ShowResult)>;

  // The placement an empty name shows; its ads are interstitials.
  static constexpr std::string_view kDefaultPlacement = "video";
  // The placements the network serves for this game; the others are rewarded videos.
  std::vector<std::string> placements{"video", "rewardedVideo"};

  void awake() override;
  void onDestroy() override;
  void update() override;

  bool isSupported() const;
  // Starts loading every placement; a second call does nothing.
  void Initialize(const std::string& gameId);
  bool isInitialized() const { return initialized_; }
  bool IsReady(std::string_view placement = {}) const;
  // The callback always comes, on a later frame: Failed when nothing was ready.
  void Show(std::string_view placement, ShowCallback callback);

  int showsStarted = 0;

 private:
  struct Placement {
    std::string id;
    bool ready = false;
    bool showing = false;
    double loadAt = -1.0;  // when the running load answers; -1 none
  };
  Placement* find(std::string_view id);
  const Placement* find(std::string_view id) const;
  void load(Placement& p, double after);
  void post(std::function<void()> event);

  bool initialized_ = false;
  std::vector<Placement> slots_;
  std::vector<std::function<void()>> events_;
  std::vector<std::function<void()>> running_;
  std::mt19937 random_{20182};
};

std::string_view toString(VideoNetwork::ShowResult result);

}  // namespace game::ads
