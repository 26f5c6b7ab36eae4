#!/usr/bin/env bash
# The plugin as a host developer and a package manager get it, in a clean
# folder (build-deb/):
#   1. the plugin alone, every option off: configured without GoogleTest,
#      Google Benchmark, libpng or FreeType, built with -Werror and Debian's
#      flags, installed into a staging folder whose layout is checked;
#   2. the sources taken into a host project with add_subdirectory: only the
#      plugin and its targets are configured;
#   3. the Debian packages, built from a copy of the tree as Debian builds
#      them (debian/, dpkg-buildpackage -us -uc): the source package (.dsc),
#      the binary packages and their -dbgsym packages, the .buildinfo and the
#      .changes, side by side in build-deb/;
#   4. lintian on the .changes (-I --pedantic): any tag that
#      debian/*lintian-overrides does not explain fails the stage;
#   5. the packages resolved by apt as one installation (the -dbgsym packages
#      too), unpacked into a scratch root whose layout, permissions,
#      documents (links, the examples' schema), debugging symbols and version
#      numbers are checked, and in which no file names a build folder; the
#      tools package's description names every ledctl command; the example
#      hosts compiled against the unpacked packages (pkg-config and
#      find_package) and run from another folder against the packaged
#      emulator;
#   6. reprotest builds the packages twice more from another copy, the
#      second build with another umask, build path, time zone, locale, time
#      and more (below), and compares them: each .deb must be the same bytes
#      in both, and as dpkg-buildpackage made it in step 3. It runs beside
#      steps 1 to 5.
#
# Usage: tools/ci/packages.sh      Environment: JOBS (build jobs, default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${JOBS:-$(nproc)}
dir=build-deb
rm -rf "$dir"
mkdir -p "$dir"
top=$PWD/$dir

step() {
    echo "packages: --- $*"
}
fail() {
    echo "packages: $*" >&2
    exit 1
}

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
source=$(dpkg-parsechangelog -l debian/changelog -S Source)

# A copy of the tree as git sees it (the files it tracks and those it would
# track, as they are in the working tree), for dpkg-buildpackage, which puts
# its results in the folder above the sources. Its modes are git's (0644,
# 0755, folders 0755) whatever the umask, and so are the source package's.
copy_tree() {  # folder
    (
        umask 022
        mkdir -p "$1"
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
            tar -c --null -T - --mode=go-w | tar -x -C "$1"
    )
}

# The twice-built comparison, started first since it takes longest. Varied
# between its two builds: the umask, the build path, the time zone, the
# locale, the time (faketime), the environment, the home folder, the search
# path, the host and domain names, the kernel version reported, address
# space randomisation and the number of cores (JOBS for the first build, up
# to all of them for the second) and the order in which the file system
# lists a folder (disorderfs). Not varied: user_group, which needs sudo and
# a second user account set up for the builds, neither of which CI's
# machine has.
variations=+all,-user_group
copy_tree "$dir/reprotest/$source-$version"
# In a session of its own, so that a failing stage ends it with all its builds.
DEB_BUILD_OPTIONS="parallel=$jobs" setsid reprotest --verbosity 1 --no-diffoscope --min-cpus="$jobs" \
    --variations="$variations" --store-dir="$top/reprotest/artifacts" \
    "$top/reprotest/$source-$version" "../*.deb" >"$top/reprotest.log" 2>&1 &
reprotest_pid=$!
reprotest_result() {
    local status=0
    wait "$reprotest_pid" || status=$?
    grep -E '^(Reproduction|reprotest:|[0-9a-f]{64}  )' "$dir/reprotest.log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$dir/reprotest.log" >&2
        fail "reprotest: the packages are not reproducible, or a build failed (exit $status; $dir/reprotest.log)"
    fi
}
trap 'kill -- "-$reprotest_pid" 2>/dev/null || true' EXIT

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -S Timestamp)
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

step "the plugin alone"
build=$dir/plugin
configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DLEDSCREEN_WERROR=ON \
    -DLEDSCREEN_BUILD_TESTS=OFF -DLEDSCREEN_BUILD_BENCH=OFF -DLEDSCREEN_BUILD_FUZZ=OFF \
    -DLEDSCREEN_BUILD_TOOLS=OFF >"$dir/configure.log"
if grep -E '^(GTest|GMock|benchmark)_DIR:|^(PNG|FREETYPE)_[A-Z_]*:' "$build/CMakeCache.txt"; then
    fail "the plugin alone looked up a dependency of the tests, benchmarks or tools (above)"
fi
cmake --build "$build" -j"$jobs" >"$dir/plugin.log" || { tail -n 40 "$dir/plugin.log" >&2; fail "the plugin alone does not build"; }
[ "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" = "$version" ] ||
    fail "the project's version is not debian/changelog's $version"
cmake --install "$build" --prefix "$PWD/$dir/stage" >/dev/null
[ ! -e "$dir/stage/bin" ] || fail "the plugin alone installed programs"
tests/install/check_layout.sh "$dir/stage"

