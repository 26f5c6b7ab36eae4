#!/usr/bin/env python3
"""Mutation check: does some test catch each slip of a list?

Each slip is one small mistake of the kind a developer makes (a limit off by
one, '<' for '<=', a wrong table entry, a dropped check), written as a textual
replacement in one source file. The tool copies the source tree (the files git
tracks, as they are in the working tree) into a folder of its own, configures
one build there, and for each slip: applies it, rebuilds incrementally, runs
the tests the slip names, records whether they caught it, and puts the file
back. The source tree itself is only read.

Usage: tools/ci/mutants.py [options] LIST...
  --check          only read the lists and check every slip against the
                   sources (no build); exit 0 or 2
  --only NAME      run only the named slips (repeatable)
  --jobs N         build and test jobs (default $JOBS, else the number of cores)
  --work DIR       the copy and its build go to DIR/tree and DIR/build, kept
                   for the next run (which then rebuilds only what changed);
                   without it a temporary folder, removed at the end
  --source DIR     the tree to copy (default: this repository)
  --tracked-only   copy only the files git tracks; by default the untracked
                   files git does not ignore come along, as a build of the
                   working tree would see them
  --revision REV   copy the files of a git revision instead of the working
                   tree (while others are half-way through an edit)

A list is made of blocks separated by blank lines; '#' starts a comment line.

  name: layout-width-off-by-one        unique name of the slip
  file: src/vxplugin/Tarvel/Layout.cpp path from the top of the tree
  from: if (width > limit)             text that occurs exactly once in file
  to: if (width >= limit)              its replacement (may be empty)
  tests: ^Layout\\.                     ctest -R regular expression, and/or
  programs: layout_tests               the test programs whose tests to run;
                                       only these are then built
  equivalent: why no test can see it   optional: the slip is expected to
                                       survive, and is reported apart

In 'from' and 'to', \\n stands for a line break, \\t for a tab and \\\\ for a
backslash. With both 'programs' and 'tests', the tests run are those of the
programs whose names the expression (Python's syntax) finds.

Exit status: 0 when every slip not marked equivalent is caught (by a test or
by the compiler) and every equivalent one survives; 1 otherwise; 2 when a
list is broken (unknown field, missing text, text found more than once, no
test selected) or the unchanged tree does not build or pass the tests.
"""

import argparse
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
from pathlib import Path

KEYS = ("name", "file", "from", "to", "tests", "programs", "equivalent")
CONFIGURE = [
    "-DLEDSCREEN_WERROR=ON",
    "-DLEDSCREEN_BUILD_TOOLS=ON",
    "-DLEDSCREEN_BUILD_TESTS=ON",
    "-DLEDSCREEN_BUILD_BENCH=OFF",
    "-DLEDSCREEN_BUILD_MAN=OFF",
    "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
]
# ctest's regular expressions are CMake's: these characters need a backslash.
CMAKE_REGEX_SPECIAL = set("^$.[]*+?()|\\")
NAMES_PER_CTEST = 100


class ListError(Exception):
    pass


class Slip:
    def __init__(self, where):
        self.where = where  # "list:line" of the block's first line
        self.fields = {}

    def __getattr__(self, key):
        if key in KEYS:
            return self.fields.get(key)
        raise AttributeError(key)

    @property
    def program_list(self):
        return self.fields.get("programs", "").split()


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(nxt, c + nxt))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_list(path):
    slips, problems, current = [], [], None
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        where = f"{path}:{number}"
        if line.strip() == "":
            current = None
            continue
        if line.lstrip().startswith("#"):
            continue
        key, colon, value = line.partition(":")
        key = key.strip()
        if not colon or key not in KEYS:
            problems.append(f"{where}: not a 'field: value' line of a slip: {line!r}")
            continue
        if current is None:
            current = Slip(where)
            slips.append(current)
        if key in current.fields:
            problems.append(f"{where}: '{key}' given twice in one slip")
            continue
        value = value.strip()
        current.fields[key] = unescape(value) if key in ("from", "to") else value
    return slips, problems


