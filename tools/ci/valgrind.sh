#!/usr/bin/env bash
# Memcheck of the end-to-end tests: the plugin loaded with dlopen, devices
# created, connected, fed documents, disconnected and destroyed, the plugin
# uninitialised. Fails on any invalid access, use of undefined memory, or
# memory lost (definitely, indirectly or possibly) when the process ends.
#
# Usage: tools/ci/valgrind.sh [build folder, default build]   (built already)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
bin="$build/tests/endtoend/endtoend_tests"
[ -x "$bin" ] || { echo "valgrind.sh: $bin is missing; build first" >&2; exit 2; }

VXLOG_FILE=/dev/null valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
    --track-origins=yes --keep-debuginfo=yes --num-callers=40 "$bin"
