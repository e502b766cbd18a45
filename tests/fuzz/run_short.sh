#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build directory and runs
# each for a short budget under AddressSanitizer and UBSan.
# Usage: tests/fuzz/run_short.sh [build dir, default build-fuzz] [seconds per target, default 20]
# (a relative build dir is taken from the top of the source tree).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-build-fuzz}
case "$build" in /*) ;; *) build="$top/$build" ;; esac
seconds=${2:-20}
targets="fuzz_detokenize fuzz_parse_calc_real fuzz_format_calc_real fuzz_export_var_file fuzz_import_build"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEVO_FUZZ=ON -DZEVO_SANITIZE=ON -DZEVO_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j4 --target $targets >/dev/null

# A seed for the export: one list named L1 holding 1.5.
seed="$build/corpus/fuzz_export_var_file"
mkdir -p "$seed"
printf '\x06\x00\x0c\x00\x04\x02L1\x0c\x00\x01\x00\x00\x00\xfc\x15\x00\x00\x00\x00\x00\x00' >"$seed/list"

status=0
for t in $targets; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  echo "== $t (${seconds}s)"
  if ! (cd "$build" && "$build/tests/fuzz/$t" -max_total_time="$seconds" -max_len=4096 \
        -print_final_stats=1 "$corpus" 2>"$build/$t.log"); then
    echo "$t FAILED; see $build/$t.log"
    tail -n 40 "$build/$t.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$build/$t.log" || true
  fi
done
exit $status
