#!/bin/sh
# The per-level benchmark table: every level driven by the careful autopilot with train 1,
# headless on one core, timed whole (wall and CPU time, and game seconds per wall second),
# next to the time to build the level from its file (bench_levels, cold and warm).
#   tools/levels/level_speed.sh [BUILD_DIR] [CORE] [LEVELS...]
set -eu
build=${1:-build}
core=${2:-8}
shift 2 2>/dev/null || shift $#
levels=${*:-$(seq 1 20)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/apps/trainsim/trainsim" "$work/trainsim"
taskset -c "$core" "$build/bench/bench_levels" --benchmark_filter=BM_BuildLevel --benchmark_format=json \
  > "$work/build.json" 2>/dev/null
echo "| level | game s | wall s | CPU s | speed | build, first (ms) | build, again (ms) |"
echo "|---|---|---|---|---|---|---|"
for level in $levels; do
  /usr/bin/time -f "%e %U %S" -o "$work/time$level" taskset -c "$core" "$work/trainsim" --headless --network off \
    --level "$level" --train 1 --autopilot careful --until-scene LevelComplete --max-seconds 1200 \
    --data-dir "$work/data$level" --trace "$work/trace$level.jsonl" > /dev/null 2>&1 || true
  python3 - "$level" "$work/time$level" "$work/trace$level.jsonl" "$work/build.json" <<'PY'
import json, sys
level, timing, trace, build = sys.argv[1:]
wall, user, system = (float(x) for x in open(timing).read().split()[-3:])
rows = [json.loads(l) for l in open(trace) if l.strip()]
game = rows[-1]["gameTime"] if rows else 0.0
bench = json.load(open(build)).get("benchmarks", [])
mine = [b for b in bench if b["name"].split("/")[-1] == level]
first = mine[0].get("cold_ms", 0.0) if mine else 0.0
again = mine[0]["real_time"] if mine else 0.0
print(f"| Level{level} | {game:.0f} | {wall:.1f} | {user + system:.1f} | {game / wall:.0f}x | {first:.1f} | {again:.1f} |")
PY
done
