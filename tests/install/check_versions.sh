#!/bin/sh
# Checks that everything carrying the version number carries the project's:
# the plugin's file version text ("V" and the number, read through the
# installed ledctl, which also shows that it finds the installed plugin), both
# tools' --version, the pkg-config file, the CMake package, the packages'
# changelogs, the top entry of debian/changelog (the Debian packages'
# version), the top entry of CHANGELOG.md and, when given, the Debian packages.
#
#   check_versions.sh PREFIX VERSION DEBIAN_CHANGELOG CHANGELOG_MD [PACKAGE.deb...]
set -eu
prefix=$1
version=$2
debian_changelog=$3
changelog=$4
shift 4
fail=0
expect() {  # what, found, wanted
    if [ "$2" = "$3" ]; then
        echo "check_versions: $1: $2"
    else
        echo "check_versions: $1 is '$2', expected '$3'" >&2
        fail=1
    fi
}

expect "the plugin's file version" "$(env -u LD_LIBRARY_PATH "$prefix/bin/ledctl" version)" "V$version"
expect "ledctl --version" "$("$prefix/bin/ledctl" --version)" "ledctl $version"
expect "ledscreen-sim --version" "$("$prefix/bin/ledscreen-sim" --version)" "ledscreen-sim $version"

pc=$(find "$prefix" -path '*/pkgconfig/ledscreen.pc')
expect "the pkg-config version" "$(PKG_CONFIG_LIBDIR=$(dirname "$pc") pkg-config --modversion ledscreen)" "$version"

config_version=$(find "$prefix" -path '*/cmake/ledscreen/ledscreenConfigVersion.cmake')
script=$(mktemp)
trap 'rm -f "$script"' EXIT
printf 'include("%s")\nmessage("${PACKAGE_VERSION}")\n' "$config_version" >"$script"
expect "the CMake package version" "$(cmake -P "$script" 2>&1)" "$version"

for log in "$prefix"/share/doc/*/changelog.gz; do
    expect "the first entry of $log" "$(gzip -dc "$log" | sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p')" "$version"
done
expect "the top entry of debian/changelog" "$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$debian_changelog")" "$version"
expect "the top entry of CHANGELOG.md" "$(sed -n 's/^## \([0-9][0-9.]*\).*/\1/p' "$changelog" | head -n 1)" "$version"

for deb in "$@"; do
    expect "the version of $(basename "$deb")" "$(dpkg-deb -f "$deb" Version)" "$version"
done
exit "$fail"
