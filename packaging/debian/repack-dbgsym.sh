#!/bin/sh
# Repacks a -dbgsym package as CPack 3.25's DEB generator makes it, which
# lists its files in md5sums by their path in the build folder and has no
# documents folder: md5sums with the packaged paths, and
# usr/share/doc/PACKAGE-dbgsym a link to the documents of PACKAGE, which it
# depends on, as in Debian's own -dbgsym packages. Every time in the package
# is SOURCE_DATE_EPOCH; the package is compressed as CPack compresses.
#
#   repack-dbgsym.sh PACKAGE-dbgsym.ddeb      Environment: SOURCE_DATE_EPOCH
set -eu
ddeb=$1
: "${SOURCE_DATE_EPOCH:?repack-dbgsym.sh needs SOURCE_DATE_EPOCH}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root

dpkg-deb -R "$ddeb" "$root"
package=$(dpkg-deb -f "$ddeb" Package)
case "$package" in
    *-dbgsym) ;;
    *) echo "repack-dbgsym: $ddeb is $package, not a -dbgsym package" >&2; exit 1 ;;
esac
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
find "$root/usr/lib/debug" -type f -exec chmod 0644 {} +
mkdir -p "$root/usr/share/doc"
chmod 0755 "$root/usr/share" "$root/usr/share/doc"
ln -s "${package%-dbgsym}" "$root/usr/share/doc/$package"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zgzip --build "$root" "$ddeb" >/dev/null
