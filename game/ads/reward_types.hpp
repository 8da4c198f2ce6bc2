#pragma once
// What a reward is and how the coin-claim pop-up words it, and the callbacks through
// which a screen hears how its video or rate offer ended.
#include <functional>
#include <string_view>

namespace game::ads {

enum class RewardType { WelcomeGift = 0, Coins, DoubleCoins, Resume, WatchVideoAgain, fullNitro };
enum class RewardDescType { WelcomeGift = 0, WatchVideo, Sharing, Rating, Notification, Other };

// isRewarded: the player watched the video to its end.
using RewardVideoCallback = std::function<void(bool isRewarded)>;
using RatePopupCallback = std::function<void()>;

std::string_view toString(RewardDescType type);

}  // namespace game::ads
