#!/bin/sh
# Runs the AddressSanitizer host RUNS times against the emulator, each time
# with the sanitizer's default options, as a host's own CI would: every run
# must exit 0 and print no sanitizer report, the leak check at exit included.
#
#   run_sanitized_host.sh HOST PLUGIN EMULATOR SCREEN_ADDRESS SILENT_ADDRESS WORK_DIR [RUNS]
#
# The emulator listens on SCREEN_ADDRESS:10000; nothing may listen on
# SILENT_ADDRESS:10000. RUNS is 10 by default.
set -eu
host=$1
plugin=$2
emulator=$3
address=$4
silent=$5
work=$6
runs=${7:-10}

fail() {
    echo "run_sanitized_host: $*" >&2
    exit 1
}

# The default options: none from the environment, ctest's or a sanitizer
# build's own.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
export VXLOG_LEVEL=INFO
unset VXLOG_FILE

rm -rf "$work"
mkdir -p "$work"

"$emulator" --bind "$address" --port 10000 --png "$work/screen.png" >"$work/emulator.out" 2>&1 &
emulator_pid=$!
trap 'kill "$emulator_pid" 2>/dev/null; wait "$emulator_pid" 2>/dev/null || true' EXIT
i=0
until grep -q 'listening on' "$work/emulator.out"; do
    i=$((i + 1))
    [ "$i" -le 100 ] || { cat "$work/emulator.out" >&2; fail "the emulator did not start listening"; }
    kill -0 "$emulator_pid" 2>/dev/null || { cat "$work/emulator.out" >&2; fail "the emulator did not start"; }
    sleep 0.05
done

bad=0
run=1
while [ "$run" -le "$runs" ]; do
    out=$work/run$run.out
    status=0
    "$host" "$plugin" "$address" "$silent" >"$out" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -qE 'Sanitizer|Tracer caught signal' "$out"; then
        echo "run_sanitized_host: run $run of $runs exited with $status:" >&2
        grep -E 'sanitized_host|Sanitizer|Tracer caught signal|^ *#[0-9]|SUMMARY' "$out" | head -n 60 >&2
        bad=$((bad + 1))
    elif ! grep -q 'send led '"$address"'success' "$out"; then
        tail -n 40 "$out" >&2
        fail "run $run: no document reached the screen on $address"
    fi
    run=$((run + 1))
done
[ "$bad" -eq 0 ] || fail "$bad of $runs runs failed"
echo "run_sanitized_host: $runs runs, each exited 0 with no sanitizer report"
