#!/bin/sh
# Peak resident memory of windowed runs (the offscreen video driver, so Mesa's software
# rasteriser draws them), as /usr/bin/time reports it: the drive test with the train
# driven at half lever, Level1 played by the careful autopilot, and a first start that
# waits on the welcome page. Prints one row per run and the budget; exits 1 when a run
# goes over it.
#   tools/memory/peak_rss.sh [BUILD_DIR] [SECONDS]
#   CORES=4,5 tools/memory/peak_rss.sh build     # pinned, with two rasteriser threads
#   BUDGET_MB=160 tools/memory/peak_rss.sh       # another budget
#   SHADER_CACHE=cold tools/memory/peak_rss.sh   # Mesa's shader cache empty for every run
#   SHADER_CACHE=warm tools/memory/peak_rss.sh   # ... filled by an unmeasured run of each first
set -eu
bin="${1:-build}/apps/trainsim/trainsim"
seconds="${2:-30}"
budget_mb="${BUDGET_MB:-150}"
cores="${CORES:-}"
cache="${SHADER_CACHE:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0.2 touch 0 began @SliderThumb\n0.3 touch 0 moved 0.1 0.6\n0.5 touch 0 ended\n' >"$work/drive.txt"

pin() {
  if [ -n "$cores" ]; then
    threads=$(echo "$cores" | tr ',' '\n' | wc -l)
    taskset -c "$cores" env LP_NUM_THREADS="$threads" "$@"
  else
    "$@"
  fi
}

over=0
echo "| run | peak RSS (MiB) | peak RSS (MB) | budget (MB) |"
echo "|---|---|---|---|"
run() {
  name="$1"
  shift
  rm -rf "$work/data"
  case "$cache" in
    cold) rm -rf "$work/cache" && export MESA_SHADER_CACHE_DIR="$work/cache" ;;
    warm) export MESA_SHADER_CACHE_DIR="$work/cache" ;;
  esac
  pin env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/bin/time -f '%M' -o "$work/rss" \
    "$bin" --network off --data-dir "$work/data" --max-seconds "$seconds" "$@" >"$work/log" 2>&1 || true
  kib=$(tail -n 1 "$work/rss")
  mb=$(( kib * 1024 / 1000000 ))
  flag=""
  if [ "$mb" -gt "$budget_mb" ]; then flag=" OVER"; over=1; fi
  echo "| $name | $(( kib / 1024 )) | $mb | $budget_mb$flag |"
}
runs() {
  run "DriveTest, train 1 at half lever" --start-scene DriveTest --train 1 --script "$work/drive.txt"
  run "Level1, train 1, careful autopilot" --level 1 --train 1 --autopilot careful
  run "first start, welcome page"
}
if [ "$cache" = warm ]; then
  runs >/dev/null
  over=0
fi
runs
exit "$over"
