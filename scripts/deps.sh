#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as
# root and any is missing; otherwise says which to install.
set -euo pipefail
PACKAGES=(build-essential cmake pkg-config libncurses-dev libpng-dev libgtest-dev googletest
          libbenchmark-dev tmux clang libtiff-tools ghostscript)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Please install these Debian packages first:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
