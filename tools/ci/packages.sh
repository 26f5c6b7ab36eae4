#!/usr/bin/env bash
# The plugin as a host developer and a package manager get it, in a clean
# folder (build-packages/):
#   1. the plugin alone, every option off: configured without GoogleTest,
#      Google Benchmark, libpng or FreeType, built with -Werror, installed into
#      a staging folder whose layout is checked;
#   2. the sources taken into a host project with add_subdirectory: only the
#      plugin and its targets are configured;
#   3. the tools added to the first build; the C example host compiled against
#      the staged plugin (pkg-config) and the C++ example (find_package), and
#      run from another folder against the emulator;
#   4. the Debian packages (cpack), checked by lintian (errors fail the stage),
#      resolved by apt as one installation, unpacked into a scratch root whose
#      layout and version numbers are checked.
#
# Usage: tools/ci/packages.sh      Environment: JOBS (build jobs, default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${JOBS:-$(nproc)}
dir=build-packages
build=$dir/build
rm -rf "$dir"
mkdir -p "$dir"

step() {
    echo "packages: --- $*"
}

step "the plugin alone"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DLEDSCREEN_WERROR=ON \
    -DLEDSCREEN_BUILD_TESTS=OFF -DLEDSCREEN_BUILD_TOOLS=OFF -DLEDSCREEN_BUILD_BENCH=OFF -DLEDSCREEN_BUILD_FUZZ=OFF \
    >"$dir/configure.log"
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
cmake -S . -B "$build" -DLEDSCREEN_BUILD_TOOLS=ON >>"$dir/configure.log"
cmake --build "$build" -j"$jobs"
tests/install/run_example_host.sh "$dir/stage" examples/host "$build/tools/ledscreen-sim/ledscreen-sim" \
    127.0.15.3 127.0.15.4 "$dir/example-host"

step "the Debian packages"
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
debs=("$build"/*.deb)
for deb in "${debs[@]}"; do
    echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done
status=0
lintian --fail-on error "${debs[@]}" >"$dir/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$dir/lintian.log" || true
[ "$status" -eq 0 ] || { echo "packages: lintian reports errors (exit $status)" >&2; exit 1; }
apt-get install --simulate --no-install-recommends "${debs[@]/#/./}" >"$dir/apt.log" 2>&1 ||
    { cat "$dir/apt.log" >&2; echo "packages: apt cannot install the packages together" >&2; exit 1; }
root=$dir/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
tests/install/check_layout.sh "$root/usr"
tests/install/check_versions.sh "$root/usr" "$version" "$build/CPackConfig.cmake" CHANGELOG.md "${debs[@]}"
echo "packages: ${#debs[@]} packages of version $version in $build"
