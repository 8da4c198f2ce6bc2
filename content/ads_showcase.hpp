#pragma once
#include "engine/core/core.hpp"

namespace content {

// A plain menu background on which a tester opens each of the ads layer's pages by key,
// to look at them: 1 interstitial, 2 rewarded video, 3 rate, 4 share, 6 social panel,
// 7 toast, 8 more-games page, 9 web exit page; the back key (with --network off) opens the
// exit pop-up.
void buildAdsShowcase(engine::SceneBuild& build);

}  // namespace content
