#!/usr/bin/env bash
# include_direction_selftest.sh CHECKER WORK_DIR: builds small source trees
# and expects the checker to pass the sound one and to fail each faulty one,
# naming the faulty line.
set -u
checker=$1
work=$2
rm -rf "$work"
fail=0

# make_tree DIR: a sound tree: each layer includes its own and the ones
# below, the presenter includes curses, a comment names a header above, and
# the application includes every layer.
make_tree() {
  mkdir -p "$1/platform" "$1/core" "$1/ui" "$1/screens" "$1/cli" "$1/app"
  printf '#include "platform/clock.h"\n#include <cstdint>\n' >"$1/platform/wait.cpp"
  printf '#include <curses.h>\n#include "platform/video.h"\n' >"$1/platform/term.cpp"
  printf '#include "core/varfile.h"\n#include "platform/dosfile.h"\n// not "ui/window.h"\n' >"$1/core/store.cpp"
  printf '#include "core/store.h"\n#include "ui/screen.h"\n' >"$1/ui/window.cpp"
  printf '#include "ui/window.h"\n#include "core/store.h"\n#include "screens/state.h"\n' >"$1/screens/setup.cpp"
  printf '#include "cli/cli.h"\n#include "core/send.h"\n#include "platform/clock.h"\n' >"$1/cli/cli_send.cpp"
  printf '#include "screens/setup.h"\n#include "cli/cli.h"\n#include "ui/window.h"\n#include "platform/term.h"\n' >"$1/app/app.cpp"
}

make_tree "$work/sound"
if ! bash "$checker" "$work/sound" >/dev/null 2>&1; then
  echo "the sound tree was refused:"; bash "$checker" "$work/sound"; fail=1
fi

# Each case: a file, the line it gets, the text the checker must name.
cases=(
  'core/store.cpp|#include "ui/window.h"|core/store.cpp:4:'
  'core/naming.h|#include "screens/naming_dialogs.h"|core/naming.h:1:'
  'platform/wait.cpp|#  include "app/state.h"|platform/wait.cpp:3:'
  'platform/dosfile.cpp|#include "core/result.h"|platform/dosfile.cpp:1:'
  'core/export.cpp|#include <cli/options.h>|core/export.cpp:1:'
  'core/listing.cpp|#include <ncursesw/curses.h>|core/listing.cpp:1:'
  'platform/video.cpp|#include <ncurses.h>|platform/video.cpp:1:'
  'ui/window.cpp|#include "screens/menus.h"|ui/window.cpp:3:'
  'ui/field.cpp|#include "app/app.h"|ui/field.cpp:1:'
  'screens/setup.cpp|#include "app/settings.h"|screens/setup.cpp:4:'
  'screens/menus.cpp|#include "cli/cli.h"|screens/menus.cpp:1:'
  'cli/cli_send.cpp|#include "ui/window.h"|cli/cli_send.cpp:4:'
  'cli/cli_send.cpp|#include "screens/screen_frontend.h"|cli/cli_send.cpp:4:'
  'cli/cli.cpp|#include "app/state.h"|cli/cli.cpp:1:'
  'app/app.cpp|#include <curses.h>|app/app.cpp:5:'
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$c"
  n=$((n + 1))
  dir="$work/fault$n"
  make_tree "$dir"
  echo "$line" >>"$dir/$file"
  out=$(bash "$checker" "$dir" 2>&1)
  status=$?
  if [ "$status" -eq 0 ] || ! grep -qF "$want" <<<"$out"; then
    echo "not caught: $line in $file (status $status):"; echo "$out"; fail=1
  fi
done
rm -rf "$work"
exit "$fail"