def check_slips(slips, source):
    """The list's problems against the tree: each a line of text."""
    problems, names = [], {}
    for slip in slips:
        label = f"{slip.where}: slip {slip.name or '(unnamed)'}"
        for key in ("name", "file", "from", "to"):
            if key not in slip.fields:
                problems.append(f"{label}: no '{key}'")
        if not slip.tests and not slip.programs:
            problems.append(f"{label}: neither 'tests' nor 'programs'")
        if slip.name:
            if slip.name in names:
                problems.append(f"{label}: the name is used by {names[slip.name]} as well")
            names[slip.name] = slip.where
        if slip.tests:
            try:
                re.compile(slip.tests)
            except re.error as error:
                problems.append(f"{label}: 'tests' is not a regular expression: {error}")
        if slip.fields.get("from") == "":
            problems.append(f"{label}: 'from' is empty")
        if slip.fields.get("from") is not None and slip.fields.get("from") == slip.fields.get("to"):
            problems.append(f"{label}: 'to' is the same as 'from'")
        if not slip.file or not slip.fields.get("from"):
            continue
        text = source.text(slip.file)
        if text is None:
            problems.append(f"{label}: no file {slip.file}")
            continue
        count = text.count(slip.fields["from"])
        if count != 1:
            problems.append(
                f"{label}: 'from' occurs {count} times in {slip.file} (must be exactly once): "
                f"{slip.fields['from']!r}"
            )
    return problems


class Source:
    """The files of the tree to copy: the working copies of what git tracks
    (and, unless told otherwise, of the untracked files git does not ignore),
    or the files of one revision; every file of a folder that is no git
    repository."""

    def __init__(self, root, untracked=True, revision=None):
        self.root = root
        self.files = {}  # name -> (bytes, executable) or ("symlink", target)
        if revision is not None:
            archive = subprocess.run(
                ["git", "-C", str(root), "archive", "--format=tar", revision], check=True, capture_output=True
            ).stdout
            with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
                for member in tar.getmembers():
                    if member.issym():
                        self.files[member.name] = ("symlink", member.linkname)
                    elif member.isfile():
                        self.files[member.name] = (tar.extractfile(member).read(), bool(member.mode & 0o100))
            return
        if (root / ".git").exists():
            command = ["git", "-C", str(root), "ls-files", "-z", "--cached"]
            if untracked:
                command += ["--others", "--exclude-standard"]
            out = subprocess.run(command, check=True, capture_output=True).stdout
            names = {name for name in out.decode().split("\0") if name}
        else:
            names = {str((Path(d) / n).relative_to(root)) for d, _, ns in os.walk(root) for n in ns}
        for name in sorted(names):
            path = root / name
            if path.is_symlink():
                self.files[name] = ("symlink", os.readlink(path))
            elif path.is_file():  # not deleted in the working tree
                self.files[name] = (path.read_bytes(), os.access(path, os.X_OK))

    def text(self, name):
        entry = self.files.get(name)
        if entry is None or entry[0] == "symlink":
            return None
        return entry[0].decode("utf-8")

    def copy_to(self, tree):
        """Writes the files into tree; a file already there with the same
        bytes is left alone, so a kept work folder rebuilds only what
        changed; files of an earlier copy the source no longer has are
        removed. The count of files written."""
        copied = 0
        for name, (data, extra) in self.files.items():
            dst = tree / name
            dst.parent.mkdir(parents=True, exist_ok=True)
            if data == "symlink":
                if dst.is_symlink() and os.readlink(dst) == extra:
                    continue
                if dst.exists() or dst.is_symlink():
                    dst.unlink()
                os.symlink(extra, dst)
                continue
            if dst.is_file() and not dst.is_symlink() and dst.read_bytes() == data:
                continue
            if dst.is_symlink():
                dst.unlink()
            dst.write_bytes(data)  # a fresh time stamp: the build sees the change
            dst.chmod(0o755 if extra else 0o644)
            copied += 1
        # What an earlier run copied and the source no longer has goes.
        for folder, _dirs, names in os.walk(tree, topdown=False):
            for name in names:
                path = Path(folder) / name
                if str(path.relative_to(tree)) not in self.files:
                    path.unlink()
            if Path(folder) != tree and not os.listdir(folder):
                os.rmdir(folder)
        return copied


