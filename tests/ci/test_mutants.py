#!/usr/bin/env python3
"""Self-test of tools/ci/mutants.py on the tiny project in fixture/.

A broken list is refused with exit 2 and each of its faults named; a run of
caught.list reports one slip caught and one equivalent, and exits 0; a run of
survived.list reports one survivor and one slip the compiler refuses, and
exits 1; the fixture itself is never changed.

Usage: test_mutants.py TOOL WORK_DIR
"""

import hashlib
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
FIXTURE = HERE / "fixture"


def digest():
    h = hashlib.sha256()
    for path in sorted(FIXTURE.rglob("*")):
        if path.is_file():
            h.update(str(path.relative_to(FIXTURE)).encode() + b"\0" + path.read_bytes())
    return h.hexdigest()


def run(tool, work, *args):
    command = [sys.executable, str(tool), "--source", str(FIXTURE), "--jobs", "2", "--work", str(work), *args]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


def main():
    tool, work = Path(sys.argv[1]), Path(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    before = digest()
    failures = []

    def expect(what, rc, out, status, texts):
        wrong = [f"{what}: exit {rc}, expected {status}"] if rc != status else []
        wrong += [f"{what}: no {text!r} in the output" for text in texts if text not in out]
        if wrong:
            print(out)
        failures.extend(wrong)

    rc, out = run(tool, work, "--check", str(HERE / "broken.list"))
    expect(
        "broken.list",
        rc,
        out,
        2,
        [
            "broken.list:8: slip text-gone: 'from' occurs 0 times",
            "broken.list:14: slip text-twice: 'from' occurs 3 times",
            "broken.list:20: slip no-tests: neither 'tests' nor 'programs'",
            "broken.list:25: slip digit-nine: the name is used by",
            "broken.list:30: not a 'field: value' line",
        ],
    )
    rc, out = run(tool, work, "--check", str(HERE / "caught.list"), str(HERE / "survived.list"))
    expect("--check of the good lists", rc, out, 0, ["4 slips, each found once"])

    rc, out = run(tool, work, str(HERE / "caught.list"))
    expect(
        "caught.list",
        rc,
        out,
        0,
        ["caught         digit-nine", "equivalent     fit-at-room", "1 caught by a test, 0 by the compiler, 1 equivalent"],
    )
    rc, out = run(tool, work, str(HERE / "survived.list"))
    expect(
        "survived.list",
        rc,
        out,
        1,
        ["survived       twice-untested", "compiler       twice-broken", "SURVIVED twice-untested"],
    )
    if digest() != before:
        failures.append("the fixture was changed")
    shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(f"test_mutants: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
