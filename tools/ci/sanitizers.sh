#!/usr/bin/env bash
# Sanitizer runs, each in a build folder of its own:
#   asan  the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
#         built with clang
#   tsan  the concurrency tests under ThreadSanitizer (end-to-end, faults, load,
#         threads, the stand-in screen, and the concurrent cases of the
#         framework and the device connection),
#         built with gcc
# Any sanitizer report fails the test it happens in, and so the run.
#
# The plugin library is linked with --no-undefined, so its sanitizer runtime
# must be a shared library it can name: gcc links its runtimes that way; clang
# does with -shared-libsan, which works for its AddressSanitizer runtime but
# not for its ThreadSanitizer runtime (a shared-runtime program crashes at
# start with clang 14), hence gcc for that run. The asan run first checks that
# the default clang's runtime is the one tools/setup.sh installs.
#
# Usage: tools/ci/sanitizers.sh [asan] [tsan]     (both when none is named)
# Environment: JOBS (build jobs, default: the number of cores),
#              CTEST_JOBS (tests at once, default: twice that, at least 4).
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${JOBS:-$(nproc)}
ctest_jobs=${CTEST_JOBS:-$((2 * jobs > 4 ? 2 * jobs : 4))}
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(asan tsan)

run_asan() {
    local dir=build-hard-asan
    tools/ci/clang-runtime.sh
    local runtime
    runtime=$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")
    local link="-shared-libsan -Wl,-rpath,$runtime"
    CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDSCREEN_WERROR=ON \
        -DLEDSCREEN_SANITIZE=address,undefined -DLEDSCREEN_BUILD_BENCH=OFF \
        -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" >/dev/null
    cmake --build "$dir" -j"$jobs"
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$dir" --output-on-failure -j"$ctest_jobs"
}

# Test folder, and the regular expression that picks its concurrent cases.
tsan_sets=(
    "tests/endtoend ."
    "tests/faults ."
    "tests/load ."
    "tests/threads ."
    "tests/screen ."
    "tests/framework Concurrent|ManyThreads|NeverTorn|^Handles\\."
    "tests/device ^Connection\\."
)

run_tsan() {
    local dir=build-hard-tsan
    CC=gcc CXX=g++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDSCREEN_WERROR=ON \
        -DLEDSCREEN_SANITIZE=thread >/dev/null
    local set folder regex
    # Every test program of the folders the sets name, whatever programs they hold.
    for set in "${tsan_sets[@]}"; do
        cmake --build "$dir/${set%% *}" -j"$jobs"
    done
    for set in "${tsan_sets[@]}"; do
        folder=${set%% *}
        regex=${set#* }
        TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
            ctest --test-dir "$dir/$folder" --output-on-failure -j"$ctest_jobs" -R "$regex" --no-tests=error
    done
}

for stage in "${stages[@]}"; do
    case "$stage" in
        asan) run_asan ;;
        tsan) run_tsan ;;
        *) echo "sanitizers.sh: unknown stage '$stage' (asan or tsan)" >&2; exit 2 ;;
    esac
done
