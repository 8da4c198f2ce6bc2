/*
 * Gives writers and readers of the player store one shared spelling per key. Fixed names are
 * compile-time string views, and names that depend on a number or a page come from small functions
 * that build a std::string. A key carries no value type, so that is an agreement between callers:
 * subscribed is stored as an int, IsGotWelcomeGift as a string. The built names are owning
 * temporaries; a string_view initialised from one dangles once the statement ends, so keep the
 * string itself if the key is needed later.
 */
#pragma once
// Names of every key the game keeps in the player store. Spellings are part of the saved
// data: a renamed key silently resets the player's progress, so never "fix" one.
#include <string>
#include <string_view>

namespace game::keys {

// Progress and economy.
inline constexpr std::string_view TotalMoney = "TotalMoney";
inline constexpr std::string_view TotalXP = "TotalXP";
inline constexpr std::string_view XPoints = "XPoints";
inline constexpr std::string_view unlockLevels = "unlockLevels";
inline constexpr std::string_view SelectedTrainNumber = "SelectedTrainNumber";
inline constexpr std::string_view RateClicked = "RateClicked";
inline constexpr std::string_view ShareFriends = "ShareFriends";
inline constexpr std::string_view totalScore = "totalScore";
// An int: 0 until the channel bonus is paid, then 1. The channel component writes the 0 itself
// when the key is absent, and the value decides whether its follow button or its video button is
// shown.
inline constexpr std::string_view subscribed = "subscribed";
inline constexpr std::string_view sound = "sound";  // "True"/"False", capitalised

// Daily reward.
inline constexpr std::string_view Daily = "Daily";
inline constexpr std::string_view PlayDate = "PlayDate";
inline constexpr std::string_view TotalDays = "TotalDays";
inline constexpr std::string_view RewardClaimed = "RewardClaimed";
inline constexpr std::string_view Dailyrewardpopup = "Dailyrewardpopup";

// Level scene blackboard, reset when a level starts.
inline constexpr std::string_view BrakeValue = "BrakeValue";
inline constexpr std::string_view NormalSpeed = "NormalSpeed";
inline constexpr std::string_view LevelXp = "LevelXp";
inline constexpr std::string_view LevelFailCondition = "LevelFailCondition";
inline constexpr std::string_view LightOn = "LightOn";
inline constexpr std::string_view CanLeft = "CanLeft";
inline constexpr std::string_view CanRight = "CanRight";
inline constexpr std::string_view CanMoveLeft = "CanMoveLeft";
inline constexpr std::string_view CanMoveRight = "CanMoveRight";
inline constexpr std::string_view CanChangeCam = "CanChangeCam";
inline constexpr std::string_view CanMoveAiTrain = "CanMoveAiTrain";
inline constexpr std::string_view SignalSet = "SignalSet";
inline constexpr std::string_view SignalSetNew = "SignalSetNew";
inline constexpr std::string_view ShowCamPopup = "ShowCamPopup";
inline constexpr std::string_view ShowBrakePopup = "ShowBrakePopup";
inline constexpr std::string_view ShowTimePopup = "ShowTimePopup";
inline constexpr std::string_view ShowStopPopup = "ShowStopPopup";
inline constexpr std::string_view HornPopUp = "HornPopUp";
inline constexpr std::string_view RightTurnTrigger = "RightTurnTrigger";
inline constexpr std::string_view LeftTurnTrigger = "LeftTurnTrigger";
inline constexpr std::string_view SignalPopUp = "SignalPopUp";

// Ads, promotion and social.
inline constexpr std::string_view SessionCount = "SessionCount";
inline constexpr std::string_view LevelsPageNavigationCount = "LevelsPageNavigationCount";
inline constexpr std::string_view UpgradePageNavigationCount = "UpgradePageNavigationCount";
inline constexpr std::string_view MenuEvent = "MenuEvent";
inline constexpr std::string_view LevelSelectionEvent = "LevelSelectionEvent";
inline constexpr std::string_view UpgradeEvent = "UpgradeEvent";
inline constexpr std::string_view StartEvent = "StartEvent";
inline constexpr std::string_view CompleteEvent = "CompleteEvent";
inline constexpr std::string_view FailEvent = "FailEvent";
inline constexpr std::string_view Pexo_Reward = "Pexo_Reward";
// The accept button of the welcome page stores the string "true" here, so despite its name the key
// records that the terms were accepted.
inline constexpr std::string_view IsGotWelcomeGift = "IsGotWelcomeGift";
inline constexpr std::string_view IsRated = "IsRated";
inline constexpr std::string_view IsFBShared = "IsFBShared";
inline constexpr std::string_view FBlikeEvent = "FBlikeEvent";
inline constexpr std::string_view FacebookUsed = "FacebookUsed";
inline constexpr std::string_view InstagramUsed = "InstagramUsed";
inline constexpr std::string_view TwitterUsed = "TwitterUsed";
inline constexpr std::string_view YoutubeUsed = "YoutubeUsed";
inline constexpr std::string_view ScocialBtnType = "ScocialBtnType";
inline constexpr std::string_view LastShownMGIndex = "LastShownMGIndex";
inline constexpr std::string_view MiniGameAdIndex = "MiniGameAdIndex";
inline constexpr std::string_view Watchvideoupgradepopup = "Watchvideoupgradepopup";
// Holds the string "true" once a lock overlay has been opened by videos. It does not say which
// train that was; the overlay stores 1 under train(n) for that.
inline constexpr std::string_view unlockTest = "unlockTest";

// Notifications.
inline constexpr std::string_view Notificationtimerindex = "Notificationtimerindex";
inline constexpr std::string_view Stopnotification = "Stopnotification";

// Keys built from a number (decimal, no padding) or a page name.
inline std::string train(int n) { return "train" + std::to_string(n); }
// The number leads here, unlike in train: levelStart(3) is "3_Start" while train(3) is "train3".
// Nothing checks the range, so 0 or a negative number also yields a key.
inline std::string levelStart(int n) { return std::to_string(n) + "_Start"; }
// Only the suffix separates a level's records: level 7 has "7_Start", "7_Complete" and "7_Fail".
inline std::string levelComplete(int n) { return std::to_string(n) + "_Complete"; }
inline std::string levelFail(int n) { return std::to_string(n) + "_Fail"; }
// Set to 1 once the player has tapped through the help pages shown before level n.
inline std::string levelHelpSeen(int n) { return std::to_string(n) + "_HelpSeen"; }
inline std::string pexoNormal(std::string_view pageName) {
  // The page name is copied into a std::string because a literal cannot be joined to a string_view
  // with +. The page "Menu" gives "Pexo_Normal_Menu", and an empty name leaves just the prefix.
  return "Pexo_Normal_" + std::string(pageName);
}
inline std::string gameVideoFileName(int i) { return "GameVideoFileName_" + std::to_string(i); }
// Numbered separately from gameVideoFileName: index 2 gives "MiniGameVideoFileName_2" here and
// "GameVideoFileName_2" there, so the two series can use the same indices without clashing.
inline std::string miniGameVideoFileName(int i) {
  return "MiniGameVideoFileName_" + std::to_string(i);
}

}  // namespace game::keys
