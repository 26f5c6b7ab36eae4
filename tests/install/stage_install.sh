#!/bin/sh
# Installs a build into a fresh staging folder, every component.
#
#   stage_install.sh BUILD_DIR STAGE_DIR
set -eu
build=$1
stage=$2
rm -rf "$stage"
cmake --install "$build" --prefix "$stage"
