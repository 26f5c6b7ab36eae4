# bash completion for ledscreen-sim: its options, picture files for --png
# and --gif, a font file for --font.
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
        --bind | --port | --size | --delay | --http)
            return
            ;;
    esac
    $split && return

    mapfile -t COMPREPLY < <(compgen -W "--bind --port --size --no-reply --close --delay --png --gif --http --tty
        --once --font --help --version" -- "$cur")
}
complete -F _ledscreen_sim ledscreen-sim
