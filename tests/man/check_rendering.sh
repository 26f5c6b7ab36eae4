#!/bin/sh
# Checks that every manual page given reads without a warning, as lintian
# reads it (man --warnings, UTF-8, at 80 and 120 columns) and with every
# warning of groff turned on; that lexgrog finds its NAME line (the whatis
# entry) and that the line names the page's own file; and that its title
# gives the section its file name has.
#
#   check_rendering.sh PAGE.SECTION...
set -u
fail=0
problem() {
    echo "check_rendering: $*" >&2
    fail=1
}
for page in "$@"; do
    name=$(basename "$page")
    [ -s "$page" ] || { problem "$name: missing or empty"; continue; }
    for width in 80 120; do
        out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=$width man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [ -z "$out" ] || problem "$name: man at $width columns warns:
$out"
    done
    out=$(LC_ALL=C.UTF-8 groff -k -ww -z -man -Tutf8 "$page" 2>&1)
    [ -z "$out" ] || problem "$name: groff -ww warns:
$out"
    whatis=$(LC_ALL=C.UTF-8 lexgrog "$page" 2>&1) || problem "$name: lexgrog finds no NAME line: $whatis"
    case "$whatis" in
        *": \"${name%.*} - "*) ;;
        *) problem "$name: the NAME line does not begin with '${name%.*} - ': $whatis" ;;
    esac
    title=$(sed -n 's/^\.TH "\([^"]*\)" "\([^"]*\)".*/\1(\2)/p' "$page")
    [ "$title" = "${name%.*}(${name##*.})" ] || problem "$name: the title is '$title', not ${name%.*}(${name##*.})"
done
[ "$fail" -eq 0 ] && echo "check_rendering: $# pages read without a warning"
exit "$fail"
