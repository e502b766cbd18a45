#!/usr/bin/env bash
# Builds the Debian package (Release, installed under /usr) in build/package
# and prints its path. Extra arguments go to cmake's configure step, e.g.
# -DZEVO_WERROR=ON or -DZEVO_PACKAGE_MAINTAINER="Name <address>".
# ZEVO_JOBS sets the build's parallel jobs.
#
# The programs are built with the compiler and linker flags of Debian's own
# packages, hardening among them, which CPack does not ask for:
# dpkg-buildflags gives them (DEB_BUILD_MAINT_OPTIONS chooses, by default
# hardening=+all). CMake reads no CPPFLAGS, so the preprocessor's
# (_FORTIFY_SOURCE) go with the compilers'.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
flags() { dpkg-buildflags --get "$1"; }
cppflags=$(flags CPPFLAGS)
build=build/package
mkdir -p "$build"
log=$build/build.log
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
         -DCMAKE_C_FLAGS="$cppflags $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$cppflags $(flags CXXFLAGS)" \
         -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
         -DZEVO_TESTS=OFF -DZEVO_BENCH=OFF -DZEVO_DOC_GZIP=ON "$@" &&
       cmake --build "$build" -j"${ZEVO_JOBS:-$(nproc)}" &&
       (cd "$build" && cpack -G DEB); } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The package could not be built; the output is above and in $log." >&2
  exit 1
fi
ls "$PWD/$build"/zevo47_*.deb
