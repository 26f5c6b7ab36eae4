#!/usr/bin/env bash
# The sanitizer and fuzzer builds call the default clang; its runtimes must be
# the ones tools/setup.sh installs. Checks that the runtimes that clang links
# exist, and that the package holding them is one setup.sh names or a direct
# dependency of one (libclang-rt-dev follows Debian's default clang).
#
# Usage: tools/ci/clang-runtime.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
    echo "clang-runtime: $*" >&2
    exit 1
}

command -v clang >/dev/null || fail "no clang; run tools/setup.sh"
version=$(clang -dumpversion)
listed=$(tools/setup.sh --list)

# Package names, one a line, of a Depends field (versions and alternatives dropped).
depends_of() {
    dpkg-query -W -f='${Depends}' "$1" 2>/dev/null | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//; s/ //g' | sed '/^$/d'
}

for runtime in libclang_rt.asan-x86_64.so libclang_rt.fuzzer-x86_64.a; do
    path=$(clang -print-file-name="$runtime")
    [ -f "$path" ] || fail "clang $version has no $runtime; its runtime package is missing (tools/setup.sh installs it)"
    owner=$(dpkg-query -S "$path" | cut -d: -f1)
    via=""
    if grep -qxF "$owner" <<<"$listed"; then
        via=$owner
    else
        while read -r package; do
            if depends_of "$package" | grep -qxF "$owner"; then
                via=$package
                break
            fi
        done <<<"$listed"
    fi
    [ -n "$via" ] || fail "clang $version links $path of $owner, which tools/setup.sh does not install"
    echo "clang-runtime: clang $version links $runtime of $owner, installed by tools/setup.sh as $via"
done
