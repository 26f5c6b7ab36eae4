#!/bin/sh
# Checks that the tools package's description names every command that the
# packaged ledctl lists in its --help (a line "  COMMAND  what it does"), as
# "COMMAND:" or "COMMAND," at the start of an item ("- version, keys: ...").
#
#   check_description.sh LEDCTL TOOLS_PACKAGE.deb
set -eu
ledctl=$1
deb=$2
description=$(dpkg-deb -f "$deb" Description)
commands=$("$ledctl" --help | sed -n 's/^  \([a-z][a-z-]*\)  .*/\1/p')
[ -n "$commands" ] || { echo "check_description: $ledctl --help lists no command" >&2; exit 1; }
fail=0
for command in $commands; do
    if ! printf '%s\n' "$description" | grep -Eq -- "^ +- ([a-z-]+, )*$command[:,]"; then
        echo "check_description: the description of $(basename "$deb") does not name ledctl $command" >&2
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "check_description: $(basename "$deb") names every command of ledctl:" $commands
exit "$fail"
