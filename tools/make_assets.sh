#!/usr/bin/env bash
# Regenerates the game's own pictures, sounds and splash video from nothing:
#   tools/make_assets.sh            everything, into assets/
#   tools/make_assets.sh ui|audio|video
# Needs the tool packages: scripts/setup.sh --tools. Uses Debian's /usr/bin/python3 (it
# has PIL), not whatever python3 comes first on PATH.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
py=/usr/bin/python3
what=${1:-all}
sheet=${SHEET:-${TMPDIR:-/tmp}/trainsim-ui-sheet.png}

if [[ $what == all || $what == ui ]]; then
  $py "$root/tools/art/ui.py" "$root/assets/ui" --sheet "$sheet"
  echo "ui: contact sheet in $sheet"
fi
if [[ $what == all || $what == audio ]]; then
  "$root/tools/audio/make_audio.sh" "$root/assets/audio"
  $py "$root/tools/audio/check_audio.py" "$root/assets/audio" --readme "$root/assets/audio/README.md"
fi
if [[ $what == all || $what == video ]]; then
  mkdir -p "$root/assets/video"
  $py "$root/tools/art/splash.py" "$root/assets/video/SplashVideo.mp4"
fi
