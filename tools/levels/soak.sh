#!/bin/sh
# The soak: the twenty levels back to back ROUNDS times with the careful autopilot, in one
# process, each result leading on to the next level with the next train. Prints the
# resident memory after every round and checks that the store still reads back.
#   tools/levels/soak.sh [BUILD_DIR] [ROUNDS]
set -eu
bin="${1:-build}/apps/trainsim/trainsim"
rounds="${2:-10}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
set +e
"$bin" --headless --network off --autopilot careful --soak "$rounds" --data-dir "$work/data" --dump-store \
  >"$work/store.json" 2>"$work/err.txt"
code=$?
set -e
grep '^soak:' "$work/err.txt" || true
grep '^trainsim:' "$work/err.txt" || true
echo "exit $code after $(( $(date +%s) - start )) s"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("store reads back:", len(d), "keys")' "$work/store.json"
# The store as the game keeps it, read again by a run that only dumps it.
"$bin" --headless --network off --data-dir "$work/data" --dump-store >"$work/again.json"
cmp -s "$work/store.json" "$work/again.json" && echo "store on disk: the same as at the end of the soak" || {
  echo "store on disk differs from the end of the soak"; exit 1; }
exit "$code"
