#pragma once
// The reminder series: scheduled in full on the first start, fourteen steps from one day to
// four weeks after it, and the small reward pop-up a player sees on opening the game from
// one of the first two.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace game::ads {

// The name notifications carry as their title.
inline constexpr const char* kProductName = "Rail Drive";

class Notifynow : public engine::Component {
 public:
  static Notifynow* Instance;
  static void resetStatics() { Instance = nullptr; }

  std::string title;  // unused: notifications carry the product name
  std::string content;
  std::vector<std::string> Allnotificaiontexts = defaultTexts();
  std::vector<std::int32_t> AllTimervalueinhrs{24, 72, 168, 216, 264, 312, 360, 408, 456, 504, 552, 600, 648, 696};
  std::int32_t Timervalueinhrs = 10;
  std::int32_t Notificationindexvalue = 0;

  static std::vector<std::string> defaultTexts();

  void awake() override;
  void onDestroy() override;
  void OpenRewardPage();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void scheduleSeries();
  void sendCustom(const std::string& callbackData);
};

}  // namespace game::ads
