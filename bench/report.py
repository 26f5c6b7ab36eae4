#!/usr/bin/env python3
"""Gathers the results of one benchmark run into one table.

Reads the JSON that tools/bench.sh collected (Google Benchmark output and the
latency, burst, delivery and scale harnesses), prints the table and, unless
--doc is "-", writes the benchmark document with the machine, the table, how
each figure is measured and what the costs are. Every figure in it comes from
this run, with its spread over the run's repetitions, rounds or windows.

    report.py --results BUILD/bench-results --build BUILD --doc BUILD/benchmarks.md
"""

import argparse
import datetime
import json
import os
import platform
import re
import statistics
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
        "load_loaded_start": read_file(os.path.join(results, "loadavg-loaded-start.txt")).split()[:3],
        "load_loaded_end": read_file(os.path.join(results, "loadavg-loaded-end.txt")).split()[:3],
        "date": run_date(gb_context),
    }


# Spreads -----------------------------------------------------------------------

def span(values, fmt):
    """min-max of the values, each with the format."""
    return (fmt + "-" + fmt) % (min(values), max(values))


def quartiles(values, fmt):
    """The middle half of the values, lowest to highest quartile, each with the format."""
    return (fmt + "-" + fmt) % (percentile(values, 0.25), percentile(values, 0.75))


def round_spread(values, fmt):
    """How per-round values spread: their middle half and their whole range."""
    return "%d rounds: middle half %s, all %s" % (len(values), quartiles(values, fmt), span(values, fmt))


def percentile(values, q):
    """The q-quantile of the values, nearest rank."""
    v = sorted(values)
    k = max(0, min(len(v) - 1, int(round(q * len(v) + 0.5)) - 1))
    return v[k]


# The figures -----------------------------------------------------------------

