#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to trainsim (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
# Until the menus are built, a plain start drives the test route.
if [[ $# -eq 0 ]]; then set -- --start-scene DriveTest; fi
exec build/apps/trainsim/trainsim "$@"
