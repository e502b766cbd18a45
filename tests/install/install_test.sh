#!/usr/bin/env bash
# Install tests: installs a configured build into a scratch prefix and runs
# the installed programs from there (with the build and source trees out of
# reach), lints the manual pages, checks the completions, checks that the
# README names every package scripts/deps.sh installs, and looks into
# the Debian package: its fields, its files, and a working program after
# unpacking it into a scratch root.
# Usage: install_test.sh BUILD_DIR DEB_FILE
# Prints one "ok"/"FAIL" line per check and a closing count; exits 1 on any
# failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(realpath "$1")
deb=$(realpath "$2")
work=$(mktemp -d)
tmux_socket="zevo47-install-$$"
cleanup() {
    tmux -L "$tmux_socket" kill-server 2>/dev/null
    [[ -n ${sim_pid:-} ]] && kill "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
# pass NAME / fail NAME WHY: one line per check.
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }

# A build without the tests needs neither GoogleTest nor Google Benchmark.
if out=$(cmake -S "$top" -B "$work/no-tests" -DZEVO_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
         -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON 2>&1); then
    pass "-DZEVO_TESTS=OFF configures without GoogleTest"
else
    fail "-DZEVO_TESTS=OFF configures without GoogleTest" "$(grep -A3 'CMake Error' <<<"$out" | head -n 8)"
fi

# A maintainer field that Debian would not take is refused when the build
# is configured, not found by lintian afterwards.
if out=$(cmake -S "$top" -B "$work/bad-maintainer" -DZEVO_TESTS=OFF -DZEVO_PACKAGE_MAINTAINER="the team" 2>&1); then
    fail "a maintainer without an address is refused" "cmake configured it"
elif grep -q "ZEVO_PACKAGE_MAINTAINER is 'the team'" <<<"$out"; then
    pass "a maintainer without an address is refused"
else
    fail "a maintainer without an address is refused" "$(grep -A3 'CMake Error' <<<"$out" | head -n 8)"
fi

# The README's set-up names every Debian package that scripts/deps.sh installs.
unnamed=
for package in $(sed -n '/^[A-Z_]*PACKAGES=(/,/)/p' "$top/scripts/deps.sh" | sed 's/^[A-Z_]*PACKAGES=(//; s/)//'); do
    grep -qF "\`$package\`" "$top/README.md" || unnamed+=" $package"
done
if [[ -z $unnamed ]]; then pass "README names every package of scripts/deps.sh"
else fail "README names every package of scripts/deps.sh" "not named:$unnamed"; fi

# The version, from the one place that sets it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "FAIL no project version in $build/CMakeCache.txt"; exit 1; }

prefix=$work/prefix
if ! out=$(cmake --install "$build" --prefix "$prefix" --strip 2>&1); then
    echo "FAIL cmake --install: $out"
    exit 1
fi
pass "cmake --install into a scratch prefix"

# The manual pages, the changelog and the longer documents are compressed
# when the build says so (the package's are); the copyright never is.
gz=
grep -q '^ZEVO_DOC_GZIP:BOOL=ON$' "$build/CMakeCache.txt" && gz=.gz
man_ext=.1$gz
doc_files="share/doc/zevo47/README.md$gz share/doc/zevo47/changelog$gz share/doc/zevo47/docs/cli.md$gz
share/doc/zevo47/docs/text-formats.md$gz share/doc/zevo47/copyright"
expected_files="bin/zevo47 bin/vx47sim bin/vx47demo bin/prn2png
share/man/man1/zevo47$man_ext share/man/man1/vx47sim$man_ext share/man/man1/vx47demo$man_ext
share/man/man1/prn2png$man_ext share/bash-completion/completions/zevo47 $doc_files"
missing=
for f in $expected_files; do [[ -f $prefix/$f ]] || missing+=" $f"; done
zsh_file=$(find "$prefix/share/zsh" -name _zevo47 2>/dev/null | head -n 1)
[[ -n $zsh_file ]] || missing+=" share/zsh/.../_zevo47"
if [[ -z $missing ]]; then pass "installed files in place"; else fail "installed files in place" "missing$missing"; fi
# Every docs/ file that an installed document (the README, the documents
# beside it, the changelog, a manual page) names is installed: under the doc
# folder's docs/, or at its top, where the changelog and the copyright stand.
doc_dir=$prefix/share/doc/zevo47
unknown=
while IFS= read -r -d '' doc; do
    for named in $(zcat -f "$doc" | grep -aoE 'docs/[A-Za-z0-9_./-]*[A-Za-z0-9_]' | sort -u); do
        for at in "$doc_dir/$named" "$doc_dir/${named#docs/}"; do
            [[ -e $at || -e $at.gz ]] && continue 2
        done
        unknown+=" ${doc#"$prefix"/} names $named;"
    done
