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
import contextlib
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys


# Reading the results ---------------------------------------------------------

class Malformed(Exception):
    """A result file that does not hold what its program writes."""


def load(path):
    """The JSON of a result file; a missing or unreadable one ends the report, named."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        raise SystemExit("report: %s is missing" % path)
    except (OSError, ValueError) as e:
        raise SystemExit("report: %s is malformed: %s" % (path, e))


@contextlib.contextmanager
def reading(path):
    """Ends the report, naming the file, when its figures are not what its program writes."""
    try:
        yield
    except (Malformed, KeyError, TypeError, ValueError, IndexError, ZeroDivisionError, AttributeError,
            statistics.StatisticsError) as e:
        raise SystemExit("report: %s is malformed (%s: %s)" % (path, type(e).__name__, e))


def numbers(values, at_least=1):
    """A list of at least that many numbers, else the file is malformed."""
    if not isinstance(values, list) or len(values) < at_least or \
            not all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in values):
        raise Malformed("expected a list of at least %d numbers, got %r" % (at_least, values))
    return values


UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class GBench:
    """Aggregates of one Google Benchmark run, real time in nanoseconds."""

    def __init__(self, path):
        self.path = path
        self.data = load(path)
        self.agg = {}
        with reading(path):
            self.context = self.data.get("context", {})
            for b in self.data["benchmarks"]:
                if b.get("run_type") != "aggregate":
                    continue
                if b.get("error_occurred"):
                    raise SystemExit("report: %s: %s: %s" % (path, b["name"], b.get("error_message", "error")))
                scale = UNIT_NS[b.get("time_unit", "ns")]
                value = b["real_time"] * scale if b.get("aggregate_unit", "time") == "time" else b["real_time"]
                self.agg.setdefault(b["run_name"], {})[b["aggregate_name"]] = float(value)

    def median(self, name):
        try:
            value = self.agg[name]["median"]
        except KeyError:
            raise SystemExit("report: %s holds no result for %s" % (self.path, name))
        if not value > 0:
            raise SystemExit("report: %s: %s has a median of %r" % (self.path, name, value))
        return value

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
    return "%d round%s: middle half %s, all %s" % (len(values), "" if len(values) == 1 else "s",
                                                  quartiles(values, fmt), span(values, fmt))


def percentile(values, q):
    """The q-quantile of the values, nearest rank."""
    v = sorted(values)
    k = max(0, min(len(v) - 1, int(round(q * len(v) + 0.5)) - 1))
    return v[k]


# The figures -----------------------------------------------------------------

# The result files of one run: every one must be there and whole.
GBENCH_FILES = ["bench_encoding.json", "bench_intake.json", "bench_send.json"]
RESULT_FILES = ["bench_latency.json", "bench_burst.json", "bench_allocations.json", "bench_delivery.json", "bench_delivery_loaded.json",
                "bench_delivery_info.json", "bench_scale.json", "bench_scale_large.json", "bench_log.json",
                "bench_decode.json"]
LOAD_FILES = ["loadavg-start.txt", "loadavg-end.txt", "loadavg-loaded-start.txt", "loadavg-loaded-end.txt"]

# The goals, each judged on the median the row names.
GOAL_BURST = 2.0  # the devices' time over the plain clients'
GOAL_LOG_TEXT = 4.0  # ledctl log's time over grep -c's
GOAL_LOG_JSON = 8.0  # ledctl log --json's
GOAL_LOG_MIB = 64.0  # ledctl log's peak memory, below
GOAL_DECODE = 1.0  # ledctl decode's time over tshark's
GOAL_DECODE_MIB = 64.0  # ledctl decode's peak memory on a capture of a gigabyte, at most


def figures(results):
    """Every figure of the page, from the files of the results folder; ends the report, naming the
    file, at the first that is missing or does not hold what its program writes."""
    at = [results]

    def source(name):
        """The file's path, noted as the one being read."""
        at[0] = os.path.join(results, name)
        return at[0]

    for name in LOAD_FILES:
        p = source(name)
        text = read_file(p).split()
        if not os.path.exists(p):
            raise SystemExit("report: %s is missing" % p)
        if len(text) < 3:
            raise SystemExit("report: %s is malformed (no load average)" % p)
    for name in GBENCH_FILES:
        if not os.path.exists(source(name)):
            raise SystemExit("report: %s is missing" % at[0])
    data = {name: load(source(name)) for name in RESULT_FILES}
    try:
        return figures_of(results, data, source)
    except SystemExit:
        raise
    except (Malformed, KeyError, TypeError, ValueError, IndexError, ZeroDivisionError, AttributeError,
            statistics.StatisticsError) as e:
        raise SystemExit("report: %s is malformed (%s: %s)" % (at[0], type(e).__name__, e))


