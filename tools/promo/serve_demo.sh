#!/usr/bin/env bash
# Serves a demo set of the remote documents and promotion media on this machine, so that the
# menu-ad page, mini videos and more-games tiles can be seen without the makers' servers.
# Our own pictures and clips stand in for the promoted games'.
#   tools/promo/serve_demo.sh [PORT]        (default 8765; Ctrl+C stops it)
# then, in another shell:
#   build/apps/trainsim/trainsim --config-base http://127.0.0.1:8765 --data-dir /tmp/promo-data
set -euo pipefail
PORT=${1:-8765}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
BASE="http://127.0.0.1:$PORT"
mkdir -p "$WORK/ads2018" "$WORK/img" "$WORK/media"
cp "$ROOT/assets/ui/title_logo.png" "$WORK/img/promo1.png"
cp "$ROOT/assets/ui/bg_menu.png" "$WORK/img/promo2.png"
cp "$ROOT/assets/ui/panel_welcome.png" "$WORK/img/promo3.png"
cp "$ROOT/assets/video/SplashVideo.mp4" "$WORK/media/house1.mp4"
cp "$ROOT/tests/fixtures/video/pattern.mp4" "$WORK/media/mini1.mp4"
cp "$ROOT/assets/video/SplashVideo.mp4" "$WORK/media/mini2.mp4"
printf '{"country":"Norway"}' > "$WORK/location.json"
cat > "$WORK/ads2018/allcomman.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<GameData>
  <PopUpLvls RateInLvls="2_5_9" ShareInLvls="3_7" Unlockupgradevideo="3_6_10_15"/>
  <Coins RateCoins="500" ShareCoins="300"/>
  <TarnAds On="0"/>
  <VelmoAds ID="trainsim-video-game"/>
  <AppReview On="0"/>
  <AdType RotationType="1_2_5" RotationRewardType="2_3"/>
  <Desc RateDesc="Enjoying the ride? Rate us and get 500 coins." ShareDesc="Share the game with your friends and get 300 coins."/>
  <Addelay lcaddelay="0.5" lfaddelay="0.5" prelfdelay="0" upldelay="0" AdCallDelay="0.5" Addelay="90" AdStartdelay="60"/>
  <shareLink urlFB="https://share.example.net/trainsim"/>
  <AdIn pages="1_0_0_4_0_6" MenuAdInPages="1_0_0_1_0" startFrom="0" moregames="1" IsMenuAdOnlyOnce="1"/>
  <GamesAds video1="$BASE/media/house1.mp4" videoLink1="market://details?id=net.example.raildrive.freight" FileName1="house_demo"/>
  <MiniGamesAds video1="$BASE/media/mini1.mp4" videoLink1="market://details?id=net.example.raildrive.metro" FileName1="mini_demo1"
                video2="$BASE/media/mini2.mp4" videoLink2="market://details?id=net.example.raildrive.freight" FileName2="mini_demo2"
                AdSessionStartCount="0" AdStartdelay="0"/>
</GameData>
XML
cat > "$WORK/ads2018/Driving.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<games>
  <common MgLink="market://search?q=pub:Railwright%20Studio" exitLink="market://details?id=net.example.raildrive"/>
  <LandScape mimg1="$BASE/img/promo1.png" linkto1="market://details?id=net.example.raildrive.metro"
             mimg2="$BASE/img/promo2.png" linkto2="market://details?id=net.example.raildrive.freight"/>
  <moregames mgImgLink1="$BASE/img/promo1.png" mgImgLink2="$BASE/img/promo2.png" mgImgLink3="$BASE/img/promo3.png"
             mgLinkto1="market://details?id=net.example.raildrive.metro" mgLinkto2="market://details?id=net.example.raildrive.freight"
             mgLinkto3="market://details?id=net.example.raildrive.tram"/>
</games>
XML
echo "serving the demo documents on $BASE (Ctrl+C stops)"
cd "$WORK" && python3 -m http.server "$PORT" --bind 127.0.0.1
