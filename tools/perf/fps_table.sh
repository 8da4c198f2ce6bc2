#!/bin/sh
# The game's own frame counter over windowed runs, as a tester would read it: the drive test
# with the train at half lever and Level1 played by the careful autopilot, each drawn by
# Mesa's software rasteriser on the given cores, once through the offscreen video driver and
# once in an X server of its own (Xvfb, when installed). The trace holds the counter of every
# second; the table gives the median and the lowest fps and the slowest frame seen, leaving
# out the first seconds (loading, shader compiles).
#   tools/perf/fps_table.sh [BUILD_DIR] [SECONDS] [CORES]
#   tools/perf/fps_table.sh build 30 4,5     # two rasteriser threads on cores 4 and 5
set -eu
bin="${1:-build}/apps/trainsim/trainsim"
seconds="${2:-30}"
cores="${3:-0,1}"
skip="${SKIP_SECONDS:-5}"
threads=$(echo "$cores" | tr ',' '\n' | wc -l)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0.2 touch 0 began @SliderThumb\n0.3 touch 0 moved 0.1 0.6\n0.5 touch 0 ended\n' >"$work/drive.txt"

echo "| run | display | fps median | fps lowest | slowest frame (ms) | seconds counted |"
echo "|---|---|---|---|---|---|"
run() {  # name display flags...
  name="$1" display="$2"
  shift 2
  rm -rf "$work/data" "$work/trace"
  if [ "$display" = offscreen ]; then
    taskset -c "$cores" env LP_NUM_THREADS="$threads" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "$bin" --network off --data-dir "$work/data" --max-seconds "$seconds" --show-fps --trace "$work/trace" "$@" \
      >"$work/log" 2>&1 || true
  else
    command -v xvfb-run >/dev/null 2>&1 || { echo "| $name | Xvfb | not installed | | | |"; return; }
    taskset -c "$cores" env LP_NUM_THREADS="$threads" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
      xvfb-run -a -s "-screen 0 1280x800x24" \
      "$bin" --network off --data-dir "$work/data" --max-seconds "$seconds" --show-fps --trace "$work/trace" "$@" \
      >"$work/log" 2>&1 || true
  fi
  python3 - "$name" "$display" "$work/trace" "$skip" <<'PY'
import json, statistics, sys
name, display, trace, skip = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
rows = []
try:
    rows = [json.loads(l) for l in open(trace) if l.strip()]
except OSError:
    pass
seen = [r for r in rows if r.get("fps") and r.get("t", 0) >= skip]
if not seen:
    print(f"| {name} | {display} | no counter in the trace | | | 0 |")
    sys.exit(0)
fps = [r["fps"] for r in seen]
slowest = max(r.get("slowestFrameMs", 0) for r in seen)
print(f"| {name} | {display} | {statistics.median(fps):g} | {min(fps)} | {slowest:.1f} | {len(seen)} |")
PY
}
for display in offscreen xvfb; do
  run "DriveTest, train 1 at half lever" "$display" --start-scene DriveTest --train 1 --script "$work/drive.txt"
  run "Level1, train 1, careful autopilot" "$display" --level 1 --train 1 --autopilot careful
done
