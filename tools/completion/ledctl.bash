# bash completion for ledctl: its commands, the options of each command,
# display documents (*.json) where a command takes them, a folder for watch,
# files for decode and log, a capture (*.pcap, *.pcapng) for replay.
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
            if [[ $command == log ]]; then
                _filedir -d
            else
                _filedir png
            fi
            return
            ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W "auto raw hex pcap" -- "$cur")
            return
            ;;
        --gif)
            _filedir gif
            return
            ;;
        --target | --port | --wait | --size | --since | --until | --screen | --max-size)
            return
            ;;
    esac
    $split && return

    local global="--plugin --verbose --help"
    local commands="version keys check show watch status preview decode replay log"
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$global -v -h --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$commands help" -- "$cur")
        fi
        return
    fi
    if [[ $command == help ]]; then
        [[ $prev == help ]] && mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        return
    fi

    local options operands=""
    case $command in
        version | keys) options="--json" ;;
        check) options="--strict --max-size --json" operands=documents ;;
        show) options="--target --port --wait --max-size --json" operands=documents ;;
        watch) options="--target --port --wait --max-size --json" operands=folder ;;
        status) options="--target --port --json" ;;
        preview) options="--png --gif --size --max-size --json" operands=documents ;;
        decode) options="--format --png --gif --size --json" operands=files global="--help" ;;
        replay) options="--target --port --json" operands=capture global="--help" ;;
        log) options="--since --until --screen --png --json" operands=files global="--help" ;;
        *) return ;;
    esac
    if [[ $cur == -* || -z $operands ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options $global" -- "$cur")
        return
    fi
    case $operands in
        documents) _filedir json ;;
        folder) _filedir -d ;;
        files) _filedir ;;
        capture) _filedir '@(pcap|pcapng)' ;;
    esac
}
complete -F _ledctl ledctl
