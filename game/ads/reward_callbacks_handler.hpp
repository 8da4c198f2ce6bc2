#pragma once
// Coin grants of the ads layer: the default grant of a rewarded video that ended without a
// screen's callback, and every coin grant for rating, sharing and following.
#include <functional>

#include "engine/core/component.hpp"
#include "game/ads/reward_types.hpp"

namespace game::ads {

class RewardCallbacksHandler : public engine::Component {
 public:
  static RewardCallbacksHandler* instance;
  static void resetStatics() { instance = nullptr; }

  // Opens the coin-claim pop-up with the amount and its wording. The daily-reward screens
  // install it; until then a toast tells the player what was added.
  std::function<void(int coins, RewardDescType desc)> coinClaimPopup;
  // The last pop-up asked for, for tests and the dump (0 coins: none yet).
  int lastClaimCoins = 0;
  RewardDescType lastClaimDesc = RewardDescType::Other;
  int claimPopups = 0;

  void awake() override { instance = this; }
  void onDestroy() override;

  void VideoRewardCallback(bool isRewarded);
  void AddCoins(int coins, RewardDescType rewardDescType, RewardType rewardType);
};

}  // namespace game::ads
