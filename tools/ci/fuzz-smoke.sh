#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and gives each a short run from its committed
# seed corpus, all targets side by side. A crash, a sanitizer report, a broken
# property or a hang fails the run; the input that caused it is left under
# build-hard-fuzz/artifacts/.
#
# Usage: tools/ci/fuzz-smoke.sh [seconds per target, default 20] [target...]
# New inputs found go to build-hard-fuzz/corpus/<target>/, which later runs
# start from as well; the committed seeds under fuzz/corpus/ are only read.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-20}
shift || true
dir=build-hard-fuzz
jobs=${JOBS:-$(nproc)}

tools/ci/clang-runtime.sh
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDSCREEN_WERROR=ON \
    -DLEDSCREEN_BUILD_FUZZ=ON -DLEDSCREEN_SANITIZE=address,undefined -DLEDSCREEN_BUILD_TESTS=OFF \
    -DLEDSCREEN_BUILD_TOOLS=OFF -DLEDSCREEN_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$jobs" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

# The dictionary of a target: its own, else the one of the inputs it shares.
dictionary() {
    case "$1" in
        fuzz_check_agreement | fuzz_document_check) echo fuzz/config_document.dict ;;
        *) echo "fuzz/${1#fuzz_}.dict" ;;
    esac
}

mkdir -p "$dir/artifacts"
pids=()
for target in "${targets[@]}"; do
    work="$dir/corpus/$target"
    mkdir -p "$work"
    extra=()
    dict=$(dictionary "$target")
    [ -f "$dict" ] && extra+=("-dict=$dict")
    echo "fuzz: $target for ${seconds} s"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/$target-" "${extra[@]}" "$work" "fuzz/corpus/$target" \
        >"$dir/$target.log" 2>&1 &
    pids+=($!)
done

summary=()
failed=()
for k in "${!targets[@]}"; do
    target=${targets[$k]}
    log="$dir/$target.log"
    if wait "${pids[$k]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        cover=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
        summary+=("fuzz: $target passed: ${runs:-?} executions in ${seconds} s, ${cover:-cov: ?}")
    else
        failed+=("$target")
    fi
done
for target in "${failed[@]}"; do
    tail -n 60 "$dir/$target.log"
    echo "fuzz: $target FAILED; log $dir/$target.log, input under $dir/artifacts/" >&2
done
printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
