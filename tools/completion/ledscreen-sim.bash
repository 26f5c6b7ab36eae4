# bash completion for ledscreen-sim: its options (none a second time but
# the screen options, which each --bind takes again), picture files for --png
# and --gif, a font file for --font, the values of --color, and for --bind
# the machine's own IPv4 addresses.
# shellcheck shell=bash

_ledscreen_sim() {
    # shellcheck disable=SC2034 # words and cword are _init_completion's
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --png)
            _filedir png
            return
            ;;
        --gif)
            _filedir gif
            return
            ;;
        --font)
            _filedir '@(ttf|otf|ttc|pcf|bdf)'
            return
            ;;
        --color)
            mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur")
            return
            ;;
        --bind)
            local own
            own=$({ ip -4 -o addr show 2>/dev/null | awk '{ sub("/.*", "", $4); print $4 }'; echo 127.0.0.1; } | sort -u)
            mapfile -t COMPREPLY < <(compgen -W "$own" -- "$cur")
            return
            ;;
        --port | --size | --delay | --http)
            return
            ;;
    esac
    $split && return

    mapfile -t COMPREPLY < <(compgen -W "--bind --port --size --no-reply --close --delay --png --gif --http --tty
        --color --quiet --once --font --help --version" -- "$cur")
    # Options already given are not offered again, but the screen options.
    local -a kept=()
    local w given repeat=" --bind --port --size --no-reply --close --delay "
    for w in "${COMPREPLY[@]}"; do
        given=""
        if [[ $repeat != *" $w "* ]]; then
            for given in "${words[@]:1:cword-1}"; do
                [[ ${given%%=*} == "$w" ]] && break
                given=""
            done
        fi
        [[ -z $given ]] && kept+=("$w")
    done
    COMPREPLY=("${kept[@]}")
}
complete -F _ledscreen_sim ledscreen-sim
