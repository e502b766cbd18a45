#!/usr/bin/env bash
# Installs the Debian packages that building and running need ("run", the
# default), that and what making the Debian package needs ("package"), or
# all that and the test tools ("test"), when run as root and any is
# missing; otherwise says which to install.
# Usage: scripts/deps.sh [run|package|test]
set -euo pipefail
RUN_PACKAGES=(build-essential cmake pkg-config libncurses-dev libpng-dev)
PACKAGE_PACKAGES=(dpkg-dev)
TEST_PACKAGES=(libgtest-dev googletest libbenchmark-dev tmux clang libtiff-tools ghostscript
               groff-base man-db bash-completion zsh lintian ser2net jq)
case "${1:-run}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  package) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: scripts/deps.sh [run|package|test]" >&2; exit 2 ;;
esac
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
