#!/usr/bin/env bash
# Demo placeholder until the screen emulator and the host command line exist.
set -euo pipefail
build="${1:-build}"
echo "Built $(ls "$build"/src/libtarvel_screen.so)."
echo "The demo will start an emulated screen on 127.0.0.1, send the example documents"
echo "through the plugin as a host does, and show what the screen displays."
