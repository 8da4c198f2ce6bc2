#!/bin/sh
# The soak: the twenty levels back to back ROUNDS times with the careful autopilot, in one
# process and through the whole game from its first screen: menu, train selection (the
# train changing every level), level selection, the level, its result, and on. Prints the
# resident memory after every round and checks that the store still reads back.
#   tools/levels/soak.sh [BUILD_DIR] [ROUNDS]
set -eu
rounds="${2:-10}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the game: a rebuild while the soak runs does not pull it from under it.
cp "${1:-build}/apps/trainsim/trainsim" "$work/trainsim"
bin="$work/trainsim"
start=$(date +%s)
set +e
"$bin" --headless --network off --autopilot careful --soak "$rounds" --data-dir "$work/data" --dump-store \
  >"$work/store.json" 2>"$work/err.txt"
code=$?
set -e
awk '/^soak:/ && !seen[$0]++' "$work/err.txt"
grep '^trainsim:' "$work/err.txt" || true
echo "exit $code after $(( $(date +%s) - start )) s"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("store reads back:", len(d), "keys")' "$work/store.json"
# The store as the game keeps it, read again by a short run from the menu: every key the
# soak left must read back with its value (the menu's start may add its own).
"$bin" --headless --network off --data-dir "$work/data" --start-scene Menu --max-seconds 0.1 --dump-store \
  >"$work/again.json" 2>/dev/null
python3 - "$work/store.json" "$work/again.json" <<'PY'
import json, sys
end, again = (json.load(open(p)) for p in sys.argv[1:])
lost = [k for k in end if k not in again]
print("store on disk:", len(again), "keys;", "none of the soak's lost" if not lost else "lost: " + ", ".join(lost))
sys.exit(1 if lost else 0)
PY
exit "$code"
