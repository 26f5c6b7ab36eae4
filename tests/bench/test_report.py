#!/usr/bin/env python3
"""bench/report.py on a results folder of made-up result files: a figure past its
goal prints NO, one within prints yes, a figure the run did not measure prints "-",
and a missing or malformed result file ends the report with its name.

    test_report.py REPORT_PY WORK_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import unittest

REPORT = None
WORK = None


def gbench(names):
    """A Google Benchmark output with the median and cv aggregates of each name (ns)."""
    benchmarks = []
    for name, ns in names.items():
        for agg, value in (("median", ns), ("mean", ns), ("stddev", ns / 50), ("cv", 0.02)):
            benchmarks.append({"name": name + "_" + agg, "run_name": name, "run_type": "aggregate",
                               "aggregate_name": agg, "aggregate_unit": "percentage" if agg == "cv" else "time",
                               "repetitions": 3, "real_time": value, "time_unit": "ns"})
    return {"context": {"date": "2030-05-06T07:08:09+00:00", "mhz_per_cpu": 1000}, "benchmarks": benchmarks}


def delivery(device_s):
    gens = []
    for gen, size in (("V5", 536), ("V6", 243)):
        rounds = [{"device_s": device_s, "plain_s": 0.5, "plain_linger_s": 0.9, "transport_s": 0.95}
                  for _ in range(3)]
        gens.append({"generation": gen, "documents": 1000, "bytes_per_frame": size, "rounds": rounds})
    return {"delivery": gens}


def scale(devices, threads, large):
    dev = {"arm": "devices", "count": devices, "threads": devices + 1, "rss_before_kib": 1000,
           "rss_running_kib": 1000 + 11 * devices, "rss_after_kib": 1000 + 11 * devices,
           "wall_s": [1.0, 1.0, 1.0], "cpu_s": [0.00001, 0.00002, 0.00001], "stop_s": 0.05}
    if large:
        dev.update(wave=400, documents_s=1.5, rss_documents_kib=1000 + 25 * devices)
    thr = {"arm": "threads", "count": threads, "threads": threads + 1, "rss_before_kib": 900,
           "rss_running_kib": 900 + 9 * threads, "rss_after_kib": 900 + 9 * threads,
           "wall_s": [1.0, 1.0, 1.0], "cpu_s": [0.02, 0.02, 0.02]}
    return {"log_level": "OFF", "window_s": 1.0, "windows": 3, "scale": [dev, thr]}


def burst_runs(run_ratios):
    """Runs of rounds whose device/plain ratios are the given ones."""
    return [[{"device_s": 0.02 * r, "device_begun_s": 0.004, "device_handed_s": 0.01, "plain_s": 0.02,
              "plain_begun_s": 0.003} for r in ratios] for ratios in run_ratios]


# The runs' medians 0.5, 2.2 and 2.3 (median 2.2, past the goal of 2x) while the
# median of all their rounds together is 0.5: the goal must be judged run by run.
BURST_PAST = [[0.5] * 5, [2.2, 2.2, 2.2, 0.1, 0.1], [2.3, 2.3, 2.3, 0.1, 0.1]]
# The other way round: runs' medians 3.0, 1.8, 1.9 (median 1.9) and all rounds 3.0.
BURST_WITHIN = [[3.0] * 5, [1.8, 1.8, 1.8, 3.0, 3.0], [1.9, 1.9, 1.9, 3.0, 3.0]]


def log(text_ratio, json_ratio, rss_kib):
    n = 3
    return {"log": {"bytes": 50_000_000, "records": 200_000, "documents": 6000, "screens_per_round": 2,
                    "ledctl_status": 6, "grep_status": 0, "text_status": 6,
                    "ledctl_s": [json_ratio * 0.1] * n, "grep_s": [0.1] * n, "ratio": [json_ratio] * n,
                    "text_s": [text_ratio * 0.1] * n, "text_grep_s": [0.1] * n, "text_ratio": [text_ratio] * n,
                    "ledctl_maxrss_kib": [rss_kib] * n, "grep_maxrss_kib": [2000] * n,
                    "json_maxrss_kib": [rss_kib] * n, "text_maxrss_kib": [rss_kib - 100] * n,
                    "text_goal": 4, "json_goal": 8}}


def decode(ratios, big_mib):
    return {"captureBytes": 20_000_000, "rounds": len(ratios), "decodeSeconds": 1.0, "tsharkSeconds": 1.0,
            "ratio": sorted(ratios)[len(ratios) // 2], "decodePeakMiB": 8.0, "tsharkPeakMiB": 200.0,
            "bigCaptureBytes": 1_100_000_000 if big_mib else 0, "bigDecodeSeconds": 40.0 if big_mib else 0,
            "bigDecodePeakMiB": big_mib or 0, "failed": False, "roundRatios": ratios,
            "roundDecodeSeconds": [r * 0.5 for r in ratios], "roundTsharkSeconds": [0.5] * len(ratios),
            "roundDecodePeakMiB": [8.0] * len(ratios), "roundTsharkPeakMiB": [200.0] * len(ratios)}


def results(**over):
    """A whole results folder's files, name to content, with some replaced."""
    files = {
        "bench_encoding.json": gbench({"BM_UTF_8ToGB2312": 3e6, "BM_IconvUtf8ToGb2312": 9e6}),
        "bench_intake.json": gbench({"BM_JsonParse": 15e3, "BM_SetRemoteConfig/withNul:0": 20e3,
                                     "BM_SetRemoteConfig/withNul:1": 20e3}),
        "bench_send.json": gbench({"BM_SendPath/v6:%d/real_time" % k: 1e3 for k in (0, 1)} |
                                  {"BM_CopyLines/v6:%d/real_time" % k: 50 for k in (0, 1)} |
                                  {"BM_LoopbackExchange/v6:%d/iterations:500/real_time" % k: 1e5 for k in (0, 1)}),
        "bench_latency.json": {"latency": {"rounds": [{"device_ms": [0.2, 0.3, 0.25], "plain_ms": [0.1, 0.1, 0.1]}]}},
        "bench_burst.json": {"burst": {"devices": 1000, "bytes_per_frame": 239, "runs": burst_runs(BURST_WITHIN)}},
        "bench_allocations.json": {"allocations": {"set_remote_config": 330, "json_parse": 321}},
        "bench_delivery.json": delivery(1.0),
        "bench_delivery_loaded.json": delivery(1.0),
        "bench_delivery_info.json": delivery(2.0),
        "bench_scale.json": scale(1000, 1000, False),
        "bench_scale_large.json": scale(2000, 1000, True),
        "bench_log.json": log(3.0, 7.0, 8000),
        "bench_decode.json": decode([0.9, 0.95, 0.97], 9.0),
        "loadavg-start.txt": "1.00 2.00 3.00 1/100 1\n",
        "loadavg-end.txt": "1.10 2.10 3.10 1/100 1\n",
        "loadavg-loaded-start.txt": "5.00 4.00 3.00 1/100 1\n",
        "loadavg-loaded-end.txt": "6.00 5.00 4.00 1/100 1\n",
    }
    files.update(over)
    return {k: v for k, v in files.items() if v is not None}


