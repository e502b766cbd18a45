# bash completion for zevo47                                 -*- shell-script -*-
#
# Completes the command words, each command's options and their values
# (c1..c4, ep, lj, serial devices, variable files *.47?, directories).
# Works with the bash-completion package and without it.

# The serial devices of this machine, one a line.
_zevo47_devices()
{
    local d
    for d in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/serial/by-id/*; do
        [[ -e $d ]] && printf '%s\n' "$d"
    done
}

# Adds to COMPREPLY the words of $1 that start with $cur.
_zevo47_words()
{
    local IFS=$'\n'
    COMPREPLY+=($(compgen -W "${1// /$'\n'}" -- "$cur"))
}

# Adds the directories and the files whose names match the pattern $1 in
# any case of their letters.
_zevo47_files()
{
    local IFS=$'\n' restore f
    restore=$(shopt -p nocasematch)
    shopt -s nocasematch
    COMPREPLY+=($(compgen -d -- "$cur"))
    for f in $(compgen -f -- "$cur"); do
        [[ ! -d $f && $f == $1 ]] && COMPREPLY+=("$f")
    done
    eval "$restore"
    compopt -o filenames 2>/dev/null
}

# Adds the directories only.
_zevo47_dirs()
{
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$cur"))
    compopt -o filenames 2>/dev/null
}

# Adds the serial devices; outside /dev any path (a pseudo-terminal's link,
# e.g. the simulator's, is a device too); and the network ports.
_zevo47_device_paths()
{
    local IFS=$'\n'
    if [[ -z $cur || $cur == /dev/* ]]; then
        COMPREPLY+=($(compgen -W "$(_zevo47_devices; compgen -G '/dev/pts/[0-9]*')" -- "$cur"))
    else
        COMPREPLY+=($(compgen -f -- "$cur"))
    fi
    _zevo47_network
    compopt -o filenames 2>/dev/null
}

# Adds the beginnings of a port shared over the network (tcp:HOST:PORT,
# rfc2217://HOST:PORT) that $cur starts, with no blank after them when
# they are all that is offered.
_zevo47_network()
{
    local IFS=$'\n' network
    [[ $cur == */* || $cur == *:* ]] && return
    network=($(compgen -W $'tcp:\nrfc2217://' -- "$cur"))
    COMPREPLY+=("${network[@]}")
    ((${#network[@]} && ${#COMPREPLY[@]} == ${#network[@]})) && compopt -o nospace 2>/dev/null
}

_zevo47()
{
    local cur prev words cword split=false
    if declare -F _init_completion >/dev/null; then
        _init_completion -s || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD-1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        # "--opt=value" comes as three words: --opt, =, value.
        if [[ $cur == = ]]; then
            cur= split=true
        elif [[ $prev == = ]] && ((cword > 1)); then
            prev=${COMP_WORDS[COMP_CWORD-2]} split=true
        fi
    fi
    COMPREPLY=()

    local commands="send receive screen list show export import print comment group ungroup ports help"
    # The command word is the first argument that is no option (nor the
    # value of one: the options all commands share may stand before it).
    local command= operand=false i w
    for ((i = 1; i < cword; i++)); do
        w=${words[i]}
        if [[ ${words[i+1]} == = ]]; then
            ((i += 2))   # --opt = value, without bash-completion
        elif [[ $w == --com[1-4] || $w == --lpt1 || $w == --settings ]]; then
            ((i++))
        elif [[ $w != -* ]]; then
            operand=true
            [[ " $commands " == *" $w "* ]] && command=$w
            break
        fi
    done

    if [[ -z $command ]]; then
        case $prev in
            --com[1-4]) _zevo47_device_paths; return ;;
            --lpt1|--settings) $split && _zevo47_files '*'; return ;;
        esac
        $split && return
        if [[ $cur == -* ]]; then
            _zevo47_words "--com1= --com2= --com3= --com4= --lpt1= --settings= --demo --help --version -h -V"
            $operand || _zevo47_words "--quiet --json -q"   # before a command word
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        elif [[ $cur == */* ]]; then
            _zevo47_device_paths
        elif ! $operand; then
            _zevo47_words "$commands c1 c2 c3 c4 ep lj"
            _zevo47_network
        else
            _zevo47_words "c1 c2 c3 c4 ep lj"   # a command comes first only
        fi
        return
    fi

    case $prev in
        --port|--com[1-4]) _zevo47_device_paths; return ;;
        --dir) _zevo47_dirs; return ;;
        --group) _zevo47_files '*.47g'; return ;;
        --on-exists) _zevo47_words "fail skip overwrite rename"; return ;;
        --screens) _zevo47_words "tif eps png"; return ;;
        --as) _zevo47_words "list vector matrix real complex constant string program equation picture"; return ;;
        --format) _zevo47_words "text csv json png"; return ;;
        --newline) _zevo47_words "lf crlf"; return ;;
        --printer) _zevo47_words "ep lj"; return ;;
        --lpt1|--settings) _zevo47_files '*'; return ;;
        -o|--output) if [[ $command == import ]]; then _zevo47_dirs; else _zevo47_files '*'; fi; return ;;
        --wait|--scale|--rows|--cols|--name|--comment|--count|--every) return ;;
    esac
    $split && return

    local link="--port --com1 --com2 --com3 --com4" printer="--lpt1 --printer"
    local options=
    case $command in
        send) options="$link" ;;
        receive) options="$link $printer --dir --group --print --on-exists --screens --wait --watch --count" ;;
        screen) options="$link --scale --on-exists --every --count" ;;
        export) options="--format --ascii --newline --scale -o --output --on-exists" ;;
        import) options="--as --format --rows --cols --complex --tokens --name --comment -o --output --on-exists" ;;
        print) options="$printer" ;;
        group) options="--on-exists" ;;
        ungroup) options="--dir --on-exists" ;;
    esac
    if [[ $cur == -* ]]; then
        _zevo47_words "$options --quiet --settings --json --help"
        return
    fi
    [[ $command == help ]] && { _zevo47_words "$commands"; return; }
    # The link commands take the full-screen program's c1..c4 too.
    case $command in
        send|receive|screen) _zevo47_words "c1 c2 c3 c4" ;;
    esac
    case $command in
        send|show|print|export|comment|list|group) _zevo47_files '*.47?' ;;
        ungroup) _zevo47_files '*.47g' ;;
        screen) _zevo47_files '*.@(tif|tiff|eps|png)' ;;
        import) _zevo47_files '*' ;;
        ports) _zevo47_device_paths ;;
    esac
}
complete -F _zevo47 zevo47
