#!/bin/sh
# Each train at full lever from a stand on the drive test for 150 s, then the brake held:
# top speed, the time to 63 % of it and the braking distance, the figures behind
# content::trainModels() (the level checker's timing).
#   tools/levels/measure_trains.sh [BUILD_DIR]
set -eu
bin="${1:-build}/apps/trainsim/trainsim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0.2 touch 0 began @SliderThumb\n0.3 touch 0 moved 0.1 0.99\n150 touch 0 ended\n150.1 press @BrakeBtn\n200 release\n' >"$work/drive.txt"
echo "| train | top speed | seconds to 63 % | brake distance from top |"
echo "|---|---|---|---|"
for t in 1 2 3 4 5 6 7 8; do
  "$bin" --headless --network off --start-scene DriveTest --train "$t" --max-seconds 200 --script "$work/drive.txt" \
    --trace "$work/$t.jsonl" --data-dir "$work/data" >/dev/null 2>&1
  python3 - "$work/$t.jsonl" "$t" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
speed = {r["t"]: r["trainSpeed"] for r in rows}
dist = {r["t"]: r["trainDistance"] for r in rows}
top = speed[150]
t63 = next(k for k in sorted(speed) if speed[k] >= 0.632 * top)
stop = next(k for k in sorted(speed) if k > 150 and speed[k] == 0)
print(f"| {sys.argv[2]} | {top} | {t63} | {dist[stop] - dist[150]:.0f} m |")
PY
done