def figures(results):
    enc = GBench(os.path.join(results, "bench_encoding.json"))
    intake = GBench(os.path.join(results, "bench_intake.json"))
    send = GBench(os.path.join(results, "bench_send.json"))
    latency = load(os.path.join(results, "bench_latency.json"))["latency"]
    burst = load(os.path.join(results, "bench_burst.json"))["burst"]
    delivery = load(os.path.join(results, "bench_delivery.json"))
    delivery_info = load(os.path.join(results, "bench_delivery_info.json"))
    delivery_loaded = load(os.path.join(results, "bench_delivery_loaded.json"))
    scale_large = load(os.path.join(results, "bench_scale_large.json"))
    scale = load(os.path.join(results, "bench_scale.json"))
    logread = load(os.path.join(results, "bench_log.json"))["log"]

    rows = []
    f = {"rows": rows, "enc": enc, "intake": intake, "send": send}

    def row(num, figure, measured, anchor, ratio, spread, goal, met):
        rows.append([num, figure, measured, anchor, ratio, spread, goal, met])

    # 1. Character set conversion.
    ours = enc.median("BM_UTF_8ToGB2312")
    iconv = enc.median("BM_IconvUtf8ToGb2312")
    r = iconv / ours
    row("1", "UTF-8 to GB2312, 4 MiB of mixed text", fmt_time(ours), "glibc iconv: " + fmt_time(iconv),
        "%.2fx as fast" % r, "CV %.0f%% / %.0f%%" % (100 * enc.cv("BM_UTF_8ToGB2312"),
                                                   100 * enc.cv("BM_IconvUtf8ToGb2312")), ">= 2x", r >= 2.0)
    f["enc_ratio"] = r

    # 2. Intake, the buffer size counting the text alone and the text with its NUL.
    parse = intake.median("BM_JsonParse")
    f["intake"] = {"parse": parse}
    for arg, label in ((0, "length without the NUL"), (1, "length with the NUL")):
        name = "BM_SetRemoteConfig/withNul:%d" % arg
        cfg = intake.median(name)
        r = cfg / parse
        row("2", "SetRemoteConfig, typical four-line document, %s" % label, fmt_time(cfg),
            "JsonCpp parse: " + fmt_time(parse), "%.2fx the parse" % r,
            "CV %.0f%% / %.0f%%" % (100 * intake.cv(name), 100 * intake.cv("BM_JsonParse")), "<= 1.4x", r <= 1.4)
        f["intake"][arg] = {"cfg": cfg, "ratio": r}

    # 3. Send path without the network, as a share of one loopback exchange.
    f["send"] = {}
    for gen, arg in (("V5", 0), ("V6", 1)):
        name = "BM_SendPath/v6:%d/real_time" % arg
        exname = "BM_LoopbackExchange/v6:%d/iterations:500/real_time" % arg
        path = send.median(name)
        copy = send.median("BM_CopyLines/v6:%d/real_time" % arg)
        exch = send.median(exname)
        share = path / exch
        row("3", "%s send path without the network" % gen, fmt_time(path), "one loopback exchange: " + fmt_time(exch),
            "%.1f%% of an exchange" % (100 * share), "CV %.0f%% / %.0f%%" % (100 * send.cv(name), 100 * send.cv(exname)),
            "-", None)
        f["send"][gen] = {"path": path, "copy": copy, "exchange": exch, "share": share}

    # 4. Latency of a document on an idle connected device.
    dev = [x for rd in latency["rounds"] for x in rd["device_ms"]]
    plain = [x for rd in latency["rounds"] for x in rd["plain_ms"]]
    med, p99, top = statistics.median(dev), percentile(dev, 0.99), max(dev)
    pmed = statistics.median(plain)
    rmed = [statistics.median(rd["device_ms"]) for rd in latency["rounds"]]
    rp99 = [percentile(rd["device_ms"], 0.99) for rd in latency["rounds"]]
    row("4", "SetRemoteConfig to the frame at the screen, idle connected device",
        "median %.2f ms, p99 %.2f ms, max %.2f ms" % (med, p99, top),
        "one plain exchange: median %.2f ms" % pmed, "%.1fx its median" % (med / pmed),
        "rounds: median %s ms, p99 %s ms" % (span(rmed, "%.2f"), span(rp99, "%.1f")),
        "median <= 1 ms, p99 <= 5 ms", med <= 1.0 and p99 <= 5.0)
    f["latency"] = {"n": len(dev), "rounds": len(latency["rounds"]), "median": med, "p99": p99, "max": top,
                    "plain_median": pmed, "plain_p99": percentile(plain, 0.99)}

    # 5. Burst: one document to each of 1000 devices; the ratio taken round by
    # round, as the two arms of a round meet the same moment of the machine.
    br = burst["rounds"]
    ratios = [x["device_s"] / x["plain_s"] for x in br]
    dmed = statistics.median(x["device_s"] for x in br)
    pmed = statistics.median(x["plain_s"] for x in br)
    r = statistics.median(ratios)
    row("5", "One document to each of %d idle devices at once, to the last frame" % burst["devices"],
        "median %.1f ms" % (1e3 * dmed), "%d plain clients at once: median %.1f ms" % (burst["devices"], 1e3 * pmed),
        "%.2fx their time (median of the rounds' ratios)" % r, round_spread(ratios, "%.2fx"), "<= 2x", r <= 2.0)
    f["burst"] = {"n": burst["devices"], "rounds": len(br), "device": dmed, "plain": pmed, "ratio": r,
                  "dev_begun": [x["device_begun_s"] for x in br], "dev_handed": [x["device_handed_s"] for x in br],
                  "plain_begun": [x["plain_begun_s"] for x in br], "bytes": burst["bytes_per_frame"]}

    # 6. Delivery of a backlog, log off and at INFO into a file.
    f["delivery"] = {}
    for level, data in (("OFF", delivery), ("LOADED", delivery_loaded), ("INFO", delivery_info)):
        for g in data["delivery"]:
            rs = g["rounds"]
            n = g["documents"]
            # A round's ratio: the client's time over the device's in that
            # round, the device's rate as a share of the client's.
            per = lambda arm: [rd[arm + "_s"] / rd["device_s"] for rd in rs]
            rate = lambda arm: n / statistics.median(rd[arm + "_s"] for rd in rs)
            ratio = {arm: statistics.median(per(arm)) for arm in ("plain", "plain_linger", "transport")}
            r = ratio["plain_linger"]
            label = {"OFF": "log off", "LOADED": "log off, while the project builds with -j8",
                     "INFO": "log at INFO into a file"}[level]
            goal = level in ("OFF", "LOADED")
            row("6", "Delivery of %d queued %s documents, one device, %s" % (n, g["generation"], label),
                "%.0f /s" % rate("device"), "lingering client: %.0f /s" % rate("plain_linger"),
                "%.2fx its rate" % r, round_spread(per("plain_linger"), "%.2fx"),
                ">= 0.95x" if goal else "-", r >= 0.95 if goal else None)
            row("", "  against the plain client, which closes at once", "",
                "plain client: %.0f /s" % rate("plain"), "%.2fx its rate" % ratio["plain"],
                round_spread(per("plain"), "%.2fx"), "-", None)
            row("", "  against the transport's exchange alone, in a loop", "",
                "SendByNetwork: %.0f /s" % rate("transport"), "%.2fx its rate" % ratio["transport"],
                round_spread(per("transport"), "%.2fx"), "-", None)
            g = dict(g)
            for arm in ("device", "plain", "plain_linger", "transport"):
                g[arm + "_rate"] = rate(arm)
            for arm, value in ratio.items():
                g["ratio_" + arm] = value
            f["delivery"][(level, g["generation"])] = g

    # 7. Scale.
    arms = {a["arm"]: a for a in scale["scale"]}
    dev, thr = arms["devices"], arms["threads"]
    n = dev["count"]
    dshares = [c / w for c, w in zip(dev["cpu_s"], dev["wall_s"])]
    tshares = [c / w for c, w in zip(thr["cpu_s"], thr["wall_s"])]
    dev_share = sum(dev["cpu_s"]) / sum(dev["wall_s"])
    thr_share = sum(thr["cpu_s"]) / sum(thr["wall_s"])
    dev_rss = (dev["rss_running_kib"] - dev["rss_before_kib"]) / n
    thr_rss = (thr["rss_running_kib"] - thr["rss_before_kib"]) / thr["count"]
    row("7", "%d connected idle devices: CPU" % n, "%.4f%% of one core" % (100 * dev_share),
        "%d bare threads polling every 500 ms: %.2f%%" % (thr["count"], 100 * thr_share),
        "%.4fx" % (dev_share / thr_share) if thr_share > 0 else "-",
        "windows: %s%%" % span([100 * x for x in dshares], "%.4f"), "< 0.1% of one core", dev_share < 0.001)
    row("7", "%d connected idle devices: resident memory" % n, "%.1f KiB per device" % dev_rss,
        "bare thread: %.1f KiB" % thr_rss, "%.2fx" % (dev_rss / thr_rss) if thr_rss > 0 else "-", "-", "-", None)
    row("7", "%d idle devices disconnected and destroyed, one after the other" % n,
        "%.0f ms (%.0f µs each)" % (1e3 * dev["stop_s"], 1e6 * dev["stop_s"] / n), "-", "-", "-", "-", None)
    # 7. Scale, many devices: idle, then one document each through shared screens.
    big = {a["arm"]: a for a in scale_large["scale"]}["devices"]
    bn = big["count"]
    bshares = [c / w for c, w in zip(big["cpu_s"], big["wall_s"])]
    bshare = sum(big["cpu_s"]) / sum(big["wall_s"])
    brss = (big["rss_running_kib"] - big["rss_before_kib"]) / bn
    bdoc_rss = (big["rss_documents_kib"] - big["rss_before_kib"]) / bn
    row("7", "%d connected idle devices: CPU" % bn, "%.4f%% of one core" % (100 * bshare), "-", "-",
        "windows: %s%%" % span([100 * x for x in bshares], "%.4f"), "-", None)
    row("7", "%d connected devices: resident memory" % bn, "%.1f KiB per device idle, %.1f KiB after a send" %
        (brss, bdoc_rss), "-", "-", "-", "-", None)
    row("7", "%d devices: one document each, %d at a time, to 4 shared screens" % (bn, big["wave"]),
        "%.2f s (%.0f µs per document)" % (big["documents_s"], 1e6 * big["documents_s"] / bn), "-", "-", "-", "-",
        None)
    row("7", "%d devices disconnected and destroyed, one after the other" % bn,
        "%.0f ms (%.0f µs each)" % (1e3 * big["stop_s"], 1e6 * big["stop_s"] / bn), "-", "-", "-", "-", None)
    f["scale_large"] = {"n": bn, "threads": big["threads"], "share": bshare, "rss": brss, "doc_rss": bdoc_rss,
                        "documents": big["documents_s"], "wave": big["wave"], "stop": big["stop_s"]}
    f["scale_figs"] = {"dev_share": dev_share, "thr_share": thr_share, "dev_rss": dev_rss, "thr_rss": thr_rss,
                       "n": n, "window": scale.get("window_s"), "windows": scale.get("windows"),
                       "threads": dev["threads"], "stop": dev["stop_s"], "thr_spread": tshares}

    # 8. ledctl log on a log of more than a gigabyte.
    gb = logread["bytes"] / 1e9
    lt = statistics.median(logread["ledctl_s"])
    gt = statistics.median(logread["grep_s"])
    ratio = statistics.median(logread["ratio"])
    rss = max(logread["ledctl_maxrss_kib"]) / 1024.0
    grss = max(logread["grep_maxrss_kib"]) / 1024.0
    row("8", "ledctl log --json, %.2f GB of the plugin's lines (%d documents)" % (gb, logread["documents"]),
        "%.2f s (%.0f MB/s)" % (lt, logread["bytes"] / 1e6 / lt), "grep -c: %.2f s" % gt, "%.1fx" % ratio,
        "rounds: %s" % span(logread["ratio"], "%.1f"), "-", None)
    row("8", "ledctl log: peak resident memory", "%.1f MiB" % rss, "grep -c: %.1f MiB" % grss,
        "%.1fx" % (rss / grss) if grss > 0 else "-", "-", "< 64 MiB, whatever the log's size", rss < 64)
    f["log_figs"] = {"gb": gb, "rounds": len(logread["ratio"]), "records": logread["records"],
                     "screens": logread["screens_per_round"], "rss": rss}
    return f


