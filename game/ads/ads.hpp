#pragma once
// The door to game/ads: the remote configuration documents, their loading and the media
// cache, the settings they fill, the ad networks and their pages, rewards and pop-ups, and
// the reminder notifications.
#include "game/ads/ad_manager.hpp"
#include "game/ads/ad_network_settings.hpp"
#include "game/ads/ad_page.hpp"
#include "game/ads/links.hpp"
#include "game/ads/popups.hpp"
#include "game/ads/reward_callbacks_handler.hpp"
#include "game/ads/reward_popups.hpp"
#include "game/ads/reward_types.hpp"
#include "game/ads/standin_networks.hpp"
#include "game/ads/ad_types.hpp"
#include "game/ads/ads_object.hpp"
#include "game/ads/all_ads_handler.hpp"
#include "game/ads/dataloader/dataloader.hpp"
#include "game/ads/document_readers.hpp"
#include "game/ads/notifynow.hpp"
#include "game/ads/promotion.hpp"
#include "game/ads/remote_config.hpp"
#include "game/ads/value_parsing.hpp"
#include "game/ads/video_cache.hpp"
#include "game/ads/xml_load_handler.hpp"
