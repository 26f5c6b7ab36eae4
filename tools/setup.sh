#!/usr/bin/env bash
# Installs the Debian packages the project needs, in two sets: what the demo
# needs (building the plugin and the tools, and running them), and on top of
# it what the tests, the benchmarks, the CI stages and the Debian packaging
# need. Only missing packages are installed; a machine that has them all is
# left untouched.
#
#   tools/setup.sh                  install what is missing of both sets (make test)
#   tools/setup.sh --demo           only of the demo's set (make demo)
#   tools/setup.sh --list           print the packages of both sets, one a line
#   tools/setup.sh --demo --list    print the demo's set
#   tools/setup.sh --extra PKG...   also install PKG...
set -euo pipefail

# The demo: the compiler and CMake, the plugin's libraries, the tools'
# libraries (pictures, fonts, animations, the live page, the command lines,
# the captures ledctl decode reads, logs and captures compressed with gzip)
# and the fonts the emulator draws text with.
demo=(
  cmake make g++ pkg-config
  libjsoncpp-dev libtinyxml-dev
  libpng-dev libfreetype-dev libgif-dev libcpp-httplib-dev libcli11-dev libpcap-dev zlib1g-dev
  fonts-unifont fonts-wqy-microhei
)
# The tests, the benchmarks, CI and the packages, on top of the demo's set.
rest=(
  libgtest-dev libgmock-dev libbenchmark-dev
  git python3 iproute2 binutils
  # clang with the sanitizer and fuzzer runtimes of Debian's default clang
  clang libclang-rt-dev valgrind
  # the sources' layout (.clang-format), checked by CI
  clang-format
  # the test of the display document's schema against check and the plugin
  python3-jsonschema
  # the test of the tools' bash completion
  bash-completion
  # manual pages and Debian packages: scdoc (the tools' manual pages; the
  # demo builds the tools without them), dpkg-buildpackage and
  # dpkg-buildflags, debhelper (debian/rules), lintian, and reprotest for the
  # twice-built comparison with what its variations need: faketime (the
  # time), disorderfs (the order of a folder's files), locales-all (the
  # locale, which must exist to take effect)
  scdoc dpkg-dev debhelper lintian reprotest faketime disorderfs locales-all
  # the test of the emulator's live page in a real browser
  chromium
  # the Wireshark dissector's tests: tshark (with text2pcap) reads captures with
  # it, tcpdump captures the plugin talking to the emulator (libpcap, of the
  # demo's set, reads them)
  tshark tcpdump
)

packages=("${demo[@]}" "${rest[@]}")
list=false
while [ $# -gt 0 ]; do
  case "$1" in
    --demo) packages=("${demo[@]}") ;;
    --list) list=true ;;
    --extra)
      shift
      packages+=("$@")
      break
      ;;
    *)
      echo "usage: tools/setup.sh [--demo] [--list] [--extra PKG...]" >&2
      exit 2
      ;;
  esac
  shift
done
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
