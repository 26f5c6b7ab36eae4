#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the demo, the benchmarks,
# the CI stages and the Debian packaging need. Only missing packages are
# installed; a machine that has them all is left untouched.
#
#   tools/setup.sh                  install what is missing
#   tools/setup.sh --list           print the packages, one a line
#   tools/setup.sh --extra PKG...   also install PKG...
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libjsoncpp-dev libtinyxml-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libfreetype-dev libgif-dev libcpp-httplib-dev fonts-unifont fonts-wqy-microhei
  # clang with the sanitizer and fuzzer runtimes of Debian's default clang
  clang libclang-rt-dev valgrind
  # the sources' layout (.clang-format), checked by CI
  clang-format
  python3 iproute2 binutils
  # the test of the display document's schema against check and the plugin
  python3-jsonschema
  # the test of the tools' bash completion
  bash-completion
  # manual pages and Debian packages: help2man, dpkg-shlibdeps, the file type
  # test CPack runs before it, lintian
  help2man dpkg-dev file lintian
  # the test of the emulator's live page in a real browser
  chromium
  # the Wireshark dissector's tests: tshark (with text2pcap) reads captures with
  # it, tcpdump captures the plugin talking to the emulator, libpcap reads them
  tshark tcpdump libpcap-dev
)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
if [ "${1:-}" = "--extra" ]; then
  shift
  packages+=("$@")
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
