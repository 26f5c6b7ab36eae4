#!/usr/bin/env bash
# The demo: two emulated screen controllers in one emulator, a V6 screen on
# 127.0.0.1:10000 and a V5 board on 127.0.0.2:10000, and every display
# document of examples/ handed to the plugin by ledctl, as a host would. The
# emulator prints what each frame shows and draws it into a PNG and, with its
# effects in motion, an animated GIF; ledctl preview draws one document with
# no screen at all.
#
#   tools/demo.sh [BUILD_DIR]      (make demo runs it after set-up and build)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
sim="$build/tools/ledscreen-sim/ledscreen-sim"
ledctl="$build/tools/ledctl/ledctl"
out="$build/demo"
log="$out/ledscreen-sim.log"

for tool in "$sim" "$ledctl"; do
  if [ ! -x "$tool" ]; then
    echo "demo: $tool is missing; build first (make demo does)" >&2
    exit 1
  fi
done

mkdir -p "$out"
rm -f "$out"/screen-*.png "$out"/screen-*.gif "$out"/preview.* "$log"

# V6 frames carry their screen size; V5 frames do not, so the V5 board's
# screen is told its size.
"$sim" --bind 127.0.0.1 --bind 127.0.0.2 --size 128x32 \
  --png "$out/screen-{n}.png" --gif "$out/screen-{n}.gif" >"$log" 2>&1 &
sim_pid=$!
stop_sim() {
  if kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid"
    wait "$sim_pid" || true
  fi
}
trap stop_sim EXIT

# Wait (at most 5 s) until the emulator listens.
for _ in $(seq 50); do
  grep -q 'listening on' "$log" && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "demo: the emulator did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q 'listening on' "$log" || { echo "demo: the emulator did not start listening" >&2; exit 1; }

cd "$root"
echo "== ledctl: the plugin's version and interface keys"
"$ledctl" version
"$ledctl" keys
echo
echo "== ledctl check: whether the plugin takes each example, without sending it"
"$ledctl" check examples/*.json
echo
echo "== ledctl: the example documents, one after the other, to the V6 screen (127.0.0.1) and the V5 board (127.0.0.2)"
"$ledctl" show --target 127.0.0.1 examples/scrolling-line.json
"$ledctl" show --target 127.0.0.2 examples/v5-two-colour-board.json
"$ledctl" show --target 127.0.0.1 examples/v6-centred-hanzi.json examples/v6-effects.json
echo
echo "== ledctl: status of the screen"
"$ledctl" status --target 127.0.0.1

# The status probe is the last connection; once it is reported, so is every frame.
for _ in $(seq 50); do
  grep -q 'without a frame' "$log" && break
  sleep 0.1
done
stop_sim
trap - EXIT

echo
echo "== ledscreen-sim: what the screen received and showed"
cat "$log"
echo
echo "== ledctl preview: a document's picture without a screen"
"$ledctl" preview examples/v6-effects.json --png "$out/preview.png" --gif "$out/preview.gif"
echo
echo "== pictures and animations"
ls -1 "$out"/screen-*.png "$out"/screen-*.gif "$out"/preview.*
echo
echo "== to watch the screens live"
echo "In a browser, with the effects in motion:"
echo "  $sim --bind 127.0.0.1 --bind 127.0.0.2 --size 128x32 --http 8080"
echo "  then open http://127.0.0.1:8080/ and send the examples as above."
echo "In this terminal: the same with --tty in place of --http 8080."