done < <(find "$doc_dir" "$prefix/share/man" -type f ! -name '*.png' -print0 | sort -z)
if [[ -z $unknown ]]; then pass "every docs/ file an installed document names is installed"
else fail "every docs/ file an installed document names is installed" "${unknown%;}"; fi
if [[ -e $prefix/bin/pagepng ]]; then fail "pagepng not installed" "bin/pagepng is there"; else pass "pagepng not installed"; fi

# An installed program knows nothing of the trees it came from.
leaks=$(grep -lF -e "$top" -e "$build" "$prefix"/bin/* 2>/dev/null)
if [[ -z $leaks ]]; then pass "no source or build path in the installed programs"
else fail "no source or build path in the installed programs" "$leaks"; fi

# The installed programs run from elsewhere, with only the prefix on PATH.
run_dir=$work/run
mkdir -p "$run_dir/home"
installed() { (cd "$run_dir" && env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$run_dir/home" TMPDIR="$run_dir" "$@"); }

first_line=$(installed zevo47 --version | head -n 1)
if [[ $first_line == "ZEVO-47 $version" ]]; then pass "zevo47 --version says the project version $version"
else fail "zevo47 --version says the project version $version" "it says '$first_line'"; fi
for tool in vx47sim vx47demo prn2png; do
    said=$(installed "$tool" --version 2>&1)
    if [[ $said == "$tool (ZEVO-47) $version" ]]; then pass "$tool --version says the project version"
    else fail "$tool --version says the project version" "it says '$said'"; fi
done
# wait_for LIMIT_SECONDS COMMAND...: true once the command succeeds.
wait_for() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < until)) || return 1
        sleep 0.1
    done
}
# expect NAME PATTERN COMMAND...: the installed command succeeds and prints PATTERN.
expect() {
    local name=$1 pattern=$2 out
    shift 2
    if out=$(installed "$@" 2>&1) && grep -qE -- "$pattern" <<<"$out"; then pass "$name"
    else fail "$name" "$(tail -n 5 <<<"$out")"; fi
}
expect "vx47sim --help" "--link PATH" vx47sim --help
expect "prn2png --help" "OUTPUT_PREFIX" prn2png --help
expect "vx47demo --make writes the sample files" "" vx47demo --make "$run_dir/demo"
if ls "$run_dir"/demo/*.47L "$run_dir/demo/CALC/MEMORY.47B" >/dev/null 2>&1; then pass "the sample files are there"
else fail "the sample files are there" "$(ls "$run_dir/demo" 2>&1 | head -n 5)"; fi

# The installed command line against the installed simulator: send a list
# and a group, grab the screen as a PNG, list and show the files.
sim_pid=
stop_sim() { [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null; sim_pid=; }
mkdir -p "$run_dir/calc-in"
(cd "$run_dir" && exec env -i PATH="$prefix/bin:/usr/bin:/bin" vx47sim --link "$run_dir/calc" \
    --store "$run_dir/calc-in") >"$run_dir/sim.out" 2>&1 &
sim_pid=$!
if wait_for 10 grep -qs READY "$run_dir/sim.out"; then
    expect "installed zevo47 send to the installed vx47sim" "^L1 LIST Done" \
        zevo47 send --port "$run_dir/calc" "$run_dir/demo/L1.47L" "$run_dir/demo/DEMO.47G"
    expect "the calculator stored what was sent" "L1\.47L +LIST" zevo47 list "$run_dir/calc-in"
    expect "installed zevo47 screen to a PNG" "shot\.png PNG Done" zevo47 screen --port "$run_dir/calc" "$run_dir/shot.png"
    if [[ $(head -c 8 "$run_dir/shot.png" 2>/dev/null | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]]; then
        pass "the screen is a PNG file"
    else
        fail "the screen is a PNG file" "$(ls -l "$run_dir/shot.png" 2>&1)"
    fi
else
    fail "installed vx47sim gets its line ready" "$(cat "$run_dir/sim.out")"
fi
stop_sim
expect "installed zevo47 list --json" '"file": *"[^"]*L1\.47L"' zevo47 list --json "$run_dir/demo"
expect "installed zevo47 show" "^L1 " zevo47 show "$run_dir/demo/L1.47L"

# The full-screen demo, installed: it must find vx47sim beside zevo47, get
# to the main screen, and clean up after F10 Yes.
screen_has() { tmux -L "$tmux_socket" capture-pane -p -t demo 2>/dev/null | grep -qF -- "$1"; }
demo_ended() { ! tmux -L "$tmux_socket" has-session -t demo 2>/dev/null; }
# start_demo PROGRAM PATH: runs "PROGRAM --demo" in an 80 x 25 pane from the
# run directory, with PATH as given; its exit status goes to demo-status.
# The pane's shell is /bin/sh, named, as tmux would otherwise take SHELL or
# the login shell (unset, nologin...).
start_demo() {
    rm -f "$run_dir/demo-status"
    tmux -L "$tmux_socket" -f /dev/null start-server \; set-option -g default-shell /bin/sh \; \
        new-session -d -s demo -x 80 -y 25 /bin/sh -c \
        "cd '$run_dir' && env -i PATH='$2' HOME='$run_dir/home' TMPDIR='$run_dir' TERM=xterm-256color LANG=C.UTF-8 '$1' --demo 2>'$run_dir/demo-stderr'; echo \$? > '$run_dir/demo-status'"
}
demo_status() { cat "$run_dir/demo-status" 2>/dev/null; }
# demo_run NAME PROGRAM PATH: the demo reaches the main screen, F10 Yes ends
# it with status 0, and its directory is gone.
demo_run() {
    local name=$1
    start_demo "$2" "$3"
    if ! wait_for 20 screen_has "F1-Send"; then
        fail "$name: reaches the main screen" "$(tmux -L "$tmux_socket" capture-pane -p -t demo 2>&1 | head -n 12; cat "$run_dir/demo-stderr")"
        tmux -L "$tmux_socket" kill-session -t demo 2>/dev/null
        return
    fi
    pass "$name: reaches the main screen"
    tmux -L "$tmux_socket" send-keys -t demo F10
    wait_for 5 screen_has "Yes" && tmux -L "$tmux_socket" send-keys -t demo Enter
    if wait_for 10 demo_ended && [[ $(demo_status) == 0 ]]; then pass "$name: F10 Yes ends it with status 0"
    else fail "$name: F10 Yes ends it with status 0" "still running or status '$(demo_status)'"; fi
    local left
    left=$(find "$run_dir" -maxdepth 1 -name 'zevo47-demo-*')
    if [[ -z $left ]]; then pass "$name: its directory is gone"; else fail "$name: its directory is gone" "$left"; fi
}
demo_run "installed zevo47 --demo (vx47sim beside it)" "$prefix/bin/zevo47" "/usr/bin:/bin"
# A copy of zevo47 on its own finds the simulator on PATH; without it on PATH
# the demo says what is missing.
mkdir -p "$work/alone"
cp "$prefix/bin/zevo47" "$work/alone/zevo47"
demo_run "zevo47 --demo, vx47sim on PATH" "$work/alone/zevo47" "/usr/bin:/bin:$prefix/bin"
start_demo "$work/alone/zevo47" "/usr/bin:/bin"
if wait_for 10 demo_ended && [[ $(demo_status) == 1 ]] && grep -q "vx47sim was not found" "$run_dir/demo-stderr"; then
    pass "zevo47 --demo without vx47sim: status 1 and why"
else
    fail "zevo47 --demo without vx47sim: status 1 and why" "status '$(demo_status)': $(cat "$run_dir/demo-stderr")"
fi

# Manual pages: each renders without a warning, in groff and in man.
man_dir=$prefix/share/man
# Each page renders without a warning in groff and in man, read from
# elsewhere (a page must not lean on the directory it is read from).
for page in zevo47 vx47sim vx47demo prn2png; do
    warnings=$(cd "$run_dir" && zcat -f "$man_dir/man1/$page$man_ext" | groff -man -ww -z 2>&1)
    warnings+=$(cd "$run_dir" && MANWIDTH=80 man --warnings -l "$man_dir/man1/$page$man_ext" 2>&1 >/dev/null)
    if [[ -z $warnings ]]; then pass "man page $page(1) renders without a warning"
    else fail "man page $page(1) renders without a warning" "$warnings"; fi
    if zcat -f "$man_dir/man1/$page$man_ext" | grep -q "^\.TH .* \"ZEVO-47 $version\""; then pass "man page $page(1) says version $version"
    else fail "man page $page(1) says version $version" "$(zcat -f "$man_dir/man1/$page$man_ext" | head -n 1)"; fi
done
# Each man page names every option that its program's help texts name.
# man_names_options PAGE HELP_TEXT
man_names_options() {
    local page=$1 text option missing=
    text=$(cd "$man_dir" && MANWIDTH=200 man -l "man1/$page$man_ext" 2>/dev/null)
    for option in $(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$2" | sort -u); do
        option=${option%%[0-9]}   # --com1 .. --com4 are --comN in the page
        grep -qE -- "(^|[^a-z-])$option" <<<"$text" || missing+=" $option"
    done
    if [[ -z $missing ]]; then pass "$page(1) names every option of its help texts"
    else fail "$page(1) names every option of its help texts" "not in the page:$missing"; fi
}
zevo47_help=$(installed zevo47 --help)
for command in $(sed -n '/^Commands/,/^Exit/s/^  \([a-z]*\)  .*/\1/p' <<<"$zevo47_help"); do
    zevo47_help+=$'\n'$(installed zevo47 "$command" --help)
done
man_names_options zevo47 "$zevo47_help"
man_names_options vx47sim "$(installed vx47sim --help)"
man_names_options prn2png "$(installed prn2png --help)"
man_names_options vx47demo "$(installed vx47demo --help)"
if MANPATH=$man_dir man -w zevo47 >/dev/null 2>&1; then pass "man finds zevo47 under the prefix"
else fail "man finds zevo47 under the prefix" "man -w zevo47 found nothing"; fi

# Completions, as installed.
if out=$(bash "$here/completion_test.sh" "$prefix/share/bash-completion/completions/zevo47" "$(dirname "$zsh_file")" \
           "$prefix/bin/zevo47" 2>&1); then
    pass "bash and zsh completions ($(tail -n 1 <<<"$out"))"
else
    fail "bash and zsh completions" "$(grep -v '^ok' <<<"$out")"
fi

# The README's uninstall: the files of install_manifest.txt, then the
# README's folder, and nothing is left.
xargs -d '\n' rm -f -- <"$build/install_manifest.txt" && rm -r "$prefix/share/doc/zevo47"
left=$(find "$prefix" ! -type d)
if [[ -z $left ]]; then pass "removing the files of install_manifest.txt uninstalls"
else fail "removing the files of install_manifest.txt uninstalls" "left:$(echo $left)"; fi

# The Debian package.
info=$(dpkg-deb -I "$deb" 2>&1)
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[[ $(field Package) == zevo47 ]] && pass "package name zevo47" || fail "package name zevo47" "$(field Package)"
[[ $(field Version) == "$version" ]] && pass "package version $version" || fail "package version $version" "$(field Version)"
depends=$(field Depends)
missing=
for lib in libc6 libncursesw6 libpng16-16 libstdc++6; do [[ $depends == *"$lib"* ]] || missing+=" $lib"; done
if [[ -z $missing ]]; then pass "package depends on what the programs link ($depends)"
else fail "package depends on what the programs link" "missing$missing in '$depends'"; fi
[[ -n $(field Description) ]] && pass "package has a description" || fail "package has a description" "none"
contents=$(dpkg-deb -c "$deb" 2>&1)
missing=
for f in usr/bin/zevo47 usr/bin/vx47sim usr/bin/vx47demo usr/bin/prn2png usr/share/man/man1/zevo47$man_ext \
         usr/share/man/man1/vx47sim$man_ext usr/share/man/man1/prn2png$man_ext \
         usr/share/man/man1/vx47demo$man_ext usr/share/bash-completion/completions/zevo47 \
         usr/share/zsh/vendor-completions/_zevo47 ${doc_files//share\//usr/share/}; do
    grep -qE " \./$f\$" <<<"$contents" || missing+=" $f"
done
if [[ -z $missing ]]; then pass "package holds the programs, man pages, completions, README, changelog and copyright"
else fail "package holds the programs, man pages, completions, README, changelog and copyright" "missing$missing"; fi
# The newest changelog entry is this version's, in Debian's form.
top=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/zevo47/changelog.gz 2>/dev/null | zcat 2>/dev/null | head -n 1)
if [[ $top == "zevo47 ($version) "*"; urgency="* ]]; then pass "package changelog begins with version $version"
else fail "package changelog begins with version $version" "it begins with '$top'"; fi
# The Maintainer field is the build's ZEVO_PACKAGE_MAINTAINER.
maintainer=$(sed -n 's/^ZEVO_PACKAGE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
if [[ -n $maintainer && $(field Maintainer) == "$maintainer" ]]; then pass "package maintainer is ZEVO_PACKAGE_MAINTAINER"
else fail "package maintainer is ZEVO_PACKAGE_MAINTAINER" "Maintainer '$(field Maintainer)', the build's '$maintainer'"; fi

# lintian finds no error, warning or note (-I) but those beyond the
# project's reach, each matched by a pattern of the list below with why:
#   spelling-error-in-binary preceeding: the word stands in the comment at
#     the end of every EPS screen image the program writes, a text of that
#     file form which the program keeps as it is, byte for byte.
beyond_reach=('^I: zevo47: spelling-error-in-binary preceeding preceding \[usr/bin/zevo47\]$')
if ! command -v lintian >/dev/null; then
    fail "lintian finds nothing the project can mend" "lintian is not installed"
elif ! out=$(lintian -I --fail-on none "$deb" 2>&1); then
    fail "lintian finds nothing the project can mend" "lintian did not run: $out"
else
    found=
    while IFS= read -r line; do
        [[ $line =~ ^[EWI]: ]] || continue
        for pattern in "${beyond_reach[@]}"; do [[ $line =~ $pattern ]] && continue 2; done
        found+=$'\n'"$line"
    done <<<"$out"
    if [[ -z $found ]]; then pass "lintian finds nothing the project can mend"
    else fail "lintian finds nothing the project can mend" "$found"; fi
fi
root=$work/root
if dpkg -x "$deb" "$root" 2>/dev/null; then
    first_line=$(cd "$run_dir" && env -i PATH="$root/usr/bin:/usr/bin:/bin" "$root/usr/bin/zevo47" --version 2>&1 | head -n 1)
    if [[ $first_line == "ZEVO-47 $version" ]]; then pass "unpacked package: zevo47 --version"
    else fail "unpacked package: zevo47 --version" "it says '$first_line'"; fi
else
    fail "unpacked package: zevo47 --version" "dpkg -x failed"
fi

echo "install: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
