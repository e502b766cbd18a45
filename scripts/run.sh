#!/usr/bin/env bash
# Builds ZEVO-47 and its tools (installing the missing Debian packages that
# building and running need, when run as root) and starts it on the
# built-in demo calculator. Extra arguments go to zevo47.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
mkdir -p build/release
log=build/release/build.log
# The build says nothing unless it fails.
if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVO_TESTS=OFF -DZEVO_BENCH=OFF &&
       cmake --build build/release -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; its output is above and in $log." >&2
  exit 1
fi
exec build/release/zevo47 --demo "$@"
