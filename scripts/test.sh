#!/usr/bin/env bash
# Builds ZEVO-47 with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, then a short fuzz run,
# then the README's run command's build and a Release build, both with
# warnings as errors; the Debian package is made from the Release build and
# installed into scratch places for the install tests.
# Installs the missing Debian packages for all this when run as root.
# Ends with one line that counts what passed and what failed.
# ZEVO_JOBS and ZEVO_CTEST_JOBS set the parallel jobs of the builds and of
# ctest (default: all cores).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test || exit 1
jobs=${ZEVO_JOBS:-$(nproc)}
export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

passed=0
failed=0
summary=()
# note NAME PASSED FAILED: adds a stage's counts to the summary.
note() {
    passed=$((passed + $2))
    failed=$((failed + $3))
    summary+=("$(printf '%-44s %s passed, %s failed' "$1" "$2" "$3")")
}
# stage NAME COMMAND...: runs a step that counts as one check.
stage() {
    local name=$1
    shift
    echo "== $name"
    if "$@"; then note "$name" 1 0; else note "$name" 0 1; fi
}

echo "== build (Debug, sanitizers, warnings as errors)"
if cmake -S . -B build/check -DCMAKE_BUILD_TYPE=Debug -DZEVO_WERROR=ON -DZEVO_SANITIZE=ON >/dev/null &&
   cmake --build build/check -j"$jobs"; then
  note "build (Debug, sanitizers, -Werror)" 1 0
  echo "== ctest"
  ctest_log=build/check/ctest.log
  ctest --test-dir build/check --output-on-failure -j"${ZEVO_CTEST_JOBS:-$(nproc)}" 2>&1 | tee "$ctest_log"
  # "100% tests passed, 0 tests failed out of 395"
  counts=$(sed -n 's/.* \([0-9][0-9]*\) tests failed out of \([0-9][0-9]*\).*/\1 \2/p' "$ctest_log" | tail -n 1)
  if [ -n "$counts" ]; then
    read -r ctest_failed ctest_total <<<"$counts"
    note "ctest" $((ctest_total - ctest_failed)) "$ctest_failed"
  else
    note "ctest (no result line)" 0 1
  fi
else
  note "build (Debug, sanitizers, -Werror)" 0 1
fi

if [ -x tests/fuzz/run_short.sh ]; then
  stage "fuzz (short run of every target)" bash tests/fuzz/run_short.sh build/fuzz
fi

# The README's run command builds the program and every tool it names.
run_build() {
  ZEVO_WERROR=ON bash scripts/run.sh --build-only || return 1
  local missing=
  for program in zevo47 tools/vx47sim/vx47sim tools/demo/vx47demo tools/prn2png/prn2png tools/pagepng/pagepng; do
    [ -x "build/release/$program" ] || missing+=" $program"
  done
  [ -z "$missing" ] || { echo "missing after the run command's build:$missing"; return 1; }
}
stage "run command's build (-Werror, every tool)" run_build

# The Release build, with the tests and benchmarks so that the optimiser
# looks at all the code; the package is made from it.
echo "== Release build (warnings as errors) and package"
if deb=$(bash scripts/package.sh -DZEVO_WERROR=ON -DZEVO_TESTS=ON -DZEVO_BENCH=ON); then
  note "Release build (-Werror) and package" 1 0
  echo "$deb"
  dpkg-deb -I "$deb"
  dpkg-deb -c "$deb"
  echo "== install tests"
  install_log=build/package/install_test.log
  bash tests/install/install_test.sh build/package "$deb" 2>&1 | tee "$install_log"
  counts=$(sed -n 's/^install: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$install_log")
  if [ -n "$counts" ]; then
    read -r install_passed install_failed <<<"$counts"
    note "install tests" "$install_passed" "$install_failed"
  else
    note "install tests (no result line)" 0 1
  fi
else
  note "Release build (-Werror) and package" 0 1
fi

echo "== summary"
printf '%s\n' "${summary[@]}"
echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
