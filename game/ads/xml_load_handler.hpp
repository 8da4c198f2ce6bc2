#pragma once
// Fetches the remote documents at start-up, hands them to their readers and downloads the
// pictures and videos they name. Lives on the start-up object for the whole run, so its
// downloads go on after the menu opens.
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "game/ads/dataloader/data_handler.hpp"
#include "game/ads/document_readers.hpp"

namespace game::ads {

class XMLLoadHandler : public engine::Component, private CommonReadEffects {
 public:
  static XMLLoadHandler* Instance;
  static void resetStatics() { Instance = nullptr; }

  pugi::xml_node MainNode;
  pugi::xml_node MainMenuAdNode;
  bool IsXmlDataLoaded = false;
  std::unique_ptr<DataHandler> DataHandlerRef;
  pugi::xml_node MoreGamesNode;
  int NextMGIndex = 0;

  void awake() override;
  void start() override;
  void onDestroy() override;

  engine::Routine LoadAllCommonXMLNew();
  engine::Routine LoadMenuAdXML();
  void ReadAllCommonXmlData();
  void ReadMenuAdXmlData();
  engine::Routine LoadMenuAd(int Index);
  engine::Routine DownloadImg(std::string url, int Index);
  int IsFoundMGLink(int Index) const;
  engine::Routine DownloadVideo(int MiniGameAdIndex);

 private:
  void afterAdIn(bool menuAdInPagesPresent) override;
  void videoFileName(VideoKind kind, int k, std::string_view baseName) override;

  std::shared_ptr<pugi::xml_document> commonDoc_;
  std::shared_ptr<pugi::xml_document> menuAdDoc_;
};

}  // namespace game::ads
