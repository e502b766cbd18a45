#!/usr/bin/env bash
# Completion tests: each line of the table below is typed into bash (with
# and without the bash-completion package) and into zsh, and the words
# offered must hold every word of "offered" and none of "not offered".
# Usage: completion_test.sh BASH_COMPLETION_FILE ZSH_COMPLETION_DIR [ZEVO47]
# With the program, the command words of its --help and the options of each
# command's --help are cases too, so the completions keep up with it.
# Prints one "ok"/"FAIL" line per case and shell; exits 1 on any failure.
set -uo pipefail
bash_file=$(realpath "$1")
zsh_dir=$(realpath "$2")
program=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
cd "$work/files"
touch L1.47L prog.47p A.47G notes.txt pic.png ttyFAKE
mkdir sub

# line typed (completed at its end) | offered | not offered
cases=$(cat <<'TABLE'
zevo47 se|send|
zevo47 c|c1 c2 c3 c4 comment|send
zevo47 e|ep export|lj
zevo47 c2 |c1 ep lj|send comment
zevo47 c2 send -|--demo|--port
zevo47 --se|--settings=|--demo
zevo47 --com2=./tt|./ttyFAKE|
zevo47 ./tt|./ttyFAKE|
zevo47 send |L1.47L prog.47p A.47G|notes.txt pic.png
zevo47 send --port ./tt|./ttyFAKE|
zevo47 send --port t|tcp:|L1.47L
zevo47 screen --port r|rfc2217://|tcp:
zevo47 --com2=t|tcp:|rfc2217://
zevo47 r|receive rfc2217://|tcp:
zevo47 show |L1.47L|notes.txt
zevo47 ungroup |A.47G|L1.47L notes.txt
zevo47 screen |pic.png|L1.47L notes.txt
zevo47 ports ./tt|./ttyFAKE|L1.47L
zevo47 receive --on-exists |fail skip overwrite rename|
zevo47 receive --on-exists=re|rename|fail
zevo47 receive --screens |tif eps png|
zevo47 import notes.txt --as |list vector matrix|
zevo47 print --printer |ep lj|
zevo47 receive --gr|--group|--port=/
zevo47 receive --|--port --com1 --lpt1 --printer --wait --quiet --json --help|--as
zevo47 send c|c1 c2 c3 c4|comment
zevo47 send --com3 ./tt|./ttyFAKE|
zevo47 show -|--help --quiet --json|--port
zevo47 export L1.47L --ou|--output|
zevo47 import notes.txt -o |sub|L1.47L notes.txt
zevo47 import notes.txt --comment ||L1.47L notes.txt sub
zevo47 -q |list send|L1.47L
zevo47 --settings=x li|list|
zevo47 -q list --|--json --help|--port --demo
zevo47 --com1 ./ttyFAKE send -|--port|--demo
zevo47 help |send list ports|L1.47L
TABLE
)

