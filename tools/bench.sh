#!/usr/bin/env bash
# The benchmarks: every figure a ratio against an anchor measured in the same
# run, because the machines we run on are shared and noisy. Prints one table
# and writes the report, with a description of the machine, into the build
# folder; docs/benchmarks.md is that report, copied from a chosen run.
#
#   tools/bench.sh [BUILD_DIR]      (make bench runs it after set-up and build)
#
# Environment: BENCH_REPETITIONS (Google Benchmark repetitions, default 10),
# BENCH_ROUNDS (latency rounds, default 3), BENCH_LOG_MEGABYTES (the size of
# the log ledctl log reads, default 1100) and BENCH_LOG_ROUNDS (default 5),
# BENCH_DECODE_MEGABYTES (the capture ledctl decode reads, default 110),
# BENCH_DECODE_ROUNDS (default 5) and BENCH_DECODE_BIG_MEGABYTES (default 0:
# no run on a capture of a gigabyte), BENCH_DELIVERY_ROUNDS (default 20)
# and BENCH_BURST_ROUNDS (rounds of each burst run, default 10; BENCH_BURST_RUNS
# runs, default 10): the ratios near their goals are the median of per-round ratios; BENCH_WINDOW (seconds of each of the three scale windows,
# default 5), BENCH_SCALE_DEVICES (the devices of the large scale run, default
# 30000; docs/hosting.md names the host limits it needs), BENCH_DOC (the report to write, default BUILD_DIR/benchmarks.md;
# "-" writes none). The plugin's log level is OFF for every figure but the
# second delivery run, which logs at INFO into a file of the results folder.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
bin="$build/bench"
out="$build/bench-results"
repetitions="${BENCH_REPETITIONS:-10}"
rounds="${BENCH_ROUNDS:-3}"
delivery_rounds="${BENCH_DELIVERY_ROUNDS:-20}"
burst_rounds="${BENCH_BURST_ROUNDS:-10}"
burst_runs="${BENCH_BURST_RUNS:-10}"
window="${BENCH_WINDOW:-5}"
scale_devices="${BENCH_SCALE_DEVICES:-30000}"
log_megabytes="${BENCH_LOG_MEGABYTES:-1100}"
log_rounds="${BENCH_LOG_ROUNDS:-5}"
doc="${BENCH_DOC:-$build/benchmarks.md}"

for tool in bench_encoding bench_intake bench_send bench_delivery bench_latency bench_burst bench_allocations \
  bench_scale bench_log bench_decode; do
  if [ ! -x "$bin/$tool" ]; then
    echo "bench: $bin/$tool is missing; build first (make bench does)" >&2
    exit 1
  fi
done

