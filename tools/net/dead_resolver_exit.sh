#!/usr/bin/env bash
# How long a headless run takes to exit when the name server never answers.
#   tools/net/dead_resolver_exit.sh [TRAINSIM] [SECONDS]
# Needs root: the run gets a mount namespace of its own whose /etc/resolv.conf points at
# a local UDP port that swallows every query (nothing on the machine changes).
set -euo pipefail
BIN=${1:-build/apps/trainsim/trainsim}
SECONDS_OF_PLAY=${2:-10}
WORK=$(mktemp -d)
trap 'kill "$SINK" 2>/dev/null || true; rm -rf "$WORK"' EXIT

python3 - "$WORK/ready" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.77", 53))
open(sys.argv[1], "w").close()
while True:
    s.recv(4096)  # never answers
PY
SINK=$!
for _ in $(seq 50); do [[ -e "$WORK/ready" ]] && break; sleep 0.1; done
printf 'nameserver 127.0.0.77\noptions timeout:5 attempts:2\n' > "$WORK/resolv.conf"

unshare -m bash -c "
  mount --bind '$WORK/resolv.conf' /etc/resolv.conf
  start=\$(date +%s.%N)
  '$BIN' --headless --max-seconds $SECONDS_OF_PLAY --network on --data-dir '$WORK/data' \
      --config-base http://remote-config.invalid-host.test --log '$WORK/log.txt' || true
  end=\$(date +%s.%N)
  echo \"exit after \$(echo \"\$end - \$start\" | bc) s of wall time for $SECONDS_OF_PLAY s of headless play\"
"
grep -c "http: GET" "$WORK/log.txt" | sed 's/^/failed requests logged: /'
