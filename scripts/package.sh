#!/usr/bin/env bash
# Builds the Debian package (Release, installed under /usr) in build/package
# and prints its path. Extra arguments go to cmake's configure step, e.g.
# -DZEVO_WERROR=ON. ZEVO_JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
build=build/package
mkdir -p "$build"
log=$build/build.log
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
         -DZEVO_TESTS=OFF -DZEVO_BENCH=OFF -DZEVO_MAN_GZIP=ON "$@" &&
       cmake --build "$build" -j"${ZEVO_JOBS:-$(nproc)}" &&
       (cd "$build" && cpack -G DEB); } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The package could not be built; the output is above and in $log." >&2
  exit 1
fi
ls "$PWD/$build"/zevo47_*.deb
