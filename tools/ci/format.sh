#!/usr/bin/env bash
# Checks that every C and C++ source the repository tracks is laid out as
# .clang-format says (the generated GB2312 table excepted); prints the files
# that are not. With --fix, lays them out instead.
#
#   tools/ci/format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/../.."

mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' | grep -v '^public/include/string/gb2312_table\.cpp$')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${sources[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/format-check.$$; then
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' /tmp/format-check.$$ | cut -d: -f1 | sort -u | sed 's/^/format: not laid out as .clang-format says: /'
    echo "format: run tools/ci/format.sh --fix" >&2
    rm -f /tmp/format-check.$$
    exit 1
fi
rm -f /tmp/format-check.$$
echo "format: ${#sources[@]} sources laid out as .clang-format says"
