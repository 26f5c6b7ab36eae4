#!/bin/sh
# Checks that two builds of one commit made the same Debian packages: the
# same package files (.deb and .ddeb) in both folders, each pair equal byte
# for byte. For a pair that differs it names the files inside that differ
# (their lists, control files and contents compared) so the cause can be found.
#
#   compare_packages.sh FIRST_DIR SECOND_DIR WORK_DIR
set -eu
first=$1
second=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

names() {
    (cd "$1" && find . -maxdepth 1 \( -name '*.deb' -o -name '*.ddeb' \) | sed 's|^\./||' | sort)
}
names "$first" >"$work/first.list"
names "$second" >"$work/second.list"
if ! diff -u "$work/first.list" "$work/second.list"; then
    echo "compare_packages: the two builds made different packages (above)" >&2
    exit 1
fi
[ -s "$work/first.list" ] || { echo "compare_packages: no package in $first" >&2; exit 1; }

fail=0
while read -r name; do
    if cmp -s "$first/$name" "$second/$name"; then
        echo "compare_packages: $name: the same"
        continue
    fi
    fail=1
    echo "compare_packages: $name differs between $first and $second" >&2
    for side in first second; do
        eval "folder=\$$side"
        mkdir -p "$work/$name/$side/control"
        dpkg-deb -c "$folder/$name" >"$work/$name/$side.contents"
        dpkg-deb -x "$folder/$name" "$work/$name/$side/files"
        dpkg-deb -e "$folder/$name" "$work/$name/$side/control"
    done
    inside=0
    diff -u "$work/$name/first.contents" "$work/$name/second.contents" >&2 || inside=1
    diff -rq "$work/$name/first/control" "$work/$name/second/control" >&2 || inside=1
    diff -rq "$work/$name/first/files" "$work/$name/second/files" >&2 || inside=1
    [ "$inside" -eq 1 ] || echo "compare_packages: $name: same files, times and control; the archives differ" >&2
done <"$work/first.list"
[ "$fail" -eq 0 ] || { echo "compare_packages: the packages are not reproducible" >&2; exit 1; }
echo "compare_packages: $(wc -l <"$work/first.list") packages equal byte for byte"