step "the plugin taken into a host project with add_subdirectory"
cmake -S tests/install/embed -B "$dir/embed" -DLEDSCREEN_SOURCE_DIR="$PWD" >"$dir/embed.log"
targets=$(cmake --build "$dir/embed" --target help)
for wanted in tarvel_screen minimal_host; do
    grep -qw "$wanted" <<<"$targets" || fail "the embedding build has no target $wanted"
done
for unwanted in ledctl ledscreen-sim host_tests bench_intake package; do
    if grep -qw -- "$unwanted" <<<"$targets"; then
        fail "the embedding build configures $unwanted"
    fi
done

step "the Debian packages (dpkg-buildpackage)"
tree=$dir/$source-$version
copy_tree "$tree"
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc >"$top/dpkg-buildpackage.log" 2>&1) ||
    { tail -n 40 "$dir/dpkg-buildpackage.log" >&2; fail "dpkg-buildpackage failed ($dir/dpkg-buildpackage.log)"; }
# dpkg-shlibdeps cannot tell a version from the names libvxlog.so and
# libvxpr.so (the platform's names, without a version; debian/rules says why
# they add no dependency): that warning alone is expected.
if grep -E 'dpkg-shlibdeps: warning|dh_[a-z_]*: warning' "$dir/dpkg-buildpackage.log" |
    grep -vE "can't extract name and version from library name 'libvx(log|pr)\.so'"; then
    fail "the package build warns (above)"
fi
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
changes=$dir/${source}_${version}_$arch.changes
for file in "$dir/${source}_$version.dsc" "$changes" "$dir/${source}_${version}_$arch.buildinfo"; do
    [ -f "$file" ] || fail "dpkg-buildpackage made no $file"
done
mapfile -t all < <(find "$dir" -maxdepth 1 -name '*.deb' | sort)
[ "$(find "$dir" -maxdepth 1 -name '*.ddeb' | wc -l)" -eq 0 ] || fail "the build made .ddeb files"
dbgsym=0
for package in "${all[@]}"; do
    case "$package" in *-dbgsym_*) dbgsym=$((dbgsym + 1)) ;; esac
    [ "$(dpkg-deb -f "$package" Source)" = "$source" ] || fail "$(basename "$package") has no Source: $source"
    echo "$(basename "$package"): $(dpkg-deb -f "$package" Depends)"
done
[ "$dbgsym" -gt 0 ] || fail "dh_strip made no -dbgsym package"

step "lintian"
status=0
lintian -I --pedantic "$changes" >"$dir/lintian.log" 2>&1 || status=$?
# Each tag line: "X: package[ type]: tag [context]" (X: E error, W warning,
# I info, P pedantic, X experimental, C classification); overridden tags are
# not shown. Every such line fails the stage.
tags=$(sed -n 's/^\([EWIPXC]\): \([^:]*\): \([a-z0-9][a-z0-9+.-]*\).*/\1 \3 (\2)/p' "$dir/lintian.log" | sort | uniq -c)
grep -v 'running with root privileges' "$dir/lintian.log" || true
if [ -n "$tags" ]; then
    printf '%s\n' "$tags" >&2
    fail "lintian has tags that no debian/*lintian-overrides explains (above)"
fi
[ "$status" -eq 0 ] || fail "lintian failed (exit $status)"
echo "packages: lintian: no tag but those overridden in debian/"

step "the packages' contents"
apt-get install --simulate --no-install-recommends "${all[@]/#/./}" >"$dir/apt.log" 2>&1 ||
    { cat "$dir/apt.log" >&2; fail "apt cannot install the packages together"; }
root=$dir/root
for package in "${all[@]}"; do
    dpkg-deb -x "$package" "$root"
    # Folders 0755, files 0644 or 0755, owned by root, whatever the builder's umask.
    odd=$(dpkg-deb -c "$package" | awk '$2 != "root/root" || ($1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/)')
    [ -z "$odd" ] || { printf '%s\n' "$odd" >&2; fail "$(basename "$package") has files of other modes or owners (above)"; }
done
tests/install/check_layout.sh "$root/usr"
/usr/bin/python3 tests/install/check_docs.py "$root/usr"
tests/install/check_debug_symbols.sh "$root/usr"
tests/install/check_description.sh "$root/usr/bin/ledctl" "$dir"/ledscreen-tools_*.deb
tests/install/check_versions.sh "$root/usr" "$version" debian/changelog CHANGELOG.md "${all[@]}"
if grep -rlE "$PWD|$top" "$root"; then
    fail "the files above name a build folder ($PWD, $top)"
fi

step "the example hosts against the unpacked packages"
tests/install/run_example_host.sh "$root/usr" examples/host installed 127.0.15.3 127.0.15.4 "$dir/example-host"

step "reprotest: built twice, with $variations"
reprotest_result
# Its first build, an ordinary one, also equals dpkg-buildpackage's above.
for package in "${all[@]}"; do
    cmp -s "$package" "$dir/reprotest/artifacts/control/$(basename "$package")" ||
        fail "$(basename "$package") of dpkg-buildpackage differs from reprotest's first build"
done
trap - EXIT
echo "packages: ${#all[@]} packages of version $version and the source package in $dir, checked by lintian, the same when built again"
