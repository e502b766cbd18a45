#!/usr/bin/env bash
# Builds ZEVO-47 (installing missing Debian packages when run as root) and
# starts it on the built-in demo calculator. Extra arguments go to zevo47.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVO_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zevo47 vx47sim >/dev/null
exec build/release/zevo47 --demo "$@"
