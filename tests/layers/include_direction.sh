#!/usr/bin/env bash
# include_direction.sh SRC_DIR: fails (exit 1, naming each file and line)
# when a file of the platform or core layer includes a header of a layer
# above it (ui/, screens/, cli/, app/), or when a core file, or a platform
# file other than the terminal presenter (platform/term.*), includes a
# curses header. Comments are not includes; both quote forms are looked at.
set -u
src=${1:?usage: include_direction.sh SRC_DIR}
bad=0
upward='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](ui|screens|cli|app)/'
curses='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](ncursesw/|ncurses/)?n?curses(w)?\.h[>"]'
for layer in platform core; do
  [ -d "$src/$layer" ] || continue
  for f in "$src/$layer"/*.cpp "$src/$layer"/*.h; do
    [ -e "$f" ] || continue
    if grep -nE "$upward" "$f" | sed "s|^|${f#"$src"/}:|" | grep .; then bad=1; fi
    case "$layer/$(basename "$f")" in
      platform/term.cpp | platform/term.h) continue ;;
    esac
    if grep -nE "$curses" "$f" | sed "s|^|${f#"$src"/}:|" | grep .; then bad=1; fi
  done
done
if [ "$bad" -ne 0 ]; then
  echo "include_direction: a lower layer includes a header above it (or curses) — see the lines above" >&2
  exit 1
fi
echo "include_direction: platform and core include nothing above them"
