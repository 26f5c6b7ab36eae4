#!/usr/bin/env python3
"""Gathers the results of one benchmark run into one table.

Reads the JSON that tools/bench.sh collected (Google Benchmark output and the
delivery and scale harnesses), prints the table and, unless --doc is "-",
writes the benchmark document with the machine, the table, how each figure is
measured and what the costs are.

    report.py --results BUILD/bench-results --build BUILD --doc docs/benchmarks.md
"""

import argparse
import datetime
import json
import os
import platform
import re
import subprocess
import sys


# Reading the results ---------------------------------------------------------

def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class GBench:
    """Aggregates of one Google Benchmark run, real time in nanoseconds."""

    def __init__(self, path):
        self.data = load(path)
        self.context = self.data.get("context", {})
        self.agg = {}
        for b in self.data.get("benchmarks", []):
            if b.get("run_type") != "aggregate":
                continue
            if b.get("error_occurred"):
                raise SystemExit("report: %s: %s" % (b["name"], b.get("error_message", "error")))
            scale = UNIT_NS[b.get("time_unit", "ns")]
            value = b["real_time"] * scale if b.get("aggregate_unit", "time") == "time" else b["real_time"]
            self.agg.setdefault(b["run_name"], {})[b["aggregate_name"]] = value

    def median(self, name):
        try:
            return self.agg[name]["median"]
        except KeyError:
            raise SystemExit("report: no result for %s" % name)

    def cv(self, name):
        a = self.agg.get(name, {})
        if "cv" in a:
            return a["cv"]
        if "stddev" in a and a.get("mean"):
            return a["stddev"] / a["mean"]
        return float("nan")

    def repetitions(self):
        for b in self.data.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                return b.get("repetitions", 0)
        return 0


def fmt_time(ns):
    if ns >= 1e6:
        return "%.2f ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.1f µs" % (ns / 1e3)
    return "%.0f ns" % ns


# The machine -----------------------------------------------------------------

def first_line(cmd):
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=10).stdout
        return out.splitlines()[0].strip() if out.strip() else ""
    except (OSError, subprocess.SubprocessError):
        return ""