def figures_of(results, data, source):
    enc = GBench(source("bench_encoding.json"))
    intake = GBench(source("bench_intake.json"))
    send = GBench(source("bench_send.json"))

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
    source("bench_latency.json")
    latency = data["bench_latency.json"]["latency"]
    for rd in latency["rounds"]:
        numbers(rd["device_ms"])
        numbers(rd["plain_ms"])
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
    # round, as the two arms of a round meet the same moment of the machine,
    # and run by run (each a process): a run's ratio is the median of its
    # rounds', the figure the median of the runs'.
    source("bench_burst.json")
    burst = data["bench_burst.json"]["burst"]
    runs = burst["runs"]
    if not isinstance(runs, list) or not runs or not all(isinstance(rs, list) and rs for rs in runs):
        raise Malformed("\"runs\" is not a list of runs of rounds")
    br = [x for rs in runs for x in rs]
    for x in br:
        numbers([x[k] for k in ("device_s", "plain_s", "device_begun_s", "device_handed_s", "plain_begun_s")])
    run_ratios = [statistics.median(x["device_s"] / x["plain_s"] for x in rs) for rs in runs]
    ratios = [x["device_s"] / x["plain_s"] for x in br]
    dmed = statistics.median(x["device_s"] for x in br)
    pmed = statistics.median(x["plain_s"] for x in br)
    r = statistics.median(run_ratios)
    row("5", "One document to each of %d idle devices at once, to the last frame" % burst["devices"],
        "median %.1f ms" % (1e3 * dmed), "%d plain clients at once: median %.1f ms" % (burst["devices"], 1e3 * pmed),
        "%.2fx their time (median of %d runs' medians)" % (r, len(runs)),
        "%d runs: %s; %s" % (len(runs), span(run_ratios, "%.2fx"), round_spread(ratios, "%.2fx")),
        "<= %gx" % GOAL_BURST, r <= GOAL_BURST)
    f["burst"] = {"n": burst["devices"], "runs": len(runs), "rounds": len(br), "run_rounds": sorted({len(rs) for rs in runs}),
                  "device": dmed, "plain": pmed, "ratio": r,
                  "dev_begun": [x["device_begun_s"] for x in br], "dev_handed": [x["device_handed_s"] for x in br],
                  "plain_begun": [x["plain_begun_s"] for x in br], "bytes": burst["bytes_per_frame"]}
    source("bench_allocations.json")
    alloc = data["bench_allocations.json"]["allocations"]
    blocks, parse_blocks = alloc["set_remote_config"], alloc["json_parse"]
    if not (isinstance(blocks, int) and isinstance(parse_blocks, int) and blocks > 0 and parse_blocks > 0):
        raise Malformed("the heap block counts are not counts: %r" % alloc)
    row("5", "  heap blocks of one SetRemoteConfig on the host's thread", "%d" % blocks,
        "bare JsonCpp parse: %d" % parse_blocks, "%.2fx" % (blocks / parse_blocks), "-", "-", None)
    f["alloc"] = {"intake": blocks, "parse": parse_blocks}

    # 6. Delivery of a backlog, log off and at INFO into a file.
    f["delivery"] = {}
    for level, name in (("OFF", "bench_delivery.json"), ("LOADED", "bench_delivery_loaded.json"),
                        ("INFO", "bench_delivery_info.json")):
        source(name)
        for g in data[name]["delivery"]:
            rs = g["rounds"]
            if not rs:
                raise Malformed("no rounds")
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
    source("bench_scale.json")
    scale = data["bench_scale.json"]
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
    source("bench_scale_large.json")
    large = {a["arm"]: a for a in data["bench_scale_large.json"]["scale"]}
    big, big_thr = large["devices"], large["threads"]
    numbers(big["cpu_s"])
    numbers(big["wall_s"], len(big["cpu_s"]))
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
    f["scale_large"] = {"n": bn, "threads": big["threads"], "bare": big_thr["count"], "share": bshare, "rss": brss, "doc_rss": bdoc_rss,
                        "documents": big["documents_s"], "wave": big["wave"], "stop": big["stop_s"]}
    f["scale_figs"] = {"dev_share": dev_share, "thr_share": thr_share, "dev_rss": dev_rss, "thr_rss": thr_rss,
                       "n": n, "window": scale.get("window_s"), "windows": scale.get("windows"),
                       "threads": dev["threads"], "stop": dev["stop_s"], "thr_spread": tshares}

    # 8. ledctl log on a log of more than a gigabyte, as text and as --json,
    # each round's time set against the grep -c right after it.
    source("bench_log.json")
    logread = data["bench_log.json"]["log"]
    nrounds = len(numbers(logread["ratio"]))
    for key in ("ledctl_s", "grep_s", "text_s", "text_grep_s", "text_ratio", "ledctl_maxrss_kib",
                "grep_maxrss_kib", "json_maxrss_kib", "text_maxrss_kib"):
        numbers(logread[key], nrounds)
    for key in ("ledctl_status", "text_status", "grep_status"):
        if not isinstance(logread[key], int) or logread[key] < 0 or logread[key] >= 126:
            raise Malformed("%s is %r: the program did not run" % (key, logread[key]))
    gb = logread["bytes"] / 1e9
    f["log_figs"] = {"gb": gb, "rounds": nrounds, "records": logread["records"], "documents": logread["documents"],
                     "screens": logread["screens_per_round"]}
    for arm, label, goal, times, grep_times, arm_ratios in (
            ("text", "ledctl log", GOAL_LOG_TEXT, "text_s", "text_grep_s", "text_ratio"),
            ("json", "ledctl log --json", GOAL_LOG_JSON, "ledctl_s", "grep_s", "ratio")):
        lt = statistics.median(logread[times])
        gt = statistics.median(logread[grep_times])
        ratio = statistics.median(logread[arm_ratios])
        row("8", "%s, %.2f GB of the plugin's lines (%d documents)" % (label, gb, logread["documents"]),
            "%.2f s (%.0f MB/s)" % (lt, logread["bytes"] / 1e6 / lt), "grep -c: %.2f s" % gt,
            "%.1fx its time (median of the rounds' ratios)" % ratio, round_spread(logread[arm_ratios], "%.1fx"),
            "<= %gx" % goal, ratio <= goal)
        f["log_figs"][arm] = {"seconds": lt, "grep": gt, "ratio": ratio,
                              "rss": max(logread[arm + "_maxrss_kib"]) / 1024.0}
    rss = max(logread["ledctl_maxrss_kib"]) / 1024.0
    grss = max(logread["grep_maxrss_kib"]) / 1024.0
    row("8", "ledctl log: peak resident memory (text and --json)", "%.1f MiB" % rss, "grep -c: %.1f MiB" % grss,
        "%.1fx" % (rss / grss) if grss > 0 else "-",
        "text %.1f MiB, --json %.1f MiB" % (f["log_figs"]["text"]["rss"], f["log_figs"]["json"]["rss"]),
        "< %g MiB, whatever the log's size" % GOAL_LOG_MIB, rss < GOAL_LOG_MIB)
    f["log_figs"]["rss"] = rss
    f["log_figs"]["grep_rss"] = grss

    # 9. ledctl decode against tshark on a capture of some hundred megabytes,
    # and decode's peak memory, also on a capture of a gigabyte when the run made one.
    source("bench_decode.json")
    dec = data["bench_decode.json"]
    if not isinstance(dec, dict):
        raise Malformed("not an object")
    if "not_measured" in dec:
        why = "not measured in this run (%s)" % dec["not_measured"]
        row("9", "ledctl decode against tshark -q -z io,stat,0", why, "-", "-", "-",
            "no slower (<= %.2fx)" % GOAL_DECODE, None)
        row("9", "ledctl decode: peak resident memory, capture of 1 GB", why, "-", "-", "-",
            "<= %g MiB" % GOAL_DECODE_MIB, None)
        f["decode"] = None
        f["decode_why"] = dec["not_measured"]
        return f
    if dec["failed"] is not False:
        raise Malformed("a run of ledctl decode or tshark failed")
    dr = numbers(dec["roundRatios"])
    for key in ("roundDecodeSeconds", "roundTsharkSeconds", "roundDecodePeakMiB", "roundTsharkPeakMiB"):
        numbers(dec[key], len(dr))
    if len(dr) != dec["rounds"] or dec["captureBytes"] <= 0:
        raise Malformed("%d rounds told, %d given; a capture of %r bytes" % (dec["rounds"], len(dr),
                                                                            dec["captureBytes"]))
    ratio = statistics.median(dr)
    dsec = statistics.median(dec["roundDecodeSeconds"])
    tsec = statistics.median(dec["roundTsharkSeconds"])
    dmib = max(dec["roundDecodePeakMiB"])
    tmib = max(dec["roundTsharkPeakMiB"])
    mb = dec["captureBytes"] / 1e6
    row("9", "ledctl decode, a capture of %.0f MB" % mb, "%.2f s (%.0f MB/s)" % (dsec, mb / dsec),
        "tshark -q -z io,stat,0: %.2f s" % tsec, "%.2fx its time (median of the rounds' ratios)" % ratio,
        round_spread(dr, "%.2fx"), "no slower (<= %.2fx)" % GOAL_DECODE, ratio <= GOAL_DECODE)
    row("9", "ledctl decode: peak resident memory, capture of %.0f MB" % mb, "%.1f MiB" % dmib,
        "tshark: %.1f MiB" % tmib, "%.2fx" % (dmib / tmib) if tmib > 0 else "-",
        "rounds: %s MiB" % span(dec["roundDecodePeakMiB"], "%.1f"), "-", None)
    f["decode"] = {"mb": mb, "rounds": len(dr), "ratio": ratio, "seconds": dsec, "tshark": tsec, "rss": dmib,
                   "tshark_rss": tmib, "big_mb": None}
    if dec["bigCaptureBytes"] > 0:
        big_mb = dec["bigCaptureBytes"] / 1e6
        big_mib = float(dec["bigDecodePeakMiB"])
        if not big_mib > 0 or not dec["bigDecodeSeconds"] > 0:
            raise Malformed("the run on the big capture has no figures")
        row("9", "ledctl decode: peak resident memory, capture of %.2f GB" % (big_mb / 1e3), "%.1f MiB" % big_mib,
            "-", "-", "one run, %.1f s" % dec["bigDecodeSeconds"], "<= %g MiB" % GOAL_DECODE_MIB,
            big_mib <= GOAL_DECODE_MIB)
        f["decode"].update(big_mb=big_mb, big_rss=big_mib, big_seconds=dec["bigDecodeSeconds"])
    else:
        row("9", "ledctl decode: peak resident memory, capture of 1 GB", "not measured in this run", "-", "-", "-",
            "<= %g MiB" % GOAL_DECODE_MIB, None)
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
    lat, bu, sc, al = f["latency"], f["burst"], f["scale_figs"], f["alloc"]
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
    w("window by window): the delivery's, ledctl log's and ledctl decode's ratios are the median")
    w("of their rounds' ratios, the burst's the median of its runs' (a run's, the median of its")
    w("rounds'), shown with the middle half and the whole range of the rounds' ratios and the")
    w("range of the runs'. One back-to-back pair of arms can swing more than the gaps being")
    w("judged, as the ranges show, so the delivery's figures rest on %d rounds and the burst's on %d runs of" %
      (len(dl[("OFF", "V5")]["rounds"]), bu["runs"]))
    w("%s rounds, the arms taking turns to go first. A goal is met (\"yes\") or missed (\"NO\") by" %
      " or ".join("%d" % k for k in bu["run_rounds"]))
    w("the median the row gives; \"-\" is a figure with no goal, or one this run did not measure.")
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
    w("   the same address. %d runs, each a process of its own (which of glibc's malloc arenas" % bu["runs"])
    w("   the threads land on is settled per process and moves the figure from run to run), of")
    w("   %s rounds each, %d in all, the arms taking turns to go first; a run's ratio is the" %
      (" or ".join("%d" % k for k in bu["run_rounds"]), bu["rounds"]))
    w("   median of its rounds' ratios, the figure the median of the runs'. Releasing the threads")
    w("   takes its share: the last host thread got through the gate %s ms after the opening" %
      span([1e3 * x for x in bu["dev_begun"]], "%.0f"))
    w("   (the last `SetRemoteConfig` returned at %s ms), the last plain client at %s ms." %
      (span([1e3 * x for x in bu["dev_handed"]], "%.0f"), span([1e3 * x for x in bu["plain_begun"]], "%.0f")))
    w("   The heap blocks (`bench/bench_allocations.cpp`, a program of its own that counts the")
    w("   C library's allocation calls): one `SetRemoteConfig` of the typical document on a")
    w("   connected device asks for %d on the calling thread, the queue included and the flush" % al["intake"])
    w("   thread's left out, a bare JsonCpp parse of the same text with a reader made beforehand")
    w("   for %d; each is the count of the last of a few calls, so that what is made once is made." % al["parse"])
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
    w("   against %d bare threads (a host's pid_max, 32768 by default, leaves no room for as" % sl["bare"])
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
    w("   In each of %d rounds, one after the other: `ledctl log FILE` (the journeys as text)," % lf["rounds"])
    w("   `grep -c SendTextToLedByNet FILE`, `ledctl log FILE --json` and `grep -c` again;")
    w("   ledctl's output goes to /dev/null, grep's count to a file (to /dev/null GNU grep stops")
    w("   at the first match). Each ledctl run's time is set against the grep right after it;")
    w("   a row's figure is the median of its rounds' ratios, and the peak memory the largest")
    w("   `ru_maxrss` of the ledctl children (`wait4`), of either form.")
    dc = f["decode"]
    w("9. **Decoding a capture** (`bench/bench_decode.cpp`). The harness writes a pcap capture with")
    w("   Ethernet links into a folder under /tmp: connection after connection from a client")
    w("   127.0.N.M to a screen 127.0.200.M on port 10000, each opened with its handshake,")
    w("   carrying one V6 frame (one to three sections of Latin and GB2312 text, in one or two")
    w("   segments), the screen's 18-byte answer, and closed with a FIN each way; the writing is")
    if dc is None:
        w("   not measured. This run made no such measurement: %s." % f["decode_why"])
    else:
        w("   not measured. The capture held %.1f MB. In each of %d rounds `ledctl decode FILE` and" %
          (dc["mb"], dc["rounds"]))
        w("   `tshark -q -z io,stat,0 -r FILE` run one after the other, their output to /dev/null;")
        w("   decode's time is set against the tshark of the same round, and the figure is the")
        w("   median of the rounds' ratios. Peak memory is each child's `ru_maxrss` (`wait4`), the")
        w("   largest of the rounds.")
        if dc["big_mb"] is None:
            w("   The run on a capture of a gigabyte, for decode's peak memory alone, was not made")
            w("   (`BENCH_DECODE_BIG_MEGABYTES=1100` makes it).")
        else:
            w("   Then a capture of %.2f GB was written the same way and decode ran on it once, for" %
              (dc["big_mb"] / 1e3))
            w("   its peak memory (%.1f s)." % dc["big_seconds"])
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
    w("transport's exchange makes eight system calls to the lingering client's seven: its socket")
    w("is non-blocking from the start, the frame's send is tried as soon as the connection has")
    w("been started (the connection is waited for only when the send cannot go ahead, which on")
    w("loopback it always can), and the answer is waited for with a poll before it is read.")
    w("The device adds its flush loop, the layout and packing and the hex dumps of the")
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
    w("At INFO the send of one typical document writes a line for each of its steps, among them")
    w("the hex dumps of the frame (for V6 of its wrapping too) and of the reply buffer, each")
    w("line with a write call of its own: the device then delivered %.0f (V5)" % i5["device_rate"])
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
    w("`BENCH_REPETITIONS`, `BENCH_ROUNDS`, `BENCH_DELIVERY_ROUNDS`, `BENCH_BURST_ROUNDS`,")
    w("`BENCH_BURST_RUNS`, `BENCH_WINDOW` and `BENCH_SCALE_DEVICES` set the Google Benchmark")
    w("repetitions, the latency rounds, the delivery rounds, the burst's rounds and runs, the")
    w("scale window and the devices of the large scale run; `BENCH_LOG_MEGABYTES` and")
    w("`BENCH_LOG_ROUNDS` the log ledctl log reads and its rounds; `BENCH_DECODE_MEGABYTES`,")
    w("`BENCH_DECODE_ROUNDS` and `BENCH_DECODE_BIG_MEGABYTES` the capture ledctl decode reads,")
    w("its rounds and the capture of a gigabyte (0, none, by default). Without tshark the")
    w("decode rows say \"not measured\"; a result file missing or malformed ends the report")
    w("with its name rather than a part of the page. Raw results stay in")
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