def run(command, cwd=None, log=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if log is not None:
        log.write_bytes(result.stdout)
    return result.returncode, result.stdout.decode(errors="replace")


# gtest_discover_tests names a parameterised test whose parameter prints as
# bytes with those bytes after the name ("Suite/Test/Case  # GetParam() =
# 64-byte object <...>"); they hold addresses, which change with each build
# of the program, so a test is known by its name without them.
PARAM_SUFFIX = "  # GetParam\\(\\) = "


def test_name(ctest_name):
    return ctest_name.split("  # GetParam() = ", 1)[0]


def cmake_escape(name):
    return "".join("\\" + c if c in CMAKE_REGEX_SPECIAL else c for c in name)


class Runner:
    def __init__(self, tree, build, jobs, logs):
        self.tree, self.build, self.jobs, self.logs = tree, build, jobs, logs
        self.programs = None  # test name -> program, read after a build

    def configure(self):
        if (self.build / "CMakeCache.txt").exists():
            return True
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        rc, _ = run(
            ["cmake", "-S", str(self.tree), "-B", str(self.build), *generator, *CONFIGURE],
            log=self.logs / "configure.log",
        )
        return rc == 0

    def compile(self, targets, log):
        command = ["cmake", "--build", str(self.build), f"-j{self.jobs}"]
        if targets:
            command += ["--target", *sorted(targets)]
        rc, _ = run(command, log=log)
        return rc == 0

    def read_programs(self):
        _, out = run(["ctest", "--show-only=json-v1"], cwd=self.build)
        self.programs = {}
        for test in json.loads(out).get("tests", []):
            command = test.get("command") or [""]
            self.programs[test_name(test["name"])] = os.path.basename(command[0])

    def selection(self, slip):
        """The names of the slip's tests, or a regular expression for ctest."""
        if not slip.program_list:
            return None, slip.tests
        wanted = set(slip.program_list)
        pattern = re.compile(slip.tests) if slip.tests else None
        names = sorted(
            name
            for name, program in self.programs.items()
            if program in wanted and (pattern is None or pattern.search(name))
        )
        return names, None

    def count(self, slip):
        names, regex = self.selection(slip)
        if names is not None:
            return len(names)
        _, out = run(["ctest", "-N", "-R", regex], cwd=self.build)
        found = re.search(r"Total Tests: (\d+)", out)
        return int(found.group(1)) if found else 0

    def test(self, slip, log):
        """(failed, run) of the slip's tests."""
        names, regex = self.selection(slip)
        if names is not None:
            groups = [names[i : i + NAMES_PER_CTEST] for i in range(0, len(names), NAMES_PER_CTEST)]
            regexes = [
                "^(" + "|".join(cmake_escape(n) for n in group) + ")(" + PARAM_SUFFIX + ".*)?$" for group in groups
            ]
        else:
            regexes = [regex]
        failed = total = 0
        output = []
        for expression in regexes:
            rc, out = run(
                ["ctest", "-R", expression, f"-j{self.jobs}", "--output-on-failure"], cwd=self.build
            )
            output.append(out)
            summary = re.search(r"tests passed, (\d+) tests failed out of (\d+)", out)
            if summary:
                failed += int(summary.group(1))
                total += int(summary.group(2))
            elif rc != 0:
                failed += 1
                total += 1
        log.write_text("\n".join(output), encoding="utf-8")
        return failed, total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("lists", nargs="+", type=Path)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS") or os.cpu_count() or 2))
    parser.add_argument("--work", type=Path)
    parser.add_argument("--source", type=Path, default=Path(__file__).resolve().parents[2])
    parser.add_argument("--tracked-only", action="store_true")
    parser.add_argument("--revision")
    args = parser.parse_args()
    source = Source(args.source.resolve(), not args.tracked_only, args.revision)

    slips, problems = [], []
    for path in args.lists:
        if not path.is_file():
            problems.append(f"{path}: no such list")
            continue
        more, trouble = read_list(path)
        slips += more
        problems += trouble
    problems += check_slips(slips, source)
    unknown = set(args.only) - {s.name for s in slips}
    problems += [f"--only {name}: no such slip" for name in sorted(unknown)]
    if problems:
        print("\n".join(problems), file=sys.stderr)
        print(f"mutants: the list is broken ({len(problems)} problems)", file=sys.stderr)
        return 2
    if args.only:
        slips = [s for s in slips if s.name in args.only]
    if args.check:
        where = f"{source.root} at {args.revision}" if args.revision else str(source.root)
        print(f"mutants: {len(slips)} slips, each found once in {where}")
        return 0

    if args.work:
        work = args.work.resolve()
        keep = True
    else:
        work = Path(tempfile.mkdtemp(prefix="mutants-"))
        keep = False
    try:
        return mutate(slips, source, work, args.jobs)
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def mutate(slips, source, work, jobs):
    tree, build, logs = work / "tree", work / "build", work / "logs"
    tree.mkdir(parents=True, exist_ok=True)
    if logs.exists():
        shutil.rmtree(logs)
    logs.mkdir()
    start = time.monotonic()
    copied = source.copy_to(tree)
    print(f"mutants: {copied} files copied to {tree}", flush=True)
    runner = Runner(tree, build, jobs, logs)
    if not runner.configure():
        print(f"mutants: the copy does not configure; see {logs / 'configure.log'}", file=sys.stderr)
        return 2

    # Only the programs the slips name are built, unless some slip selects
    # its tests by expression alone.
    everything = any(not s.program_list for s in slips)
    targets = set() if everything else {p for s in slips for p in s.program_list}
    if not runner.compile(targets, logs / "build.log"):
        print(f"mutants: the unchanged copy does not build; see {logs / 'build.log'}", file=sys.stderr)
        return 2
    runner.read_programs()
    broken = []
    for slip in slips:
        missing = [p for p in slip.program_list if p not in runner.programs.values()]
        if missing:
            broken.append(f"{slip.where}: slip {slip.name}: no test program {' '.join(missing)}")
        elif runner.count(slip) == 0:
            broken.append(f"{slip.where}: slip {slip.name}: selects no test")
    if broken:
        print("\n".join(broken), file=sys.stderr)
        print("mutants: the list is broken", file=sys.stderr)
        return 2

    # The unchanged tree must pass every selection, or a failure says nothing.
    baseline = {}
    for slip in slips:
        key = (slip.fields.get("programs"), slip.tests)
        if key in baseline:
            continue
        failed, total = runner.test(slip, logs / f"baseline-{len(baseline)}.log")
        baseline[key] = failed
        if failed:
            print(
                f"mutants: {failed} of {total} tests of slip {slip.name} fail without any slip; "
                f"see {logs}/baseline-{len(baseline) - 1}.log",
                file=sys.stderr,
            )
            return 2
    print(f"mutants: unchanged copy built and its tests pass ({time.monotonic() - start:.0f} s)", flush=True)

    results = {"caught": [], "compiler": [], "survived": [], "equivalent": [], "not-equivalent": []}
    for number, slip in enumerate(slips, 1):
        path = tree / slip.file
        original = path.read_text(encoding="utf-8")
        began = time.monotonic()
        path.write_text(original.replace(slip.fields["from"], slip.to, 1), encoding="utf-8")
        try:
            if runner.compile(set(slip.program_list), logs / f"{slip.name}.build.log"):
                failed, total = runner.test(slip, logs / f"{slip.name}.test.log")
                outcome = "caught" if failed else "survived"
                detail = f"{failed} of {total} tests failed" if failed else f"{total} tests passed"
            else:
                outcome, detail = "compiler", "the build failed"
        finally:
            path.write_text(original, encoding="utf-8")
        if slip.equivalent is not None:
            if outcome == "survived":
                outcome = "equivalent"
                detail += f"; equivalent: {slip.equivalent}"
            else:
                outcome = "not-equivalent"
                detail += "; marked equivalent, but it is caught"
        results[outcome].append(slip)
        print(
            f"[{number}/{len(slips)}] {outcome:<14} {slip.name} ({slip.file}): {detail} "
            f"({time.monotonic() - began:.0f} s)",
            flush=True,
        )

    print("mutants: --- summary")
    print(f"mutants: {len(results['caught'])} caught by a test, {len(results['compiler'])} by the compiler, "
          f"{len(results['equivalent'])} equivalent, {len(results['survived'])} survived, "
          f"{len(results['not-equivalent'])} wrongly marked equivalent "
          f"({time.monotonic() - start:.0f} s)")
    for slip in results["compiler"]:
        print(f"mutants: the compiler refuses slip {slip.name} ({slip.where}); a list entry should compile")
    for slip in results["survived"]:
        print(f"mutants: SURVIVED {slip.name} ({slip.where}): {slip.file}: "
              f"{slip.fields['from']!r} -> {slip.to!r}")
    for slip in results["not-equivalent"]:
        print(f"mutants: NOT EQUIVALENT {slip.name} ({slip.where}): a test catches it")
    return 1 if results["survived"] or results["not-equivalent"] else 0


if __name__ == "__main__":
    sys.exit(main())
