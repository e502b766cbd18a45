#!/usr/bin/env bash
# include_direction.sh SRC_DIR: fails (exit 1, naming each file and line)
# when a file includes a header of a layer it must not use, or when any
# file but the terminal presenter (platform/term.*) includes curses.
#   platform         no core/, ui/, screens/, cli/, app/
#   core             no ui/, screens/, cli/, app/
#   ui               no screens/, cli/, app/
#   screens          no cli/, app/
#   cli              no ui/, screens/, app/
# The application may include every layer. Comments are not includes; both
# quote forms are looked at.
set -u
src=${1:?usage: include_direction.sh SRC_DIR}
bad=0
forbidden() {
  case "$1" in
    platform) echo 'core|ui|screens|cli|app' ;;
    core) echo 'ui|screens|cli|app' ;;
    ui) echo 'screens|cli|app' ;;
    screens) echo 'cli|app' ;;
    cli) echo 'ui|screens|app' ;;
    *) echo '' ;;
  esac
}
curses='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](ncursesw/|ncurses/)?n?curses(w)?\.h[>"]'
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  above=$(forbidden "$layer")
  for f in "$dir"*.cpp "$dir"*.h; do
    [ -e "$f" ] || continue
    shown=${f#"$src"/}
    if [ -n "$above" ] &&
      grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($above)/" "$f" | sed "s|^|$shown:|" | grep .; then
      bad=1
    fi
    case "$shown" in
      platform/term.cpp | platform/term.h) continue ;;
    esac
    if grep -nE "$curses" "$f" | sed "s|^|$shown:|" | grep .; then bad=1; fi
  done
done
if [ "$bad" -ne 0 ]; then
  echo "include_direction: a layer includes a header it must not (or curses) — see the lines above" >&2
  exit 1
fi
echo "include_direction: every layer includes only what lies below it"
