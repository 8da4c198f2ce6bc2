#!/bin/sh
# Two pictures of every level to look at side by side: as the intro hands over, and with the
# train standing at its last station (the destination), both driven by the careful
# autopilot with train 1. A first run of each level finds, from its trace, when the train
# stands there; the pictures are then taken on runs of their own.
#   tools/levels/level_screenshots.sh [BUILD_DIR] OUT_DIR [LEVELS...]
set -eu
build=${1:-build}
out=$2
shift 2
levels=${*:-$(seq 1 20)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/apps/trainsim/trainsim" "$work/trainsim"
mkdir -p "$out"

run() {  # LEVEL NAME [more flags]
  level=$1 name=$2
  shift 2
  "$work/trainsim" --headless --network off --level "$level" --train 1 --autopilot careful \
    --data-dir "$work/$name" "$@" > /dev/null 2> "$work/$name.log" ||
    { echo "level $level, $name: failed" >&2; tail -5 "$work/$name.log" >&2; return 1; }
}

for level in $levels; do
  run "$level" "trace$level" --until-scene LevelComplete --max-seconds 1200 --trace "$work/trace$level.jsonl"
  # The last second of the level scene, less one: the stop has been counted and the view
  # has gone to the station, the result screen comes next.
  at=$(python3 - "$work/trace$level.jsonl" "$level" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
rows = [r for r in rows if r.get("scene") == "Level" + sys.argv[2]]
print(max(1.0, rows[-1]["gameTime"] - 1.0))
PY
)
  run "$level" "start$level" --screenshot "$out/level${level}_start.png" --at 6
  run "$level" "end$level" --screenshot "$out/level${level}_end.png" --at "$at" --until-scene LevelComplete --max-seconds 1200
  echo "$out/level${level}_start.png $out/level${level}_end.png (at $at s)"
done
