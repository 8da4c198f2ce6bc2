#!/bin/bash
# The whole table: every level driven by the careful autopilot with every train (it must
# win), by the reckless one (it must crash) and by the one that never moves (time up).
# Prints one Markdown row per run and a summary; exits 1 when any run ends the wrong way.
#
#   tools/levels/autopilot_table.sh [BUILD_DIR] [JOBS] [LEVELS...]
#   TRAINS="1 8" tools/levels/autopilot_table.sh build 2 1 2 3    # a quicker look
set -eu
build=${1:-build}
jobs=${2:-2}
shift 2 2>/dev/null || shift $#
levels=${*:-$(seq 1 20)}
trains=${TRAINS:-1 2 3 4 5 6 7 8}
[ -x "$build/apps/trainsim/trainsim" ] || { echo "no $build/apps/trainsim/trainsim: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the game: a rebuild while the table runs does not pull it from under it.
cp "$build/apps/trainsim/trainsim" "$work/trainsim"
bin="$work/trainsim"

# One run: LEVEL MODE TRAIN -> a row in $work/rows/LEVEL-MODE-TRAIN
run_one() {
  level=$1 mode=$2 train=$3
  want=LevelComplete
  [ "$mode" = careful ] || want=LevelFailed
  dir="$work/$level-$mode-$train"
  mkdir -p "$dir"
  start=$(date +%s.%N)
  set +e
  "$bin" --headless --network off --level "$level" --train "$train" --autopilot "$mode" --until-scene "$want" \
    --max-seconds 1200 --data-dir "$dir/data" --trace "$dir/trace.jsonl" --dump-store >"$dir/store.json" 2>"$dir/err.txt"
  code=$?
  set -e
  end=$(date +%s.%N)
  python3 - "$level" "$mode" "$train" "$code" "$start" "$end" "$dir" <<'EOF' >"$work/rows/$level-$mode-$train"
import json, sys
level, mode, train, code, start, end, d = sys.argv[1:]
wall = float(end) - float(start)
last = {}
try:
    lines = [l for l in open(d + "/trace.jsonl") if l.strip()]
    # The last line of the level scene: its read-outs as the level ended.
    for l in lines:
        j = json.loads(l)
        if j.get("scene", "").lower().startswith("level") and j.get("scene") not in ("LevelComplete", "LevelFailed"):
            last = j
    game = json.loads(lines[-1])["t"] if lines else 0
except (OSError, ValueError):
    lines, game = [], 0
store = {}
try:
    store = json.load(open(d + "/store.json"))
except (OSError, ValueError):
    pass
reason = store.get("LevelFailCondition", {}).get("value", 0)
want = {"careful": (0, 0), "reckless": (0, 2), "stopped": (0, 3)}[mode]
ok = int(code) == 0 and reason == want[1]
speed = game / wall if wall > 0 else 0
print(f"| Level{level} | {mode} | {train} | {'won' if mode == 'careful' and ok else ('lost ' + str(reason)) if ok else 'WRONG (exit ' + code + ', reason ' + str(reason) + ')'} "
      f"| {last.get('secondsLeft', 0):.0f} | {last.get('LevelXp', 0)} | {last.get('stops', 0)} | {game} | {wall:.1f} | {speed:.0f}x |")
EOF
}

mkdir -p "$work/rows"
export bin work
export -f run_one
for level in $levels; do
  for train in $trains; do echo "$level careful $train"; done
  echo "$level reckless 8"
  echo "$level stopped 1"
done >"$work/runs"
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ <"$work/runs" || true
echo "| level | driver | train | result | seconds left | XP | stops | game s | wall s | speed |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for level in $levels; do
  for f in "$work/rows/$level-"*; do [ -f "$f" ] && cat "$f"; done
done
wrong=$(cat "$work/rows/"* | grep -c WRONG || true)
echo "runs: $(ls "$work/rows" | wc -l), ended the wrong way: $wrong"
[ "$wrong" = 0 ]
