#!/bin/sh
# The example hosts as a host developer builds them: the installed tree is
# first moved (copied) elsewhere; both examples are compiled against it with
# pkg-config and with find_package(ledscreen), the lines of docs/hosting.md;
# then the C host runs from an unrelated folder against the emulator, and
# against an address where nothing listens.
#
#   run_example_host.sh PREFIX EXAMPLES_DIR EMULATOR ADDRESS SILENT_ADDRESS WORK_DIR
#
# EMULATOR is a ledscreen-sim program, or "installed" for the one in PREFIX.
# ADDRESS gets the emulator; nothing may listen on SILENT_ADDRESS:10000.
# CC and CXX name the compilers (cc and c++ by default).
set -eu
prefix=$1
examples=$2
emulator=$3
address=$4
silent=$5
work=$6
cc=${CC:-cc}

fail() {
    echo "run_example_host: $*" >&2
    exit 1
}
expect_in() {  # file, text
    grep -qF -- "$2" "$1" || {
        cat "$1" >&2
        fail "$1 does not say: $2"
    }
}

rm -rf "$work"
mkdir -p "$work/elsewhere"
work=$(cd "$work" && pwd)
examples=$(cd "$examples" && pwd)
cp -a "$prefix" "$work/tree"
tree=$work/tree
if [ "$emulator" = installed ]; then
    emulator=$tree/bin/ledscreen-sim
else
    emulator=$(cd "$(dirname "$emulator")" && pwd)/$(basename "$emulator")
fi

# A moved ledctl loads the moved plugin.
if [ -x "$tree/bin/ledctl" ]; then
    found=$("$tree/bin/ledctl" version 2>&1)
    case "$found" in V*) ;; *) fail "the moved ledctl does not load the moved plugin: $found" ;; esac
fi

# The compile and link lines of docs/hosting.md.
PKG_CONFIG_LIBDIR=$(dirname "$(find "$tree" -path '*/pkgconfig/ledscreen.pc')")
export PKG_CONFIG_LIBDIR
plugin=$(pkg-config --variable=plugin ledscreen)
[ -f "$plugin" ] || fail "pkg-config names the plugin $plugin, which does not exist"
# shellcheck disable=SC2046
"$cc" -std=c99 -pedantic -Wall -Wextra -Werror $(pkg-config --cflags ledscreen) \
    -DLEDSCREEN_PLUGIN="\"$plugin\"" "$examples/minimal_host.c" -o "$work/minimal_host" \
    $(pkg-config --libs ledscreen)

plugindir=$(pkg-config --variable=plugindir ledscreen)
# shellcheck disable=SC2046
"${CXX:-c++}" -Wall -Wextra -Werror "$examples/text_helpers.cpp" $(pkg-config --cflags ledscreen) -L"$plugindir" \
    -l:libtarvel_screen.so -Wl,-rpath,"$plugindir" -o "$work/text_helpers"

cmake -S "$examples" -B "$work/cmake-hosts" -DCMAKE_PREFIX_PATH="$tree" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="${CXX:-c++}" \
    -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/cmake-hosts.log" ||
    { cat "$work/cmake-hosts.log" >&2; fail "the example hosts do not configure against $tree"; }
cmake --build "$work/cmake-hosts" >>"$work/cmake-hosts.log" ||
    { cat "$work/cmake-hosts.log" >&2; fail "the example hosts do not build against $tree"; }

# The C++ example calls the exported text functions through the linked plugin.
for helpers in "$work/text_helpers" "$work/cmake-hosts/text_helpers"; do
    "$helpers" "中文" >"$work/text_helpers.out"
    expect_in "$work/text_helpers.out" "GB2312: D6 D0 CE C4"
    expect_in "$work/text_helpers.out" "Base64: 1tDOxA=="
done

# The emulator on ADDRESS, until the end of the script.
"$emulator" --bind "$address" --port 10000 --png "$work/screen.png" >"$work/emulator.out" 2>&1 &
emulator_pid=$!
trap 'kill "$emulator_pid" 2>/dev/null || true' EXIT
i=0
until grep -q 'listening on' "$work/emulator.out"; do
    i=$((i + 1))
    [ "$i" -le 100 ] || { cat "$work/emulator.out" >&2; fail "the emulator did not start listening"; }
    kill -0 "$emulator_pid" 2>/dev/null || { cat "$work/emulator.out" >&2; fail "the emulator did not start"; }
    sleep 0.05
done

# From a folder that has nothing to do with the plugin, with the log on
# standard error as the stand-in logging library writes it.
cd "$work/elsewhere"
status=0
VXLOG_LEVEL=INFO "$work/minimal_host" "$address" >"$work/shown.out" 2>"$work/shown.log" || status=$?
[ "$status" -eq 0 ] || { cat "$work/shown.out" "$work/shown.log" >&2; fail "minimal_host $address exited with $status"; }
expect_in "$work/shown.out" "version V"
expect_in "$work/shown.out" "SetRemoteConfig: 0 means queued, not shown"
expect_in "$work/shown.out" "the screen accepts connections"
expect_in "$work/shown.log" "[WARN] Deviceid is empty. and AddDevice err."
expect_in "$work/shown.log" "[WARN] Deviceid is not find"
expect_in "$work/shown.log" "send led ${address}success"
kill "$emulator_pid"
wait "$emulator_pid" || true
expect_in "$work/emulator.out" "frame 1: V6"
expect_in "$work/emulator.out" '"HELLO"'

# Nothing listens: the document is still queued (0), and the host says it was not shown.
status=0
"$work/cmake-hosts/minimal_host" "$silent" >"$work/silent.out" 2>"$work/silent.log" || status=$?
[ "$status" -eq 3 ] || { cat "$work/silent.out" "$work/silent.log" >&2; fail "minimal_host $silent exited with $status, not 3"; }
expect_in "$work/silent.out" "SetRemoteConfig: 0 means queued, not shown"
expect_in "$work/silent.out" "the screen does not accept connections, so the document was not shown"
echo "run_example_host: built against $tree; shown on $address, refused on $silent as expected"