mkdir -p "$out"
rm -f "$out"/*.json "$out"/*.txt "$out"/*.log
cat /proc/loadavg >"$out/loadavg-start.txt"

# Log lines off: the figures are those of the plugin's work, not of writing its log.
export VXLOG_LEVEL=OFF
unset VXLOG_FILE

gbench() {
  local name="$1"
  shift
  echo "bench: $name" >&2
  "$bin/$name" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >"$out/$name.txt" 2>&1
}

gbench bench_encoding
gbench bench_intake
gbench bench_send
echo "bench: bench_latency" >&2
"$bin/bench_latency" --rounds "$rounds" >"$out/bench_latency.json"
echo "bench: bench_burst (${burst_runs} runs of ${burst_rounds} rounds)" >&2
# Each run a process of its own: which of the C library's malloc arenas the
# host threads land on is settled once per process and moves the figure from
# run to run. bench_burst.json keeps the rounds of each run ("runs"); the
# report judges the goal on the median of the runs' own medians, printed here.
for k in $(seq 1 "$burst_runs"); do
  "$bin/bench_burst" --rounds "$burst_rounds" >"$out/bench_burst_run$k.json"
done
"$bin/bench_allocations" >"$out/bench_allocations.json"
python3 - "$out" "$burst_runs" <<'PY' >&2
import json, os, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
merged, medians = None, []
for k in range(1, runs + 1):
    with open(os.path.join(out, "bench_burst_run%d.json" % k)) as f:
        b = json.load(f)["burst"]
    medians.append(statistics.median(r["device_s"] / r["plain_s"] for r in b["rounds"]))
    if merged is None:
        merged = {key: value for key, value in b.items() if key != "rounds"}
        merged["runs"] = []
    merged["runs"].append(b["rounds"])
with open(os.path.join(out, "bench_burst.json"), "w") as f:
    json.dump({"burst": merged}, f)
with open(os.path.join(out, "bench_allocations.json")) as f:
    a = json.load(f)["allocations"]
m = statistics.median(medians)
print("bench: burst: %.2fx the plain clients, median of %d runs (runs %.2fx-%.2fx); goal <= 2x: %s"
      % (m, runs, min(medians), max(medians), "met" if m <= 2.0 else "MISSED"))
print("bench: heap blocks of one SetRemoteConfig: %d, of a bare JsonCpp parse: %d"
      % (a["set_remote_config"], a["json_parse"]))
PY
echo "bench: bench_delivery" >&2
"$bin/bench_delivery" --rounds "$delivery_rounds" >"$out/bench_delivery.json"
echo "bench: bench_delivery while the project builds with -j8 in a folder of its own" >&2
# The load: the plugin and its tests built again and again (make -j8 in
# bench-load/), in a process group of its own, ended by its id afterwards.
load_dir="$out/bench-load"
setsid bash -c 'while :; do cmake -S "$0" -B "$1" -DLEDSCREEN_BUILD_BENCH=OFF >/dev/null 2>&1 || exit 1;
  cmake --build "$1" --target clean >/dev/null 2>&1; cmake --build "$1" -j8 >/dev/null 2>&1; done' \
  "$root" "$load_dir" &
load_pid=$!
sleep 20  # the build under way
cat /proc/loadavg >"$out/loadavg-loaded-start.txt"
"$bin/bench_delivery" --rounds "$delivery_rounds" >"$out/bench_delivery_loaded.json"
cat /proc/loadavg >"$out/loadavg-loaded-end.txt"
kill -- -"$load_pid" 2>/dev/null || true
wait "$load_pid" 2>/dev/null || true
rm -rf "$load_dir"
echo "bench: bench_delivery, log at INFO into a file" >&2
VXLOG_LEVEL=INFO VXLOG_FILE="$out/delivery-info.log" "$bin/bench_delivery" --rounds "$delivery_rounds" \
  >"$out/bench_delivery_info.json"
rm -f "$out/delivery-info.log"  # some hundred megabytes of lines
echo "bench: bench_scale (3 windows of ${window} s)" >&2
"$bin/bench_scale" --window "$window" --windows 3 >"$out/bench_scale.json"
echo "bench: bench_scale, ${scale_devices} devices, one document each (3 windows of ${window} s)" >&2
"$bin/bench_scale" --devices "$scale_devices" --threads 1000 --wave 400 --window "$window" --windows 3 \
  >"$out/bench_scale_large.json"
echo "bench: bench_log (a log of ${log_megabytes} MB, ${log_rounds} rounds)" >&2
# The seed: what the plugin logs at INFO when ledctl show hands the examples
# and a refused document to an emulated screen and to an address where nothing
# listens (127.0.65.200 and .201, loopback).
seed_dir=$(mktemp -d)
printf '{"params":{"width":64,"height":16,"treatyTypeId":"trt8","contents":[{"triggerShow":{"tagTexts":[{"column":1,"tagText":"AB"}],"textArea":{"x":0,"y":0,"regionWidth":64,"regionHeight":16}}}]}}' \
  >"$seed_dir/refused.json"
"$build/tools/ledscreen-sim/ledscreen-sim" --bind 127.0.65.200 >/dev/null 2>&1 &
sim_pid=$!
sleep 0.5
VXLOG_LEVEL=INFO VXLOG_FILE="$seed_dir/seed.log" "$build/tools/ledctl/ledctl" show --target 127.0.65.200 \
  --target 127.0.65.201 "$root"/examples/*.json "$seed_dir/refused.json" >/dev/null 2>&1 || true
kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
"$bin/bench_log" "$seed_dir/seed.log" "$build/tools/ledctl/ledctl" --megabytes "$log_megabytes" \
  --rounds "$log_rounds" >"$out/bench_log.json" 2>"$out/bench_log.txt"
cat "$out/bench_log.txt" >&2  # the text and --json figures beside their goals, with peak memory
rm -rf "$seed_dir"
# ledctl decode on a capture it writes of ${decode_megabytes} MB against tshark -q -z io,stat,0,
# interleaved rounds; BENCH_DECODE_BIG_MEGABYTES (default 0, none: it takes
# a minute) runs decode once more on a capture that size for its peak memory.
# Without tshark there is no anchor: the report tells those rows as not
# measured. A failed run stops the benchmarks.
decode_megabytes="${BENCH_DECODE_MEGABYTES:-110}"
if tshark="$(command -v tshark)"; then
  echo "bench: bench_decode (a capture of ${decode_megabytes} MB, ${BENCH_DECODE_ROUNDS:-5} rounds)" >&2
  if ! "$bin/bench_decode" "$build/tools/ledctl/ledctl" --megabytes "$decode_megabytes" --tshark "$tshark" \
    --rounds "${BENCH_DECODE_ROUNDS:-5}" --big-megabytes "${BENCH_DECODE_BIG_MEGABYTES:-0}" \
    >"$out/bench_decode.json" 2>"$out/bench_decode.txt"; then
    cat "$out/bench_decode.txt" >&2
    echo "bench: bench_decode failed (its output: $out/bench_decode.txt)" >&2
    exit 1
  fi
  cat "$out/bench_decode.txt" >&2  # decode against tshark and peak memory, met or missed
else
  echo "bench: bench_decode not run: tshark is not installed" >&2
  echo '{"not_measured": "tshark is not installed"}' >"$out/bench_decode.json"
fi
cat /proc/loadavg >"$out/loadavg-end.txt"

python3 "$root/bench/report.py" --results "$out" --build "$build" --doc "$doc"
cat "$out/bench_log.txt"  # ledctl log: text and --json against grep -c, met or missed
