# bash completion for ledctl: its commands, the options of each command,
# display documents (*.json) where a command takes them, a folder for watch.
# shellcheck shell=bash

_ledctl() {
    local cur prev words cword split
    _init_completion -s || return

    # The command: the first word that is neither an option nor --plugin's value.
    local i command=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --plugin) ((i++)) ;;
            -*) ;;
            *)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $prev in
        --plugin)
            _filedir so
            return
            ;;
        --png)
            _filedir png
            return
            ;;
        --gif)
            _filedir gif
            return
            ;;
        --target | --port | --wait | --size)
            return
            ;;
    esac
    $split && return

    local global="--plugin --verbose --help"
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$global -v -h --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "version keys check show watch status preview" -- "$cur")
        fi
        return
    fi

    local options operands=""
    case $command in
        version | keys) options="--json" ;;
        check) options="--strict --json" operands=documents ;;
        show) options="--target --port --wait --json" operands=documents ;;
        watch) options="--target --port --wait --json" operands=folder ;;
        status) options="--target --port --json" ;;
        preview) options="--png --gif --size --json" operands=documents ;;
        *) return ;;
    esac
    if [[ $cur == -* || -z $operands ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options $global" -- "$cur")
        return
    fi
    case $operands in
        documents) _filedir json ;;
        folder) _filedir -d ;;
    esac
}
complete -F _ledctl ledctl
