# bash completion for ledctl: its commands, the options of each command
# (none a second time but those that repeat), display documents (*.json)
# where a command takes them, a folder for watch, files for decode and log, a
# capture (*.pcap, *.pcapng) for replay, the values of --format and --color,
# and for --target and --screen the addresses the files named on the line hold.
# shellcheck shell=bash

# The words of COMPREPLY less the options words already has, but those given
# as repeatable.
_ledctl_once() {  # repeatable...
    local -a kept=()
    local w given
    for w in "${COMPREPLY[@]}"; do
        given=""
        if [[ " $* " != *" $w "* ]]; then
            for given in "${words[@]:1:cword-1}"; do
                [[ ${given%%=*} == "$w" ]] && break
                given=""
            done
        fi
        [[ -z $given ]] && kept+=("$w")
    done
    COMPREPLY=("${kept[@]}")
}

# The IPv4 addresses the files named on the line hold (a log, a capture's
# text, a list), each once; the first 4 MiB of each file are read.
_ledctl_addresses() {
    local w
    for w in "${words[@]:1:cword-1}"; do
        [[ $w != -* && -f $w && -r $w ]] || continue
        head -c 4194304 -- "$w" 2>/dev/null | grep -aoE '\b([0-9]{1,3}\.){3}[0-9]{1,3}\b'
    done | sort -u
}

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
        --color)
            mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur")
            return
            ;;
        --target | --screen)
            mapfile -t COMPREPLY < <(compgen -W "$(_ledctl_addresses)" -- "$cur")
            return
            ;;
        --gif)
            _filedir gif
            return
            ;;
        --port | --wait | --size | --since | --until | --max-size)
            return
            ;;
    esac
    $split && return

    local global="--plugin --verbose --quiet --color --help"
    local commands="version keys check show watch status preview decode replay log"
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$global -v -q -h --version" -- "$cur")
            _ledctl_once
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
        decode) options="--format --port --max-size --png --gif --size --json" operands=files global="--quiet --color --help" ;;
        replay) options="--target --port --json" operands=capture global="--quiet --color --help" ;;
        log) options="--since --until --screen --png --json" operands=files global="--quiet --color --help" ;;
        *) return ;;
    esac
    if [[ $cur == -* || -z $operands ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options $global" -- "$cur")
        _ledctl_once --target --screen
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
