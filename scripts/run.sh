#!/usr/bin/env bash
# Builds ZEVO-47 and its tools (installing the missing Debian packages that
# building and running need, when run as root) and starts it on the
# built-in demo calculator. Extra arguments go to zevo47.
# --build-only (first argument) builds and stops; ZEVO_WERROR=ON makes
# warnings errors; ZEVO_JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
mkdir -p build/release
log=build/release/build.log
# The build says nothing unless it fails.
if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVO_TESTS=OFF -DZEVO_BENCH=OFF \
         -DZEVO_WERROR="${ZEVO_WERROR:-OFF}" &&
       cmake --build build/release -j"${ZEVO_JOBS:-$(nproc)}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; its output is above and in $log." >&2
  exit 1
fi
if [ "${1:-}" = --build-only ]; then
  exit 0
fi
exec build/release/zevo47 --demo "$@"
