#!/bin/sh
# Screenshots of Level1 to look at: the objective page, the lever and camera pop-ups, the
# HUD at speed, the pause panel, a station with its passengers and a crash.
#   tools/levels/level1_screenshots.sh build/apps/trainsim/trainsim OUT_DIR
# The times follow tests/fixtures/levels/level1_train1_win.txt (train 1); a pop-up or the
# pause panel freezes game time, so those pictures are taken at the frozen time.
set -eu
trainsim=$1
out=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
win=$here/tests/fixtures/levels/level1_train1_win.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

shot() {  # NAME SCRIPT AT [more flags]
  name=$1 script=$2 at=$3
  shift 3
  "$trainsim" --headless --level 1 --train 1 --script "$script" --data-dir "$work/$name" \
    --screenshot "$out/$name.png" --at "$at" "$@" > /dev/null 2> "$work/$name.log" ||
    { echo "$name: failed, see below" >&2; tail -5 "$work/$name.log" >&2; exit 1; }
  echo "$out/$name.png"
}

printf '0.5 tap ContinueBtn\n' > "$work/idle.txt"
printf '0.5 tap ContinueBtn\n7.0 tap SliderPopUp\n7.5 touch 0 began @SliderThumb\n7.6 touch 0 moved 0.95 0.95\n7.8 touch 0 ended 0.95 0.95\n' > "$work/go.txt"
awk '$1 < 45.05' "$win" > "$work/pause.txt"
echo '45.05 tap PauseBtn' >> "$work/pause.txt"
{
  printf '0.5 tap ContinueBtn\n3.6 tap SliderPopUp\n4.0 touch 0 began @SliderThumb\n4.1 touch 0 moved 0.95 0.95\n4.3 touch 0 ended 0.95 0.95\n'
  t=50
  while [ $t -lt 1200 ]; do echo "$((t / 10)).$((t % 10)) tap SliderPopUp"; t=$((t + 5)); done
} > "$work/reckless.txt"

# The game time a frozen run stands still at, from its trace (rounded there to 0.01 s, so a
# hair earlier: frames are 1/60 s apart, the first frame at or after it is the frozen one).
frozen_at() {  # SCRIPT SECONDS
  "$trainsim" --headless --level 1 --train 1 --script "$1" --data-dir "$work/trace" --max-seconds "$2" \
    --trace "$work/frozen.jsonl" > /dev/null 2>&1
  tail -1 "$work/frozen.jsonl" | sed 's/.*"gameTime":\([0-9.]*\).*/\1/' | awk '{ printf "%.2f", $1 - 0.01 }'
}

shot objective "$win" 0.3
shot lever_popup "$work/idle.txt" "$(frozen_at "$work/idle.txt" 9)" --max-seconds 10
shot camera_popup "$work/go.txt" "$(frozen_at "$work/go.txt" 30)" --max-seconds 31
shot hud_at_speed "$win" 45
shot pause_panel "$work/pause.txt" "$(frozen_at "$work/pause.txt" 50)" --max-seconds 50
shot station "$win" 59
shot crash "$work/reckless.txt" 58.2
