#!/usr/bin/env bash
# Builds the benchmark programs (Release, into build/bench) and runs those
# that measure the program's costs beside the line's: the command line's
# send of one small variable, storing into a large folder, the terminal's
# bytes, the progress line, list, and export and import of the largest
# variables. Each figure is a ratio measured in
# this one run; the script ends with one line per figure (its value, its
# target and whether it meets it) and exits 1 when one does not. About a
# minute on top of the build. Not part of the test suite: figures of time
# depend on the machine and its load.
# ZEVO_JOBS sets the build's parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
out=build/bench
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DZEVO_TESTS=ON -DZEVO_BENCH=ON >/dev/null
cmake --build "$out" -j"${ZEVO_JOBS:-$(nproc)}" --target zevo47_cli_bench zevo47_store_bench zevo47_term_bench >/dev/null
for program in cli store term; do
  "$out/tests/bench/zevo47_${program}_bench" --benchmark_out="$out/$program.json" --benchmark_out_format=json
done

# figure NAME FILE TARGET TEXT: the largest value of counter NAME in FILE
# against its target (at most TARGET).
failed=0
summary=()
figure() {
  local value
  value=$(grep -o "\"$1\": [-0-9.eE+]*" "$out/$2.json" | awk '{ if (NR == 1 || $2 > max) max = $2 } END { print max }')
  local met=yes
  awk -v v="$value" -v t="$3" 'BEGIN { exit !(v <= t) }' || { met=no; failed=1; }
  summary+=("$(printf '%-22s %8.3f  (at most %s: %s)  %s' "$1" "$value" "$3" "$met" "$4")")
}
figure send_one_ratio cli 1.1 "zevo47 send of one small variable over the ideal line time"
figure store_ratio store 10 "30 received variables into 100,000 files over into none"
figure pulldown_ratio term 1.1 "Send pull-down's bytes on 80 x 24 over 80 x 25"
figure repaint_ratio term 1.3 "a full repaint's bytes over the least it needs"
figure progress_per_second cli 10.5 "progress line redraws a second during a 16 KB send"
figure list_memory_ratio cli 1 "zevo47 list of 100,000 files, memory over ls -l"
figure list_time_ratio cli 1 "zevo47 list of 100,000 files, time over ls -l"
figure text_import_ratio cli 5 "zevo47 import of the largest variables' text, CSV, JSON over cat"
figure text_export_ratio cli 5 "zevo47 export of the largest variables as text, CSV, JSON over cat"
echo "== figures"
printf '%s\n' "${summary[@]}"
exit "$failed"
