#!/usr/bin/env bash
# Screenshots of every screen of the game at one size, for looking at (not for asserts):
#   tools/screen_shots.sh OUTDIR [WxH]     (default 1280x800; the build in build/)
set -euo pipefail
out=${1:?usage: tools/screen_shots.sh OUTDIR [WxH]}
size=${2:-1280x800}
bin=${TRAINSIM:-build/apps/trainsim/trainsim}
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
shot() {  # name time flags...
  local name=$1 at=$2
  shift 2
  "$bin" --headless --size "$size" --data-dir "$data" --screenshot "$out/$name.png" --at "$at" "$@" 2>/dev/null
  echo "$out/$name.png"
}
script() { printf '%b' "$2" > "$data/$1.txt"; echo "$data/$1.txt"; }
shot splash 1.5
shot welcome 4
shot startup_loading 6 --script "$(script accept '4.0 tap AcceptBtn\n')"
shot title 0.6 --start-scene Title
shot menu 3 --start-scene Menu
shot menu_settings 4 --start-scene Menu --script "$(script settings '3.0 tap settingsbutton\n')"
shot trains 2 --start-scene TrainSelection
shot trains_not_owned 2 --start-scene TrainSelection --train 5
shot levels 1 --start-scene LevelSelection
shot loading 0.2 --level 1
shot level_failed 1.5 --start-scene LevelFailed
# First wins of levels 1 and 2: the second is a rate moment.
shot level_complete 1.5 --start-scene LevelComplete --level 1
shot levels_after_a_win 1 --start-scene LevelSelection
shot rate_popup 2.5 --start-scene LevelComplete --level 2 --script "$(script rate '1.5 tap next\n')"
shot share_popup 2.5 --start-scene LevelComplete --level 3 --script "$(script share '1.5 tap home\n')"
