#!/usr/bin/env bash
# The plugin as a host developer and a package manager get it, in a clean
# folder (build-packages/):
#   1. the plugin alone, every option off: configured without GoogleTest,
#      Google Benchmark, libpng or FreeType, built with -Werror, installed into
#      a staging folder whose layout is checked;
#   2. the sources taken into a host project with add_subdirectory: only the
#      plugin and its targets are configured;
#   3. the tools added to the first build, with their manual pages (scdoc
#      must be there); the C example host compiled against
#      the staged plugin (pkg-config) and the C++ example (find_package), and
#      run from another folder against the emulator;
#   4. the Debian packages (cpack) and their -dbgsym packages, checked by
#      lintian (-I --pedantic: an error, any hardening tag or any tag of a
#      manual page fails the stage),
#      resolved by apt as one installation (the -dbgsym packages too),
#      unpacked into a scratch root whose layout, documents (links, the
#      examples' schema), debugging symbols and version numbers are checked,
#      and in which no file names the source folder; the tools package's
#      description names every ledctl command;
#   5. the same packages built again in a second folder: each must equal the
#      first byte for byte.
#
# Every build takes Debian's flags (dpkg-buildflags, all hardening on: stack
# protector, fortified functions, read-only relocations, immediate binding)
# with each build folder mapped away (-ffile-prefix-map), and the date of the
# last commit as SOURCE_DATE_EPOCH.
#
# Usage: tools/ci/packages.sh      Environment: JOBS (build jobs, default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${JOBS:-$(nproc)}
dir=build-packages
build=$dir/build
again=$dir/again
rm -rf "$dir"
mkdir -p "$dir"

step() {
    echo "packages: --- $*"
}

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || true)
[ -n "$SOURCE_DATE_EPOCH" ] || unset SOURCE_DATE_EPOCH  # packaging/SourceDate.cmake decides then
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags maps the source folder (the current one) to "."; the
# build folder, inside it, gets its own map, which GCC prefers as the later one.
configure() {  # build-folder cmake-arguments...
    local folder=$1
    shift
    local map="-ffile-prefix-map=$PWD/$folder=."
    local cppflags
    cppflags=$(dpkg-buildflags --get CPPFLAGS)
    CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags $map" \
        CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags $map" \
        LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake -S . -B "$folder" "$@"
}
packages_of() {  # build-folder: the packages cpack made there, one a line
    find "$1" -maxdepth 1 \( -name '*.deb' -o -name '*.ddeb' \) | sort
}

step "the plugin alone"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DLEDSCREEN_WERROR=ON
    -DLEDSCREEN_BUILD_TESTS=OFF -DLEDSCREEN_BUILD_BENCH=OFF -DLEDSCREEN_BUILD_FUZZ=OFF)
configure "$build" "${options[@]}" -DLEDSCREEN_BUILD_TOOLS=OFF >"$dir/configure.log"
if grep -E '^(GTest|GMock|benchmark)_DIR:|^(PNG|FREETYPE)_[A-Z_]*:' "$build/CMakeCache.txt"; then
    echo "packages: the plugin alone looked up a dependency of the tests, benchmarks or tools (above)" >&2
    exit 1
fi
cmake --build "$build" -j"$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
cmake --install "$build" --prefix "$PWD/$dir/stage" >/dev/null
[ ! -e "$dir/stage/bin" ] || { echo "packages: the plugin alone installed programs" >&2; exit 1; }
tests/install/check_layout.sh "$dir/stage"

step "the plugin taken into a host project with add_subdirectory"
cmake -S tests/install/embed -B "$dir/embed" -DLEDSCREEN_SOURCE_DIR="$PWD" >"$dir/embed.log"
targets=$(cmake --build "$dir/embed" --target help)
for wanted in tarvel_screen minimal_host; do
    grep -qw "$wanted" <<<"$targets" || { echo "packages: the embedding build has no target $wanted" >&2; exit 1; }
done
for unwanted in ledctl ledscreen-sim host_tests bench_intake package; do
    if grep -qw -- "$unwanted" <<<"$targets"; then
        echo "packages: the embedding build configures $unwanted" >&2
        exit 1
    fi
done

step "the example hosts against the staged plugin"
cmake -S . -B "$build" -DLEDSCREEN_BUILD_TOOLS=ON -DLEDSCREEN_BUILD_MAN=ON >>"$dir/configure.log"
cmake --build "$build" -j"$jobs"
tests/install/run_example_host.sh "$dir/stage" examples/host "$build/tools/ledscreen-sim/ledscreen-sim" \
    127.0.15.3 127.0.15.4 "$dir/example-host"

step "the Debian packages"
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
mapfile -t all < <(packages_of "$build")
debs=()
for package in "${all[@]}"; do
    case "$package" in *.deb) debs+=("$package") ;; esac
    echo "$(basename "$package"): $(dpkg-deb -f "$package" Depends)"
done
[ "${#all[@]}" -gt "${#debs[@]}" ] || { echo "packages: cpack made no -dbgsym package" >&2; exit 1; }
status=0
lintian -I --pedantic --fail-on error "${all[@]}" >"$dir/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$dir/lintian.log" || true
[ "$status" -eq 0 ] || { echo "packages: lintian reports errors (exit $status)" >&2; exit 1; }
if grep -q ' hardening-' "$dir/lintian.log"; then
    echo "packages: lintian finds programs or libraries built without Debian's hardening flags" >&2
    exit 1
fi
if grep -E '\[usr/share/man/|manual-page|manpage|whatis' "$dir/lintian.log"; then
    echo "packages: lintian has something to say about the manual pages (above)" >&2
    exit 1
fi
apt-get install --simulate --no-install-recommends "${all[@]/#/./}" >"$dir/apt.log" 2>&1 ||
    { cat "$dir/apt.log" >&2; echo "packages: apt cannot install the packages together" >&2; exit 1; }
root=$dir/root
for package in "${all[@]}"; do dpkg-deb -x "$package" "$root"; done
tests/install/check_layout.sh "$root/usr"
/usr/bin/python3 tests/install/check_docs.py "$root/usr"
tests/install/check_debug_symbols.sh "$root/usr"
tests/install/check_description.sh "$root/usr/bin/ledctl" "$build"/ledscreen-tools_*.deb
tests/install/check_versions.sh "$root/usr" "$version" "$build/CPackConfig.cmake" CHANGELOG.md "${all[@]}"
if grep -rlF "$PWD" "$root"; then
    echo "packages: the files above name the source folder $PWD" >&2
    exit 1
fi

step "the same packages again, built in another folder"
configure "$again" "${options[@]}" -DLEDSCREEN_BUILD_TOOLS=ON -DLEDSCREEN_BUILD_MAN=ON >>"$dir/configure.log"
cmake --build "$again" -j"$jobs" >"$dir/again.log"
(cd "$again" && cpack -G DEB >cpack.log) || { cat "$again/cpack.log" >&2; exit 1; }
tests/install/compare_packages.sh "$build" "$again" "$dir/compare"
echo "packages: ${#all[@]} packages of version $version in $build, the same when built again"