def read_file(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def cmake_cache(build, key):
    m = re.search(r"^%s:[A-Z]+=(.*)$" % re.escape(key), read_file(os.path.join(build, "CMakeCache.txt")), re.M)
    return m.group(1).strip() if m else ""


def run_date(gb_context):
    """When the run began (Google Benchmark's context), else now."""
    try:
        when = datetime.datetime.fromisoformat(gb_context["date"])
    except (KeyError, ValueError):
        when = datetime.datetime.now(datetime.timezone.utc)
    return when.astimezone(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")


def machine(build, results, gb_context):
    cpuinfo = read_file("/proc/cpuinfo")
    model = re.search(r"^model name\s*:\s*(.*)$", cpuinfo, re.M)
    meminfo = read_file("/proc/meminfo")
    mem = re.search(r"^MemTotal:\s*(\d+)\s*kB", meminfo, re.M)
    compiler = cmake_cache(build, "CMAKE_CXX_COMPILER") or "c++"
    try:
        cpus = len(os.sched_getaffinity(0))
    except AttributeError:
        cpus = os.cpu_count()
    return {
        "cpus": "%s (nproc), %s online" % (cpus, os.cpu_count()),
        "cpu": model.group(1).strip() if model else platform.processor() or "unknown",
        "mhz": gb_context.get("mhz_per_cpu"),
        "memory": "%.1f GiB" % (int(mem.group(1)) / 1048576) if mem else "unknown",
        "kernel": "%s %s" % (platform.system(), platform.release()),
        "compiler": first_line([compiler, "--version"]) or compiler,
        "build": cmake_cache(build, "CMAKE_BUILD_TYPE") or "unknown",
        "libc": os.confstr("CS_GNU_LIBC_VERSION") if hasattr(os, "confstr") else "",
        "benchmark": first_line(["pkg-config", "--modversion", "benchmark"]),
        "benchmark_build": gb_context.get("library_build_type", ""),
        "jsoncpp": first_line(["pkg-config", "--modversion", "jsoncpp"]),
        "load_start": read_file(os.path.join(results, "loadavg-start.txt")).split()[:3],
        "load_end": read_file(os.path.join(results, "loadavg-end.txt")).split()[:3],
        "date": run_date(gb_context),
    }


# The figures -----------------------------------------------------------------

def figures(results):
    enc = GBench(os.path.join(results, "bench_encoding.json"))
    intake = GBench(os.path.join(results, "bench_intake.json"))
    send = GBench(os.path.join(results, "bench_send.json"))
    delivery = load(os.path.join(results, "bench_delivery.json"))
    scale = load(os.path.join(results, "bench_scale.json"))

    rows = []
    f = {"rows": rows, "enc": enc, "intake": intake, "send": send, "delivery": delivery, "scale": scale}

    # 1. Character set conversion.
    ours = enc.median("BM_UTF_8ToGB2312")
    iconv = enc.median("BM_IconvUtf8ToGb2312")
    r = iconv / ours
    rows.append(["1", "UTF-8 to GB2312, 4 MiB of mixed text", fmt_time(ours), "glibc iconv: " + fmt_time(iconv),
                 "%.2fx as fast" % r, ">= 2x", r >= 2.0])
    f["enc_ratio"] = r

    # 2. Intake.
    cfg = intake.median("BM_SetRemoteConfig")
    parse = intake.median("BM_JsonParse")
    r = cfg / parse
    rows.append(["2", "SetRemoteConfig, typical four-line document", fmt_time(cfg),
                 "JsonCpp parse: " + fmt_time(parse), "%.2fx the parse" % r, "<= 1.5x", r <= 1.5])
    f["intake_ratio"] = r

    # 3. Send path without the network, as a share of one loopback exchange.
    f["send"] = {}
    for gen, arg in (("V5", 0), ("V6", 1)):
        path = send.median("BM_SendPath/v6:%d/real_time" % arg)
        copy = send.median("BM_CopyLines/v6:%d/real_time" % arg)
        exch = send.median("BM_LoopbackExchange/v6:%d/iterations:500/real_time" % arg)
        share = path / exch
        rows.append(["3", "%s send path without the network" % gen, fmt_time(path),
                     "one loopback exchange: " + fmt_time(exch), "%.1f%% of an exchange" % (100 * share), "-", None])
        f["send"][gen] = {"path": path, "copy": copy, "exchange": exch, "share": share}

    # 4. Delivery.
    for g in delivery["delivery"]:
        r = g["ratio_plain"]
        rows.append(["4", "Delivery of %d %s documents, one device" % (g["documents"], g["generation"]),
                     "%.0f /s" % g["device_rate"], "plain client: %.0f /s" % g["plain_rate"],
                     "%.2fx its rate" % r, ">= 0.8x", r >= 0.8])
        rows.append(["", "  against the plain client closing as the transport does", "",
                     "lingering close: %.0f /s" % g["plain_linger_rate"], "%.2fx its rate" % g["ratio_plain_linger"],
                     "-", None])
        rows.append(["", "  against the transport's exchange alone, in a loop", "",
                     "SendByNetwork: %.0f /s" % g["transport_rate"], "%.2fx its rate" % g["ratio_transport"],
                     "-", None])

    # 5. Scale.
    arms = {a["arm"]: a for a in scale["scale"]}
    dev, thr = arms["devices"], arms["threads"]
    n = dev["count"]
    dev_share = dev["cpu_s"] / dev["wall_s"]
    thr_share = thr["cpu_s"] / thr["wall_s"]
    dev_rss = (dev["rss_running_kib"] - dev["rss_before_kib"]) / n
    thr_rss = (thr["rss_running_kib"] - thr["rss_before_kib"]) / thr["count"]
    rows.append(["5", "%d connected idle devices: CPU" % n,
                 "%.2f%% of one core (%.1f µs/s each)" % (100 * dev_share, 1e6 * dev_share / n),
                 "%d bare polling threads: %.2f%%" % (thr["count"], 100 * thr_share),
                 "%.2fx" % (dev_share / thr_share) if thr_share > 0 else "-", "-", None])
    rows.append(["5", "%d connected idle devices: resident memory" % n, "%.1f KiB per device" % dev_rss,
                 "bare thread: %.1f KiB" % thr_rss, "%.2fx" % (dev_rss / thr_rss) if thr_rss > 0 else "-", "-", None])
    f["scale_figs"] = {"dev_share": dev_share, "thr_share": thr_share, "dev_rss": dev_rss, "thr_rss": thr_rss,
                       "n": n, "window": scale.get("window_s"), "threads": dev["threads"]}
    return f


def met_text(m):
    return "-" if m is None else ("yes" if m else "NO")


HEAD = ["#", "Figure", "Measured", "Anchor (same run)", "Ratio", "Goal", "Met"]


def table_text(rows):
    cells = [HEAD] + [r[:6] + [met_text(r[6])] for r in rows]
    widths = [max(len(str(c[i])) for c in cells) for i in range(len(HEAD))]
    lines = []
    for k, c in enumerate(cells):
        lines.append("  ".join(str(v).ljust(widths[i]) for i, v in enumerate(c)).rstrip())
        if k == 0:
            lines.append("  ".join("-" * w for w in widths))
    return "\n".join(lines)


def table_md(rows):
    out = ["| " + " | ".join(HEAD) + " |", "|" + "|".join("---" for _ in HEAD) + "|"]
    for r in rows:
        cells = [str(v).replace("|", "\\|") for v in r[:6]] + [met_text(r[6])]
        cells = [c if c else " " for c in cells]
        out.append("| " + " | ".join(cells) + " |")
    return "\n".join(out)


# The document ----------------------------------------------------------------

def document(m, f):
    enc, intake, send = f["enc"], f["intake"], f["send"]
    d = f["delivery"]["delivery"]
    sc = f["scale_figs"]
    v5, v6 = send["V5"], send["V6"]
    reps = enc.repetitions()
    lines = []
    w = lines.append

    w("# Benchmarks")
    w("")
    w("`make bench` builds the plugin, runs the benchmark programs of `bench/` through")
    w("`tools/bench.sh`, prints the table below and writes this file. The machines these")
    w("figures come from are shared and noisy, so every figure is a ratio against an anchor")
    w("measured in the same run; the absolute times are there to read the ratios by.")
    w("")
    w("The figures below come from a run of `tools/bench.sh` begun on %s." % m["date"])
    w("")
    w("## Machine")
    w("")
    w("| | |")
    w("|---|---|")
    w("| CPUs | %s |" % m["cpus"])
    w("| CPU model | %s%s |" % (m["cpu"], ", %s MHz" % m["mhz"] if m["mhz"] else ""))
    w("| Memory | %s |" % m["memory"])
    w("| Kernel | %s |" % m["kernel"])
    w("| Compiler | %s |" % m["compiler"])
    w("| Build type | %s |" % m["build"])
    w("| C library | %s |" % m["libc"])
    w("| Google Benchmark | %s%s |" % (m["benchmark"], " (library built as %s)" % m["benchmark_build"]
                                      if m["benchmark_build"] else ""))
    w("| JsonCpp | %s |" % m["jsoncpp"])
    w("| Load average | %s at the start, %s at the end (1, 5, 15 min) |" %
      (" ".join(m["load_start"]) or "?", " ".join(m["load_end"]) or "?"))
    w("")
    w("The plugin's log level was OFF (`VXLOG_LEVEL=OFF`) for every figure: the log calls")
    w("return at once, but everything a log line is built from is still computed, for")
    w("instance the hex dumps of a send.")
    w("")
    w("## Results")
    w("")
    w(table_md(f["rows"]))
    w("")
    w("Google Benchmark figures are medians of %d repetitions of at least 0.2 s each (the" % reps)
    w("loopback exchanges: 500 exchanges each), with the repetitions of the benchmarks of one")
    w("program interleaved at random so that a noisy moment falls on both sides of a ratio.")
    w("")
    w("## How each figure is measured")
    w("")
    w("1. **UTF-8 to GB2312** (`bench/bench_encoding.cpp`). 4 MiB of UTF-8 text, mostly level-1")
    w("   and level-2 hanzi with ASCII words and full-width punctuation, converted by")
    w("   `UTF_8ToGB2312` and by glibc `iconv` (\"GB2312\" from \"UTF-8\"), both checked")
    w("   against the text's GB2312 form before timing. Ratio: iconv's time over ours.")
    w("   Spread (coefficient of variation): ours %.1f%%, iconv %.1f%%." %
      (100 * enc.cv("BM_UTF_8ToGB2312"), 100 * enc.cv("BM_IconvUtf8ToGb2312")))
    w("2. **Intake** (`bench/bench_intake.cpp`). The typical document of `bench/bench_documents.h`:")
    w("   a 128 x 64 V6 screen with four lines of 16-pixel text, mostly hanzi, one line of two")
    w("   columns, centred, left, right-aligned and moving lines; about 1.1 KiB of UTF-8.")
    w("   `SetRemoteConfig` on an in-process device (conversion to GB2312, parse, four line")
    w("   records, push to the queue; the queue is emptied after each call) against")
    w("   `Json::CharReader::parse` of the same text with a reader made once, the parsed value")
    w("   destroyed in each iteration. Ratio: intake time over parse time.")
    w("3. **Send path** (`bench/bench_send.cpp`). The lines of the typical document (as V5 and")
    w("   as V6) sent in full to 224.0.0.1, which the transport refuses at its address check")
    w("   before any socket exists: layout of every line, section, program and frame packing,")
    w("   the hex dumps of the send log, and the refusal. Each iteration first copies the four")
    w("   line records, as the flush thread's pop does (the layout rewrites them); the copy")
    w("   alone takes %s (V5) and %s (V6). The anchor is one `SendByNetwork` of the same" %
      (fmt_time(v5["copy"]), fmt_time(v6["copy"])))
    w("   frame to a stand-in screen on 127.0.12.1: connect, send, the 18-byte reply, close.")
    w("   Ratio: the send path as a share of that exchange.")
    w("4. **Delivery** (`bench/bench_delivery.cpp`). The plugin loaded with `dlopen`, one device,")
    w("   %d typical documents (each marked, so every frame differs) queued while the device" %
      d[0]["documents"])
    w("   is idle, then timed from `Connect` until the stand-in screen has kept every frame.")
    w("   The plain client does the same exchanges with the bytes the screen received from the")
    w("   device: blocking connect, send, read 18 bytes, close; timed until the screen has kept")
    w("   every frame. The same screen serves every client, one connection at a time,")
    w("   answering at once. Two more clients split the difference: the plain client closing")
    w("   as the plugin's transport does (SO_LINGER on with 5 s, shutdown, close), and the")
    w("   transport's own `SendByNetwork` called for each frame in a loop, which leaves out")
    w("   only the device's flush loop, queue, layout and packing.")
    w("   %d rounds per generation with the clients taking turns to go" % len(d[0]["rounds"]))
    w("   first; noise only adds time, so each client counts with its fastest round, and a")
    w("   ratio is the client's best time over the device's. V5 sends %d bytes per document," %
      round(d[0]["bytes_per_frame"]))
    w("   V6 %d." % round(d[1]["bytes_per_frame"]))
    w("5. **Scale** (`bench/bench_scale.cpp`). Two child processes at the same time: one loads")
    w("   the plugin with `dlopen` and connects %d devices to loopback targets of their own" % sc["n"])
    w("   (127.0.13.1 and up; with an empty queue nothing is sent), the other starts the same")
    w("   number of bare threads that wake every 500 ms, test a flag and sleep again. Each")
    w("   reads VmRSS from `/proc/self/status` before starting its devices or threads and once")
    w("   all run (%d threads in the device process), then measures its CPU time" % sc["threads"])
    w("   (`getrusage`) over the same %.0f s wall-clock window. Ratios: device over bare thread." %
      sc["window"])
    w("")
    w("## Costs")
    w("")
    w("**Intake.** A profile (callgrind, instructions) of `SetRemoteConfig` on the typical")
    w("document puts about 60% of its work in JsonCpp's parse and another 9% in destroying")
    w("the parsed value, both shared with the anchor. The rest: a reader object made per")
    w("document (its parse stacks are heap blocks), some 65 keyed member lookups, the")
    w("GB2312 conversion of the whole text, the column join and the four line records, and")
    w("the copy of the list into the queue. Until commit e153bff the parser also took four")
    w("heap blocks of the document's size per document (a copy, a padded copy, the")
    w("conversion buffer, the result) and filled a reader builder's settings for every")
    w("document; a block of 1 KiB or more makes glibc's malloc first merge all free small")
    w("blocks, so the parse's many small blocks then came from malloc's slow path. That put")
    w("the intake at about 1.75x the parse; converting into a stack buffer and making the")
    w("reader settings once brought it to the ratio above.")
    w("")
    w("**Send path.** %s for V5 and %s for V6, %.1f%% and %.1f%% of a loopback exchange: the" %
      (fmt_time(v5["path"]), fmt_time(v6["path"]), 100 * v5["share"], 100 * v6["share"]))
    w("network dominates every send. A profile (perf) of the V6 path puts about a third of")
    w("it in the hex text of the send log (6 characters per byte of the 536-byte buffer and")
    w("a second dump of 2 per byte), built in one pass over the bytes but built at every log")
    w("level, because the log interface cannot tell whether a line will be written. The log")
    w("calls themselves once took about a sixth more although the level is OFF, because the")
    w("logging library ran its one-time set-up check (a `std::call_once`) on every call; it")
    w("now tests a flag first. Layout and packing make up most of the rest.")
    w("")
    w("**Delivery.** The goal is missed, and the cost is the transport's exchange itself,")
    w("above all its way of closing. It closes with SO_LINGER on (5 s), and such a close")
    w("returns only when the screen has acknowledged the end of the connection; the screen")
    w("acknowledges with its own close, so every exchange waits for the screen's thread to")
    w("wake and close before the next document starts. A plain close returns at once, and")
    w("the screen finishes the old connection while the client opens the next one. The")
    w("clients of the same run split the difference (V5, V6):")
    w("")
    w("- the plain client closing with the linger reaches %.2fx and %.2fx of the plain" %
      (d[0]["plain_linger_rate"] / d[0]["plain_rate"], d[1]["plain_linger_rate"] / d[1]["plain_rate"]))
    w("  client's rate;")
    w("- the transport's exchange in a loop, which adds to that close a connect without")
    w("  blocking (three fcntl calls, a poll and a getsockopt) and a poll before the send and")
    w("  before each receive, reaches %.2fx and %.2fx;" %
      (d[0]["transport_rate"] / d[0]["plain_rate"], d[1]["transport_rate"] / d[1]["plain_rate"]))
    w("- the device reaches %.2fx and %.2fx of the transport's exchange in a loop; what" %
      (d[0]["ratio_transport"], d[1]["ratio_transport"]))
    w("  separates them is the device's own work per document (below).")
    w("")
    w("The linger, the shutdown, the non-blocking connect and the waits before each send")
    w("and receive are part of the transport's defined exchange with a screen and stay as")
    w("they are, so the goal cannot be met against a client that closes plainly. A profile")
    w("(perf) of the flush thread draining 2000 documents puts about 83% of its CPU time in")
    w("the kernel's loopback TCP path. Of the user-space rest, the largest parts are the")
    w("transport's calls and the hex dumps of the send and of the 578-byte reply buffer")
    w("(about 3%). The queue's pop once took about 2% of the thread (removing the front of")
    w("an array moved every entry behind it, n²/2 moves for a backlog of n); the queue is")
    w("now a deque, and the pop is constant time.")
    w("")
    w("**Scale.** An idle connected device is one flush thread that wakes every 500 ms,")
    w("takes the device lock to find the queue empty and sleeps again: %.2f%% of one core" %
      (100 * sc["dev_share"]))
    w("for %d devices against %.2f%% for as many bare polling threads. Its resident memory" %
      (sc["n"], 100 * sc["thr_share"]))
    w("is mostly that thread (the touched pages of its stack and its thread-local storage):")
    w("%.1f KiB per device against %.1f KiB per bare thread." % (sc["dev_rss"], sc["thr_rss"]))
    w("")
    w("## Running")
    w("")
    w("```")
    w("make bench                          # set-up, build into build/, run, write this file")
    w("tools/bench.sh build-mine           # run with another build folder")
    w("BENCH_DOC=- tools/bench.sh build    # print the table only")
    w("```")
    w("")
    w("`BENCH_REPETITIONS`, `BENCH_ROUNDS` and `BENCH_WINDOW` set the repetitions, the")
    w("delivery rounds and the scale window. Raw results stay in `<build>/bench-results/`.")
    w("Each program also runs by hand; the Google Benchmark ones take the usual")
    w("`--benchmark_*` options, the harnesses `--documents`/`--rounds` and")
    w("`--devices`/`--window`.")
    w("")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--results", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--doc", default="-")
    args = ap.parse_args()

    f = figures(args.results)
    print(table_text(f["rows"]))
    if args.doc != "-":
        enc_context = f["enc"].context
        text = document(machine(args.build, args.results, enc_context), f)
        with open(args.doc, "w", encoding="utf-8") as out:
            out.write(text)
        print("\nbench: wrote %s" % args.doc)
    return 0


if __name__ == "__main__":
    sys.exit(main())
