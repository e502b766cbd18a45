#!/usr/bin/env bash
# Builds ZEVO-47 with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then a short fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build/check -DCMAKE_BUILD_TYPE=Debug -DZEVO_WERROR=ON -DZEVO_SANITIZE=ON >/dev/null
cmake --build build/check -j"$(nproc)"
ctest --test-dir build/check --output-on-failure -j"$(nproc)"
if [ -x tests/fuzz/run_short.sh ]; then
  bash tests/fuzz/run_short.sh build/fuzz
fi
