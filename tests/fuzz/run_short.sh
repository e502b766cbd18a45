#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build directory and runs
# each for a short budget under AddressSanitizer and UBSan, four at a time.
# Usage: tests/fuzz/run_short.sh [build dir, default build-fuzz] [seconds per target, default 20]
# (a relative build dir is taken from the top of the source tree).
#
# Each target starts from the seed inputs in tests/fuzz/corpus/<target>/
# (read only) and keeps what it learns in <build>/corpus/<target>/. A crash,
# leak, time-out or memory blow-up is written to <build>/artifacts/ as
# <target>-crash-<hash> (and so on); any such file, old or new, fails the
# run with its name and the target's log, so no finding goes unseen.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-build-fuzz}
case "$build" in /*) ;; *) build="$top/$build" ;; esac
seconds=${2:-20}
targets="fuzz_detokenize fuzz_parse_calc_real fuzz_format_calc_real fuzz_export_var_file fuzz_import_build
fuzz_link_peer fuzz_scan_dir fuzz_printer_stream fuzz_text_import"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEVO_FUZZ=ON -DZEVO_SANITIZE=ON -DZEVO_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j4 --target $targets >/dev/null

artifacts="$build/artifacts"
mkdir -p "$artifacts"

# Every target keeps its working directory: its seeds, named relative to the
# top of the tree, replay from there, and nothing is left there.
before=$(ls -A "$top")
for t in $targets; do
  if ! (cd "$top" && "$build/tests/fuzz/$t" -runs=0 -artifact_prefix="$artifacts/$t-" "tests/fuzz/corpus/$t" \
        >"$build/$t.replay.log" 2>&1); then
    echo "$t FAILED to replay its seeds from tests/fuzz/corpus/$t; see $build/$t.replay.log"
    tail -n 20 "$build/$t.replay.log"
    exit 1
  fi
done
if [ "$(ls -A "$top")" != "$before" ]; then
  echo "a fuzz target left files in $top:"
  diff <(echo "$before") <(ls -A "$top") || true
  exit 1
fi

# Runs one target; its exit status is the fuzzer's.
run_one() {
  local t=$1 corpus="$build/corpus/$1" seeds="$here/corpus/$1"
  mkdir -p "$corpus"
  [ -d "$seeds" ] || seeds=""
  # shellcheck disable=SC2086
  (cd "$build" && "$build/tests/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
     -artifact_prefix="$artifacts/$t-" -print_final_stats=1 "$corpus" $seeds >"$build/$t.log" 2>&1)
}

status=0
running=0
declare -A pid_of
for t in $targets; do
  echo "== $t (${seconds}s)"
  run_one "$t" &
  pid_of[$t]=$!
  running=$((running + 1))
  if [ "$running" -ge 4 ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
for t in $targets; do
  if ! wait "${pid_of[$t]}"; then
    echo "$t FAILED; see $build/$t.log"
    tail -n 40 "$build/$t.log"
    status=1
  else
    echo "$t: $(grep -E 'stat::number_of_executed_units' "$build/$t.log" || echo 'no statistics')"
  fi
done

found=$(find "$artifacts" -type f | sort)
if [ -n "$found" ]; then
  echo "FUZZ FINDINGS (inputs that crashed, leaked or hung):"
  echo "$found"
  status=1
fi
exit $status
