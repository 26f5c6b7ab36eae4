#!/bin/sh
# Checks that a documentation page shows a source file as it is: one fenced
# block of the page must equal the file, line for line.
#
#   check_page_code.sh PAGE.md SOURCE
set -eu
page=$1
source=$2
blocks=$(mktemp -d)
trap 'rm -rf "$blocks"' EXIT
awk -v dir="$blocks" '
    /^```/ { if (out) { close(out); out = "" } else { n++; out = dir "/" n }; next }
    out { print > out }
' "$page"
for block in "$blocks"/*; do
    if [ -f "$block" ] && cmp -s "$block" "$source"; then
        echo "check_page_code: $page shows $source as it is"
        exit 0
    fi
done
echo "check_page_code: no block of $page equals $source; copy the file into the page again" >&2
exit 1