def run(name, files):
    """report.py on a folder holding the files; its exit status, output, and the page it wrote."""
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for fname, content in files.items():
        with open(os.path.join(folder, fname), "w", encoding="utf-8") as f:
            f.write(content if isinstance(content, str) else json.dumps(content))
    doc = os.path.join(folder, "benchmarks.md")
    p = subprocess.run([sys.executable, REPORT, "--results", folder, "--build", folder, "--doc", doc],
                       capture_output=True, text=True, timeout=60)
    page = None
    if os.path.exists(doc):
        with open(doc, encoding="utf-8") as f:
            page = f.read()
    return p.returncode, p.stdout + p.stderr, page


def row(page, start):
    """The Goal and Met cells of the page's one table row whose Figure cell begins so."""
    found = [line for line in page.splitlines()
             if line.startswith("| ") and line.split(" | ")[1].strip().startswith(start)]
    if len(found) != 1:
        raise AssertionError("%d rows begin with %r" % (len(found), start))
    cells = [c.strip() for c in found[0].strip("|").split(" | ")]
    return cells[6], cells[7]


class Report(unittest.TestCase):
    def test_figures_within_their_goals_print_yes(self):
        status, out, page = run("within", results())
        self.assertEqual(status, 0, out)
        self.assertEqual(row(page, "One document to each of 1000"), ("<= 2x", "yes"))
        self.assertIn("1.90x their time (median of 3 runs' medians)", page)
        self.assertEqual(row(page, "ledctl log, "), ("<= 4x", "yes"))
        self.assertEqual(row(page, "ledctl log --json, "), ("<= 8x", "yes"))
        self.assertEqual(row(page, "ledctl log: peak"), ("< 64 MiB, whatever the log's size", "yes"))
        self.assertEqual(row(page, "ledctl decode, a capture"), ("no slower (<= 1.00x)", "yes"))
        self.assertEqual(row(page, "ledctl decode: peak resident memory, capture of 1.10 GB"), ("<= 64 MiB", "yes"))
        self.assertEqual(row(page, "ledctl decode: peak resident memory, capture of 20 MB"), ("-", "-"))
        # The prose quotes the run's own counts.
        self.assertIn("asks for 330 on the calling thread", page)
        self.assertIn("for 321; each", page)
        self.assertNotIn("ledctl decode against tshark", page)  # no section of its own

    def test_figures_past_their_goals_print_no(self):
        status, out, page = run("past", results(
            **{"bench_burst.json": {"burst": {"devices": 1000, "bytes_per_frame": 239,
                                              "runs": burst_runs(BURST_PAST)}},
               "bench_log.json": log(4.5, 8.5, 70 * 1024),
               "bench_decode.json": decode([1.02, 0.9, 1.05], 65.0)}))
        self.assertEqual(status, 0, out)
        self.assertEqual(row(page, "One document to each of 1000"), ("<= 2x", "NO"))
        self.assertEqual(row(page, "ledctl log, "), ("<= 4x", "NO"))
        self.assertEqual(row(page, "ledctl log --json, "), ("<= 8x", "NO"))
        self.assertEqual(row(page, "ledctl log: peak"), ("< 64 MiB, whatever the log's size", "NO"))
        self.assertEqual(row(page, "ledctl decode, a capture"), ("no slower (<= 1.00x)", "NO"))
        self.assertEqual(row(page, "ledctl decode: peak resident memory, capture of 1.10 GB"), ("<= 64 MiB", "NO"))
        self.assertIn("NO", out)  # the printed table too

    def test_what_the_run_did_not_measure_prints_a_dash(self):
        status, out, page = run("unmeasured", results(**{"bench_decode.json": decode([0.9], None)}))
        self.assertEqual(status, 0, out)
        self.assertEqual(row(page, "ledctl decode: peak resident memory, capture of 1 GB"), ("<= 64 MiB", "-"))
        self.assertIn("not measured in this run", page)
        status, out, page = run("no-tshark", results(
            **{"bench_decode.json": {"not_measured": "tshark is not installed"}}))
        self.assertEqual(status, 0, out)
        self.assertEqual(row(page, "ledctl decode against tshark"), ("no slower (<= 1.00x)", "-"))
        self.assertNotIn("| yes |", [line for line in page.splitlines() if "ledctl decode" in line][-1])

    def test_a_missing_result_file_fails_naming_it(self):
        for name in ("bench_log.json", "bench_decode.json", "bench_allocations.json", "bench_encoding.json"):
            status, out, page = run("missing", results(**{name: None}))
            self.assertNotEqual(status, 0, name)
            self.assertIn(name, out)
            self.assertIn("missing", out)
            self.assertIsNone(page, name)

    def test_a_malformed_result_file_fails_naming_it(self):
        cases = {
            "bench_log.json": "{\"log\": {\"bytes\": 5",  # cut short
            "bench_decode.json": {k: v for k, v in decode([0.9], None).items() if k != "roundRatios"},
            "bench_burst.json": {"burst": {"devices": 1000, "bytes_per_frame": 239, "runs": []}},
            "bench_scale_large.json": {"scale": []},
        }
        for name, content in cases.items():
            status, out, page = run("malformed", results(**{name: content}))
            self.assertNotEqual(status, 0, name)
            self.assertIn(name, out)
            self.assertIn("malformed", out)
            self.assertIsNone(page, name)
        failed = decode([0.9], None)
        failed["failed"] = True
        status, out, page = run("failed", results(**{"bench_decode.json": failed}))
        self.assertNotEqual(status, 0)
        self.assertIn("bench_decode.json", out)


if __name__ == "__main__":
    REPORT, WORK = sys.argv[1], sys.argv[2]
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
