#!/bin/sh
# Checks an installed tree (a staging folder, or the /usr of unpacked
# packages): the plugin and the stand-ins in one plugin folder, the plugin's
# run path $ORIGIN and nothing else, the host headers, the pkg-config file and
# the CMake package; when the tools are there, ledctl's run path leading to
# the plugin folder, the manual pages of both and of each ledctl command, both
# bash completions and the Wireshark dissector. No installed program or
# library may name a folder of the build machine in its run path.
#
#   check_layout.sh PREFIX
set -eu
prefix=$1
fail=0
problem() {
    echo "check_layout: $*" >&2
    fail=1
}
runpath() {  # the RUNPATH (or RPATH) of an ELF file, empty when it has none
    readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p'
}

plugin=$(find "$prefix" -name libtarvel_screen.so -type f)
if [ -z "$plugin" ] || [ "$(printf '%s\n' "$plugin" | wc -l)" -ne 1 ]; then
    echo "check_layout: expected one libtarvel_screen.so under $prefix, found: ${plugin:-none}" >&2
    exit 1
fi
plugindir=$(dirname "$plugin")
case "$plugindir" in
    */lib/ledscreen | */lib/*/ledscreen) ;;
    *) problem "the plugin is not in a ledscreen folder of the library folder: $plugindir" ;;
esac
for lib in libvxlog.so libvxpr.so; do
    [ -f "$plugindir/$lib" ] || problem "$lib is not next to the plugin in $plugindir"
done
[ "$(runpath "$plugin")" = '$ORIGIN' ] || problem "the plugin's run path is '$(runpath "$plugin")', not \$ORIGIN"

for header in vxplug/vxplugin.h dev/DEV_Types.h dev/DEV_Errors.h string/utf8coder.h string/GlobalBase64Fun.h; do
    [ -f "$prefix/include/ledscreen/$header" ] || problem "header $header is missing"
done
[ -z "$(find "$prefix/include" -name '*.cpp')" ] || problem "sources installed among the headers"
find "$prefix" -path '*/pkgconfig/ledscreen.pc' | grep -q . || problem "ledscreen.pc is missing"
find "$prefix" -path '*/cmake/ledscreen/ledscreenConfig.cmake' | grep -q . || problem "ledscreenConfig.cmake is missing"

if [ -e "$prefix/bin/ledctl" ]; then
    path=$(runpath "$prefix/bin/ledctl")
    case "$path" in
        '$ORIGIN/'*) resolved=$(cd "$prefix/bin/${path#\$ORIGIN/}" 2>/dev/null && pwd -P || true) ;;
        *) resolved="" ;;
    esac
    [ "$resolved" = "$(cd "$plugindir" && pwd -P)" ] || problem "ledctl's run path '$path' does not lead to $plugindir"
    [ -x "$prefix/bin/ledscreen-sim" ] || problem "ledscreen-sim is missing"
    for page in ledctl ledscreen-sim; do
        [ -f "$prefix/share/man/man1/$page.1.gz" ] || problem "the manual page of $page is missing"
        [ -f "$prefix/share/bash-completion/completions/$page" ] || problem "the bash completion of $page is missing"
    done
    # Each command of ledctl's --help (a line "  COMMAND  what it does") has its page.
    for command in $("$prefix/bin/ledctl" --help | sed -n 's/^  \([a-z][a-z-]*\)  .*/\1/p'); do
        [ -f "$prefix/share/man/man1/ledctl-$command.1.gz" ] || problem "the manual page of ledctl $command is missing"
    done
    # The dissector in the Wireshark plugin folder of the plugin's library
    # folder; with a multiarch library folder, the one Debian's tshark reads.
    libdir=$(dirname "$plugindir")
    lua="$libdir/wireshark/plugins/ledscreen.lua"
    [ -f "$lua" ] || problem "the Wireshark dissector is not at $lua"
    case "$libdir" in
        */lib/*-linux-gnu*)
            if command -v tshark >/dev/null 2>&1; then
                global=$(tshark -G folders 2>/dev/null | sed -n 's/^Global Lua Plugins:[[:space:]]*//p')
                case "$global" in
                    /usr/*) [ "$libdir/wireshark/plugins" = "$prefix${global#/usr}" ] ||
                        problem "the dissector's folder $libdir/wireshark/plugins is not tshark's $global" ;;
                esac
            fi
            ;;
    esac
fi

for file in $(find "$prefix" -type f \( -name '*.so' -o -perm -u+x \)); do
    readelf -h "$file" >/dev/null 2>&1 || continue
    for dir in $(runpath "$file" | tr ':' ' '); do
        case "$dir" in
            '$ORIGIN' | '$ORIGIN/'*) ;;
            *) problem "$file: run path names $dir" ;;
        esac
    done
done

[ "$fail" -eq 0 ] && echo "check_layout: $prefix holds the plugin folder $plugindir, headers, pkg-config file and CMake package"
exit "$fail"