def met_text(m):
    return "-" if m is None else ("yes" if m else "NO")


HEAD = ["#", "Figure", "Measured", "Anchor (same run)", "Ratio", "Spread", "Goal", "Met"]


def table_text(rows):
    cells = [HEAD] + [r[:7] + [met_text(r[7])] for r in rows]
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
        cells = [str(v).replace("|", "\\|") for v in r[:7]] + [met_text(r[7])]
        cells = [c if c else " " for c in cells]
        out.append("| " + " | ".join(cells) + " |")
    return "\n".join(out)


# The document ----------------------------------------------------------------

def document(m, f):
    enc, send = f["enc"], f["send"]
    v5, v6 = send["V5"], send["V6"]
    lat, bu, sc = f["latency"], f["burst"], f["scale_figs"]
    dl = f["delivery"]
    reps = enc.repetitions()
    lines = []
    w = lines.append

    w("# Benchmarks")
    w("")
    w("`make bench` builds the plugin, runs the benchmark programs of `bench/` through")
    w("`tools/bench.sh`, prints the table below and writes it with this description into the")
    w("build folder (`build/benchmarks.md`); this file is that report, copied here on purpose")
    w("from a chosen run. The machines these figures come from are shared and noisy, so every")
    w("figure is a ratio against an anchor measured in the same run, and each comes with its")
    w("spread over the run's repetitions, rounds or windows; the absolute times are there to")
    w("read the ratios by.")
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
    w("The plugin's log level was OFF (`VXLOG_LEVEL=OFF`) for every figure but the second")
    w("delivery run: the log calls return at once, but everything a log line is built from is")
    w("still computed, for instance the hex dumps of a send.")
    w("")
    w("## Results")
    w("")
    w(table_md(f["rows"]))
    w("")
    w("Spread: for Google Benchmark figures, the coefficient of variation of each side over %d" % reps)
    w("repetitions of at least 0.2 s each (the loopback exchanges: 500 exchanges each), the")
    w("repetitions of one program interleaved at random so that a noisy moment falls on both")
    w("sides of a ratio; for the harnesses, the same ratio or figure taken round by round (or")
    w("window by window): the burst's and the delivery's ratios are the median of the ratios")
    w("of their rounds, shown with the middle half and the whole range of those ratios. One")
    w("back-to-back pair of arms can swing 15 to 20 percent on these machines, more than the")
    w("gaps being judged, so those figures rest on at least 20 rounds with the arms taking")
    w("turns to go first.")
    w("")
    w("## How each figure is measured")
    w("")
    w("1. **UTF-8 to GB2312** (`bench/bench_encoding.cpp`). 4 MiB of UTF-8 text, mostly level-1")
    w("   and level-2 hanzi with ASCII words and full-width punctuation, converted by")
    w("   `UTF_8ToGB2312` and by glibc `iconv` (\"GB2312\" from \"UTF-8\"), both checked")
    w("   against the text's GB2312 form before timing. Ratio: iconv's time over ours.")
    w("2. **Intake** (`bench/bench_intake.cpp`). The typical document of `bench/bench_documents.h`:")
    w("   a 128 x 64 V6 screen with four lines of 16-pixel text, mostly hanzi, one line of two")
    w("   columns, centred, left, right-aligned and moving lines; about 1.1 KiB of UTF-8.")
    w("   `SetRemoteConfig` on an in-process device (conversion to GB2312, parse, four line")
    w("   records, the check that the sender can lay them out, push to the queue; the queue is")
    w("   emptied after each call) against `Json::CharReader::parse` of the same text with a")
    w("   reader made once, the parsed value destroyed in each iteration. Ratio: intake time")
    w("   over parse time. Measured twice: with the buffer size counting the text alone, and")
    w("   counting its NUL too; the intake reads the text where the host keeps it either way.")
    w("3. **Send path** (`bench/bench_send.cpp`). The lines of the typical document (as V5 and")
    w("   as V6) sent in full to 224.0.0.1, which the transport refuses at its address check")
    w("   before any socket exists: layout of every line, section, program and frame packing,")
    w("   the hex dumps of the send log, and the refusal. Each iteration first copies the four")
    w("   line records, as the flush thread's pop does (the layout rewrites them); the copy")
    w("   alone takes %s (V5) and %s (V6). The anchor is one `SendByNetwork` of the same" %
      (fmt_time(v5["copy"]), fmt_time(v6["copy"])))
    w("   frame to a stand-in screen on 127.0.12.1: connect, send, the 18-byte reply, close.")
    w("   Ratio: the send path as a share of that exchange.")
    w("4. **Latency** (`bench/bench_latency.cpp`). The plugin loaded with `dlopen`, one device")
    w("   connected to a fast stand-in screen (`bench/fast_screen.cpp`: epoll, answers at once)")
    w("   and idle. %d typical V6 documents in %d rounds, each handed over after a random pause" %
      (lat["n"], lat["rounds"]))
    w("   of 2 to 20 ms, so that it finds the flush thread at any point of its idle time; each is")
    w("   timed from the call to the moment the screen has read the frame's last byte, and the")
    w("   next waits for that frame. The anchor sends the same frames the same way with a plain")
    w("   client (blocking connect, send, read 18 bytes, close), timed from the connect to the")
    w("   frame's last byte at the screen; its p99 was %.2f ms." % lat["plain_p99"])
    w("5. **Burst** (`bench/bench_burst.cpp`). %d devices, each connected to a screen address of" % bu["n"])
    w("   its own (127.1.0.1 and up) on one fast stand-in screen, all idle. %d host threads, one" % bu["n"])
    w("   per device, wait at a gate (a futex: one call wakes them all, and none then queues")
    w("   for a lock) and each hands its device the typical document when it opens; timed from")
    w("   the opening to the last frame's last byte at the screen. The anchor: %d threads at the" % bu["n"])
    w("   same kind of gate, each doing one plain exchange of its device's frame (%d bytes) with" % bu["bytes"])
    w("   the same address. %d rounds, the arms taking turns to go first; the ratio is the" % bu["rounds"])
    w("   median of the rounds' ratios. Releasing the threads takes its share: the last host thread got through")
    w("   the gate %s ms after the opening (the last `SetRemoteConfig` returned at %s ms), the" %
      (span([1e3 * x for x in bu["dev_begun"]], "%.0f"), span([1e3 * x for x in bu["dev_handed"]], "%.0f")))
    w("   last plain client at %s ms." % span([1e3 * x for x in bu["plain_begun"]], "%.0f"))
    d5 = dl[("OFF", "V5")]
    d6 = dl[("OFF", "V6")]
    w("6. **Delivery** (`bench/bench_delivery.cpp`). The plugin loaded with `dlopen`, one device,")
    w("   %d typical documents (each marked, so every frame differs) queued while the device" % d5["documents"])
    w("   is idle, then timed from `Connect` until the stand-in screen of the test suite has kept")
    w("   every frame. The lingering client does the same exchanges with the bytes the screen")
    w("   received from the device and closes as the plugin's transport does (SO_LINGER on with")
    w("   5 s, shutdown, close); the plain client closes at once; the third anchor is the")
    w("   transport's own `SendByNetwork` called for each frame in a loop, which leaves out only")
    w("   the device's flush loop, queue, layout and packing. The screen serves one connection")
    w("   at a time and answers at once. %d rounds per generation with the arms taking turns" %
      len(d5["rounds"]))
    w("   to go first; a round's ratio is the client's time over the device's in that round, and")
    w("   a figure is the median of those ratios. V5 sends %d bytes per document, V6" %
      round(d5["bytes_per_frame"]))
    w("   %d. The whole run is made twice: with the log off, and with `VXLOG_LEVEL=INFO` and" %
      round(d6["bytes_per_frame"]))
    w("   `VXLOG_FILE` naming a file in the results folder (the clients write no log; the")
    w("   transport's own lines are written in its arm). A third run, log off, is made while")
    w("   the project builds again and again with `-j8` in a folder of its own (load average")
    w("   %s at its start, %s at its end)." % (" ".join(m["load_loaded_start"]) or "?",
                                               " ".join(m["load_loaded_end"]) or "?"))
    w("7. **Scale** (`bench/bench_scale.cpp`). Two child processes at the same time: one loads")
    w("   the plugin with `dlopen` and connects %d devices to loopback targets of their own" % sc["n"])
    w("   (127.0.13.1 and up; with an empty queue nothing is sent), the other starts the same")
    w("   number of bare threads that wake every 500 ms, test a flag and sleep again, as an idle")
    w("   device's flush thread once did. Each reads VmRSS from `/proc/self/status` before")
    w("   starting its devices or threads and once all run (%d threads in the device process)," % sc["threads"])
    w("   then measures its CPU time (`getrusage`) over the same %d windows of %.0f s. Then the" %
      (sc["windows"], sc["window"]))
    w("   device process disconnects and destroys every device, one after the other.")
    sl = f["scale_large"]
    w("   The large run does the same with %d devices (%d threads in the device process)" % (sl["n"], sl["threads"]))
    w("   against 1000 bare threads (a host's pid_max, 32768 by default, leaves no room for as")
    w("   many of each), every device connected to one of four fast stand-in screens on")
    w("   127.0.14.10 to .13; after the windows each device is handed the typical V6 document,")
    w("   %d devices at a time (the next once the screens have the last frames), timed from the" % sl["wave"])
    w("   first document to the last frame, and VmRSS is read again. Each flush thread runs on")
    w("   the 256 KiB stack the plugin asks for; `docs/hosting.md` names the host limits.")
    lf = f["log_figs"]
    w("8. **Reading a host's log** (`bench/bench_log.cpp`). `tools/bench.sh` has the plugin log at")
    w("   INFO while `ledctl show` hands the examples and a refused document to an emulated screen")
    w("   and to an address where nothing listens; the harness writes that log's records again and")
    w("   again, each time for %d other screens (from a pool of 1000), other threads and later" % lf["screens"])
    w("   times, into a file of %.2f GB (%d records) under /tmp; the writing is not measured." % (lf["gb"], lf["records"]))
    w("   In each of %d rounds `ledctl log FILE --json` (its output to /dev/null) and" % lf["rounds"])
    w("   `grep -c SendTextToLedByNet FILE` (its count to a file: to /dev/null GNU grep stops at")
    w("   the first match) run one after the other; the figure is the median of the rounds' time")
    w("   ratios, and the peak memory is the largest `ru_maxrss` of the children (`wait4`).")
    w("")
    w("## Costs")
    w("")
    w("**Latency and burst.** An idle device's flush thread sleeps on a condition variable of")
    w("the device's queue: queuing a document wakes it, so a document goes out as soon as the")
    w("intake has returned. The latency's median of %.2f ms against the plain exchange's %.2f ms" %
      (lat["median"], lat["plain_median"]))
    w("is the intake (figure 2), the thread's wake-up, the send path (figure 3) and the")
    w("transport's exchange. In the burst the host threads' intakes are what the devices do on")
    w("top of the plain clients' exchanges: %d parses at once." % bu["n"])
    w("")
    w("**Delivery.** A backlog drains one document after the other with no pause. The")
    w("transport's exchange makes nine system calls to the lingering client's seven: its socket")
    w("is non-blocking from the start, so its connect is followed by a poll that also tells")
    w("the connection's outcome, and the answer is waited for with a poll before it is read;")
    w("the send is tried at once. The device adds its flush loop, the layout and packing and the hex dumps of the")
    w("send log, which are built at every log level because the log interface cannot tell")
    w("whether a line will be written. In this run the device reached %.2fx (V5) and %.2fx (V6)" %
      (d5["ratio_transport"], d6["ratio_transport"]))
    w("of the transport's own loop, and the transport's loop %.2fx and %.2fx of the lingering" %
      (d5["ratio_plain_linger"] / d5["ratio_transport"], d6["ratio_plain_linger"] / d6["ratio_transport"]))
    w("client. Closing with the linger costs the lingering client %.2fx and %.2fx of the plain" %
      (d5["plain_linger_rate"] / d5["plain_rate"], d6["plain_linger_rate"] / d6["plain_rate"]))
    w("client's rate: such a close returns only once the screen has acknowledged the end of")
    w("the connection, which it does with its own close.")
    i5 = dl[("INFO", "V5")]
    i6 = dl[("INFO", "V6")]
    w("")
    w("At INFO the send of one typical document writes 44 lines, some 10 KiB, among them the")
    w("hex dumps of the frame (3.2 KiB, and for V6 another 1.1 KiB) and of the reply buffer")
    w("(1.2 KiB), each line with a write call of its own: the device then delivered %.0f (V5)" %
      i5["device_rate"])
    w("and %.0f (V6) documents a second, %.2fx and %.2fx of its rate with the log off. The" %
      (i6["device_rate"], i5["device_rate"] / d5["device_rate"], i6["device_rate"] / d6["device_rate"]))
    w("logging stand-in formats each line once, into one buffer with its prefix, asks for the")
    w("thread's id once per thread and works out the local time once a second, and writes each")
    w("line with one call.")
    w("")
    w("**Scale.** An idle connected device is one flush thread asleep on its queue; it wakes")
    w("for nothing else. %d idle devices took %.4f%% of one core, against %.2f%% for as many" %
      (sc["n"], 100 * sc["dev_share"], 100 * sc["thr_share"]))
    w("threads that poll every 500 ms (%s%% window by window). Its resident memory is mostly" %
      span([100 * x for x in sc["thr_spread"]], "%.2f"))
    w("that thread (the touched pages of its stack and its thread-local storage): %.1f KiB per" % sc["dev_rss"])
    w("device against %.1f KiB per bare thread. Disconnecting wakes the thread, so stopping and" % sc["thr_rss"])
    w("destroying all %d took %.0f ms." % (sc["n"], 1e3 * sc["stop"]))
    w("")
    w("With %d devices the process held %d threads; idle they took %.4f%% of one core and" %
      (sl["n"], sl["threads"], 100 * sl["share"]))
    w("%.1f KiB each; once each had sent a document, %.1f KiB each (the pages of its stack a" % (sl["rss"], sl["doc_rss"]))
    w("send touches). One document to each took %.2f s, and stopping them all %.1f s." %
      (sl["documents"], sl["stop"]))
    w("")
    w("## Running")
    w("")
    w("```")
    w("make bench                                      # set-up, build into build/, run, write build/benchmarks.md")
    w("tools/bench.sh build-mine                       # run with another build folder")
    w("BENCH_DOC=docs/benchmarks.md tools/bench.sh     # write this file from the run")
    w("BENCH_DOC=- tools/bench.sh build                # print the table only")
    w("```")
    w("")
    w("`BENCH_REPETITIONS`, `BENCH_ROUNDS`, `BENCH_DELIVERY_ROUNDS`, `BENCH_BURST_ROUNDS` and")
    w("`BENCH_WINDOW` set the Google Benchmark repetitions, the latency rounds, the delivery")
    w("rounds, the burst rounds and the scale window. Raw results stay in")
    w("`<build>/bench-results/`. Each program also runs by")
    w("hand; the Google Benchmark ones take the usual `--benchmark_*` options, the harnesses")
    w("`--documents`/`--rounds`, `--devices`/`--rounds` and `--devices`/`--window`/`--windows`.")
    w("The burst harness raises the descriptor limit (`ulimit -n`) itself to four per device;")
    w("it and the scale harness need a thread limit (`ulimit -u`) of a few thousand.")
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
