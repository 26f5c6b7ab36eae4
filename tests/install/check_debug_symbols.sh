#!/bin/sh
# Checks the debugging symbols of the unpacked packages (the /usr of the
# packages and their -dbgsym packages unpacked together): every program and
# library is stripped, and its build ID leads to a file under
# lib/debug/.build-id/ that holds its debugging information.
#
#   check_debug_symbols.sh PREFIX
set -eu
prefix=$1
fail=0
count=0
problem() {
    echo "check_debug_symbols: $*" >&2
    fail=1
}
for file in $(find "$prefix" -path "$prefix/lib/debug" -prune -o -type f \( -name '*.so' -o -perm -u+x \) -print); do
    readelf -h "$file" >/dev/null 2>&1 || continue
    count=$((count + 1))
    id=$(readelf -n "$file" 2>/dev/null | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
    [ -n "$id" ] || { problem "$file has no build ID"; continue; }
    readelf -S "$file" | grep -q '\.debug_info' && problem "$file is not stripped"
    debug=$prefix/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug
    if [ ! -f "$debug" ]; then
        problem "$file: no debugging symbols for build ID $id ($debug)"
    elif ! readelf -S "$debug" | grep -q '\.debug_info'; then
        problem "$debug holds no debugging information"
    fi
done
[ "$count" -gt 0 ] || problem "no program or library under $prefix"
[ "$fail" -eq 0 ] && echo "check_debug_symbols: $count programs and libraries, each stripped, with its debugging symbols"
exit "$fail"