# Cases from the program's own help texts: its commands, the full-screen
# options (the help before its command list) and each command's options.
if [[ -n $program ]]; then
    help=$("$program" --help)
    commands=$(sed -n '/^Commands/,/^Exit/s/^  \([a-z]*\)  .*/\1/p' <<<"$help")
    [[ -n $commands ]] || { echo "FAIL no commands in $program --help"; exit 1; }
    options=$(sed '/^Commands/,$d' <<<"$help" | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
    cases+=$'\n'"zevo47 |$(echo $commands)|"
    cases+=$'\n'"zevo47 --|$(echo $options)|"
    for command in $commands; do
        command_help=$("$program" "$command" --help | sed -n '/^Options:/,$p')
        options=$(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$command_help" | sort -u)
        cases+=$'\n'"zevo47 $command --|$(echo $options)|"
        # An option whose help lists its values ("--on-exists=fail|skip|...")
        # is completed with them.
        while IFS='=' read -r option values; do
            cases+=$'\n'"zevo47 $command $option |${values//|/ }|"
        done < <(grep -oE -- '--[a-z][a-z0-9-]*=[a-z0-9]+(\|[a-z0-9]+)+' <<<"$command_help" | sort -u)
    done
fi

failed=0
passed=0
# The form a word is compared in: zsh hands the part already typed before
# a "/" and the "=" after an option to compadd apart from the word.
norm() {
    local w
    for w; do
        [[ $w == *:// ]] || w=${w##*/}
        printf '%s ' "${w%=}"
    done
}

# check SHELL LINE OFFERED NOT_OFFERED WORDS...: compares and reports.
check() {
    local shell=$1 line=$2 want=$3 unwanted=$4 w bad=
    shift 4
    local got=" $(norm "$@")"
    want=$(norm $want)
    unwanted=$(norm $unwanted)
    for w in $want; do [[ $got == *" $w "* ]] || bad+=" missing $w;"; done
    for w in $unwanted; do [[ $got == *" $w "* ]] && bad+=" offered $w;"; done
    if [[ -z $bad ]]; then
        passed=$((passed + 1))
        echo "ok   $shell: '$line'"
    else
        failed=$((failed + 1))
        echo "FAIL $shell: '$line':$bad offered:$got"
    fi
}

# The words bash offers for LINE; $1 = 1 loads bash-completion first.
bash_offers() {
    local with=$1 line=$2
    bash --norc --noprofile -c '
        [[ $1 == 1 ]] && source /usr/share/bash-completion/bash_completion
        source "$2"
        line=$3
        # bash splits the line into words at blanks and at "=".
        read -ra COMP_WORDS <<<"${line//=/ = }"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line COMP_POINT=${#line}
        COMPREPLY=()
        _zevo47 2>/dev/null
        printf "%s\n" "${COMPREPLY[@]}"' bash "$with" "$bash_file" "$line"
}

[[ -f /usr/share/bash-completion/bash_completion ]] || {
    echo "FAIL the bash-completion package is not installed"; exit 1; }
bash -n "$bash_file" || { echo "FAIL bash -n $bash_file"; exit 1; }
if ! bash --norc -c 'source "$1" && complete -p zevo47' bash "$bash_file" | grep -q -- '-F _zevo47 zevo47'; then
    echo "FAIL complete -p zevo47 after sourcing $bash_file"
    exit 1
fi
while IFS='|' read -r line want unwanted; do
    # shellcheck disable=SC2046
    check "bash" "$line" "$want" "$unwanted" $(bash_offers 0 "$line")
    # shellcheck disable=SC2046
    check "bash with bash-completion" "$line" "$want" "$unwanted" $(bash_offers 1 "$line")
done <<<"$cases"

# zsh: an interactive zsh on a pseudo-terminal types each line and a Tab;
# compadd is wrapped to write every word offered into a file.
command -v zsh >/dev/null || { echo "FAIL zsh is not installed"; exit 1; }
zsh -n "$zsh_dir/_zevo47" || { echo "FAIL zsh -n $zsh_dir/_zevo47"; exit 1; }
zsh -f -c '
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PROMPT=; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z '\''compadd () {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return $?; fi
  typeset -a __hits; builtin compadd -A __hits "$@"
  print -rl -- $__hits >> '"$work"'/zsh-offers; builtin compadd "$@"; }'\''
# Typing starts once the set-up has run (the shell drops what came before).
zpty -w z "print -r STAR\"\"TED"
zpty -r z out "*STARTED*"
n=0
while IFS="" read -r line; do
  n=$((n + 1))
  : > '"$work"'/zsh-offers
  # Tab completes; Ctrl-U clears the line; the marker says it is done.
  zpty -n -w z "$line"$'\''\t\x15'\''"print -r DONE\"\"$n"$'\''\r'\''
  zpty -r z out "*DONE$n*"
  mv '"$work"'/zsh-offers '"$work"'/zsh-offers-$n
  print -r -- "$out" > '"$work"'/zsh-screen-$n
done
zpty -d z' zsh "$zsh_dir" < <(cut -d'|' -f1 <<<"$cases")
n=0
while IFS='|' read -r line want unwanted; do
    n=$((n + 1))
    # shellcheck disable=SC2046
    check "zsh" "$line" "$want" "$unwanted" $(cat "$work/zsh-offers-$n" 2>/dev/null)
    # What the Tab showed holds no error of a completion function
    # ("_describe:21: bad option: -d").
    errors=$(tr -d '\r' <"$work/zsh-screen-$n" 2>/dev/null | grep -E '(^|[[:space:]])[^[:space:]]+:[0-9]+: ')
    if [[ -n $errors ]]; then
        failed=$((failed + 1))
        echo "FAIL zsh: '$line' prints an error: $errors"
    fi
done <<<"$cases"

echo "completion: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
