#!/usr/bin/env bash
# The bash completion of both tools, as bash-completion loads it: what each
# partial command line completes to, and, for every ledctl command and for
# ledscreen-sim, the options the completion offers against those the
# program's own --help lists.
#
#   test_bash_completion.sh COMPLETION_DIR LEDCTL LEDSCREEN_SIM
set -uo pipefail
dir=$1
ledctl=$2
sim=$3

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed" >&2; exit 1; }
# shellcheck source=/dev/null
source "$dir/ledctl.bash"
# shellcheck source=/dev/null
source "$dir/ledscreen-sim.bash"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The completions of a command line whose last word is being typed, sorted, one a line.
complete_line() {
    local function=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local want=$1
    shift
    local got
    got=$(complete_line "$@" | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$want" ] || fail "'${*:2}' completes to '$got', expected '$want'"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/signs" "$work/spare"
touch "$work/sign.json" "$work/notes.txt" "$work/screen.png"
cd "$work" || exit 1

expect "check" _ledctl ledctl ch
expect "show status" _ledctl ledctl s
expect "check decode help keys log preview replay show status version watch" _ledctl ledctl ""
expect "show status" _ledctl ledctl help s
expect "" _ledctl ledctl help show ""
expect "--color --help --plugin --quiet --verbose --version -h -q -v" _ledctl ledctl -
expect "check" _ledctl ledctl --plugin ./libscreen.so ch
expect "check" _ledctl ledctl -v ch
expect "--strict" _ledctl ledctl check --st
expect "--json" _ledctl ledctl status --j
expect "--plugin --png" _ledctl ledctl preview --p
expect "--plugin --port" _ledctl ledctl show --p
expect "sign.json signs spare" _ledctl ledctl check ""
expect "sign.json signs spare" _ledctl ledctl show --target 127.0.64.1 ""
expect "signs spare" _ledctl ledctl watch ""
expect "screen.png signs spare" _ledctl ledctl preview sign.json --png ""
expect "" _ledctl ledctl show --target ""
expect "hex" _ledctl ledctl decode --format h
expect "signs spare" _ledctl ledctl log --png ""
expect "notes.txt screen.png sign.json signs spare" _ledctl ledctl decode ""
expect "--screen --since" _ledctl ledctl log --s
expect "--max-size" _ledctl ledctl check --m
expect "" _ledctl ledctl watch signs --max-size ""
expect "--color --help --json --plugin --port --quiet --target --verbose" _ledctl ledctl status ""
# An option given is not offered again, but --target, which repeats.
expect "--color --help --plugin --port --quiet --target --verbose" _ledctl ledctl status --json ""
expect "--help --json --plugin --port --quiet --target --verbose" _ledctl ledctl --color=never status ""
expect "--target" _ledctl ledctl show --target 127.0.64.1 --t
expect "always auto" _ledctl ledctl --color a
# --target and --screen: the addresses the files named on the line hold.
printf '%s\n' "[SendByNetwork:33] - Connect[127.0.64.7:10000] fail." "Device[127.0.64.9] add suc." >host.log
expect "127.0.64.7 127.0.64.9" _ledctl ledctl log host.log --screen ""
expect "127.0.64.9" _ledctl ledctl show --target 127.0.64.9 host.log --target 127.0.64.9
expect "always auto" _ledscreen_sim ledscreen-sim --color a
expect "127.0.0.1" _ledscreen_sim ledscreen-sim --bind 127.0.0.
expect "--port" _ledscreen_sim ledscreen-sim --png a.png --p
expect "--png --port" _ledscreen_sim ledscreen-sim --port 1 --p
expect "--bind" _ledscreen_sim ledscreen-sim --bi
expect "--no-reply" _ledscreen_sim ledscreen-sim --bind 127.0.64.2 --no
expect "screen.png signs spare" _ledscreen_sim ledscreen-sim --png ""
expect "" _ledscreen_sim ledscreen-sim --port ""

# The options a program's help lists: "-x" and "--name" at the start of each
# row of its option lists ("Options:", "Screen options:"), sorted.
options_of() {
    "$@" --help | sed -n '/^.*options:$\|^Options:$/,/^$/p' | sed -n 's/^  \(-[-a-z]*\)\(, \(--[-a-z]*\)\)\{0,1\}.*/\1 \3/p' |
        tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}
# The commands ledctl's help lists: the first word of each row of "Commands:".
commands_of() {
    "$@" --help | sed -n '/^Commands:$/,/^$/p' | sed -n 's/^  \([a-z][-a-z]*\) .*/\1/p'
}
commands=$(commands_of "$ledctl")
[ -n "$commands" ] || fail "ledctl --help lists no commands"
# and help, which its usage gives as "ledctl help [COMMAND]"
"$ledctl" --help | grep -q '^  or:  ledctl help \[COMMAND\]$' || fail "ledctl --help gives no 'ledctl help [COMMAND]'"
want=$(printf '%s\nhelp\n' "$commands" | sort | tr '\n' ' ' | sed 's/ $//')
got=$(complete_line _ledctl ledctl "" | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || fail "ledctl: the completion offers the commands '$got', --help lists '$want'"
for command in $commands; do
    want=$(options_of "$ledctl" "$command" | tr ' ' '\n' | grep -v '^-h$' | tr '\n' ' ' | sed 's/ $//')
    got=$(complete_line _ledctl ledctl "$command" -- | grep -v -e '^--plugin$' -e '^--verbose$' -e '^--quiet$' -e '^--color$' |
        tr '\n' ' ' | sed 's/ $//')
    [ -n "$want" ] || fail "ledctl $command --help lists no options"
    [ "$got" = "$want" ] || fail "ledctl $command: the completion offers '$got', --help lists '$want'"
done
want=$(options_of "$ledctl" | tr ' ' '\n' | grep -v -e '^-h$' -e '^-v$' -e '^-q$' | tr '\n' ' ' | sed 's/ $//')
got=$(complete_line _ledctl ledctl -- | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || fail "ledctl: the completion offers '$got', --help lists '$want'"
want=$(options_of "$sim" | tr ' ' '\n' | grep -v -e '^-h$' -e '^-q$' | tr '\n' ' ' | sed 's/ $//')
got=$(complete_line _ledscreen_sim ledscreen-sim -- | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || fail "ledscreen-sim: the completion offers '$got', --help lists '$want'"

[ "$failures" -eq 0 ] || exit 1
echo "test_bash_completion: every completion as expected"
