#!/usr/bin/env bash
# Sets up, builds and runs every test: the optimised build, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs="$(nproc 2>/dev/null || echo 2)"

scripts/build.sh release
ctest --test-dir build --output-on-failure -j "$jobs"

# Tests labelled "heavy" (whole-level runs) prove behaviour, not memory safety: the
# optimised build runs them, the sanitizer build leaves them out to keep CI short.
scripts/build.sh sanitize
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE heavy
