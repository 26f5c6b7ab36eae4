#!/usr/bin/python3
"""Holds the manual pages' sources (packaging/man/*.scd) and the command lines
of docs/tools.md to the help the built programs print.

The help is the definition: each ledctl command is defined once (its name,
synopsis and option bits) and its --help is printed from that. Checked:

- every command of ledctl --help has its page ledctl-COMMAND.1.scd, listed in
  LEDSCREEN_MAN_PAGES (packaging/man/CMakeLists.txt), an entry in the COMMANDS
  section of ledctl(1) and a place in its SEE ALSO; and every ledctl-*.1.scd,
  every page of that list and every entry of COMMANDS has its command;
- for ledctl(1), each ledctl-COMMAND(1) and ledscreen-sim(1): the page's
  SYNOPSIS gives the usage forms of the help, the same forms in the same
  order; its OPTIONS section describes every option the help lists, under
  the same term (--png PATH is not --png DIR), and no other; a command's page
  names the global options its help's last line names;
- a command's usage form names the options its option list gives (its
  synopsis and its option bits agree);
- docs/tools.md: the first block under "## ledctl" gives the usage forms of
  ledctl --help, the one under "## ledscreen-sim" those of ledscreen-sim
  --help, and the options table of each names the options the helps list.

The sources are read as they are, so that the check needs neither scdoc nor
man, and runs whenever the tools are built.

    check_sources_against_help.py LEDCTL LEDSCREEN_SIM MAN_DIR TOOLS_MD
    check_sources_against_help.py --self-test LEDCTL LEDSCREEN_SIM MAN_DIR TOOLS_MD

The second form checks the check: it drifts copies of the sources in a
scratch folder, one way at a time, and expects each drift to be named.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"check_sources_against_help: {' '.join(command)} exited with {done.returncode}: {done.stderr}")
    return done.stdout


def words(text):
    return " ".join(text.split())


# ---------------------------------------------------------------- the helps

def usage_forms(help_text):
    """The usage forms of a help, in order: a 'Usage: ' or '  or:  ' line with
    the deeper indented lines that continue it; a line of the usage block
    indented by two spaces at most stands on its own (SCREEN OPTIONS: ...)."""
    forms = []
    for line in help_text.splitlines():
        if not line.strip():
            break
        start = re.match(r"(?:Usage:|  or:) +(.*)", line)
        if start:
            forms.append(start.group(1))
        elif forms and len(line) - len(line.lstrip(" ")) > 2:
            forms[-1] += " " + line
        else:
            forms.append(line)
    return [words(f) for f in forms]


def option_names(term):
    return re.findall(r"(?:^|, |/)(-{1,2}[a-z][-a-z]*)", term)


def help_options(help_text):
    """{option: its term} for each row of the help's option blocks
    ('Options:', 'Screen options:'): '--png PATH', '-v, --verbose'."""
    options = {}
    inside = False
    for line in help_text.splitlines():
        if re.fullmatch(r"(Options|[A-Z][a-z]* options):", line):
            inside = True
            continue
        if not line.strip():
            inside = False
            continue
        row = re.match(r"  (-\S.*?)(?: {2,}|$)", line) if inside else None
        if row:
            for name in option_names(row.group(1)):
                options[name] = words(row.group(1))
    return options


def help_global_options(help_text):
    """The options the 'Global options: ...' line of a command's help names."""
    for line in help_text.splitlines():
        if line.startswith("Global options:"):
            return set(re.findall(r"(?<![\w-])(-{1,2}[a-z][-a-z]*)", line.split("(")[0]))
    return set()


def help_commands(help_text):
    """The commands ledctl --help lists under 'Commands:'."""
    lines = help_text.splitlines()
    if "Commands:" not in lines:
        return []
    found = []
    for line in lines[lines.index("Commands:") + 1:]:
        if not line.strip():
            break
        row = re.match(r"  ([a-z][a-z-]*)(?: {2,}|$)", line)
        if row:
            found.append(row.group(1))
    return found


# ---------------------------------------------------------------- the pages

def plain(text):
    """scdoc's markup taken away: *bold*, _underline_, \\ escapes, ++ breaks."""
    out = []
    i = 0
    text = re.sub(r"\+\+$", "", text)
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(text[i + 1])
            i += 2
            continue
        if c not in "*_":
            out.append(c)
        i += 1
    return "".join(out)


class Page:
    """A page's scdoc source: its sections ('# TITLE') as lines, comments out."""

    def __init__(self, path):
        self.name = os.path.basename(path)
        self.sections = {}
        current = None
        with open(path, encoding="utf-8") as f:
            for line in f.read().splitlines():
                if line.startswith(";"):
                    continue
                heading = re.fullmatch(r"# (.+)", line)
                if heading:
                    current = self.sections.setdefault(heading.group(1).strip(), [])
                elif current is not None:
                    current.append(line)

    def section(self, title, failures):
        if title not in self.sections:
            failures.append(f"{self.name}: no {title} section")
        return self.sections.get(title, [])

    def synopsis(self, failures):
        """The forms of SYNOPSIS: a line at the margin begins one, a line that
        begins with a tab continues it."""
        forms = []
        for line in self.section("SYNOPSIS", failures):
            if not line.strip():
                continue
            if line.startswith("\t") and forms:
                forms[-1] += " " + line
            else:
                forms.append(line)
        return [words(plain(f)) for f in forms]

    def entries(self, title, failures):
        """(term, description) of each entry of a section: a line at the margin
        followed by lines that begin with a tab."""
        lines = self.section(title, failures)
        found = []
        for i, line in enumerate(lines):
            if line.strip() and not line.startswith(("\t", "#", " ")) and i + 1 < len(lines) \
                    and lines[i + 1].startswith("\t"):
                body = []
                for rest in lines[i + 1:]:
                    if not rest.startswith("\t"):
                        break
                    body.append(rest)
                found.append((words(plain(line)), words(plain(" ".join(body)))))
        return found

    def text(self, title, failures):
        return words(plain(" ".join(self.section(title, failures))))


def page_options(page, failures):
    """{option: its term} for each entry of the page's OPTIONS section."""
    options = {}
    for term, _ in page.entries("OPTIONS", failures):
        for name in option_names(term):
            options[name] = term
    return options


# ---------------------------------------------------------------- the checks

def compare_forms(where, got, wanted, program, failures):
    """Usage forms of a page or a document against those of a help: the same, in order."""
    for form in wanted:
        if form not in got:
            failures.append(f"{where}: the synopsis lacks this form of {program} --help: {form}")
    for form in got:
        if form not in wanted:
            failures.append(f"{where}: the synopsis has a form {program} --help does not give: {form}")
    common = [f for f in got if f in wanted]
    if common != [f for f in wanted if f in got]:
        failures.append(f"{where}: the synopsis gives the forms of {program} --help in another order")


def compare_options(where, described, wanted, program, failures):
    if not wanted:
        failures.append(f"{program} --help lists no option")
    for name in sorted(set(wanted) - set(described)):
        failures.append(f"{where}: OPTIONS does not describe {name}, which {program} --help lists ({wanted[name]})")
    for name in sorted(set(described) - set(wanted)):
        failures.append(f"{where}: OPTIONS describes {name}, which {program} --help does not list")
    for name in sorted(set(described) & set(wanted)):
        if described[name] != wanted[name]:
            failures.append(f"{where}: OPTIONS gives {name} as '{described[name]}', "
                            f"{program} --help as '{wanted[name]}'")


def check_page(page, help_text, program, failures):
    compare_forms(page.name, page.synopsis(failures), usage_forms(help_text), program, failures)
    compare_options(page.name, page_options(page, failures), help_options(help_text), program, failures)


def listed_pages(cmake_file):
    """The pages LEDSCREEN_MAN_PAGES names, the ones that are built."""
    with open(cmake_file, encoding="utf-8") as f:
        found = re.search(r"set\(LEDSCREEN_MAN_PAGES\s+([^)]*)\)", f.read())
    return found.group(1).split() if found else []


def doc_block(lines, heading):
    """The lines of the first fenced block under a '## ' heading of a Markdown file."""
    if heading not in lines:
        return None
    block = None
    for line in lines[lines.index(heading) + 1:]:
        if line.startswith("## "):
            break
        if line.startswith("```"):
            if block is not None:
                return block
            block = []
        elif block is not None:
            block.append(line)
    return block


def doc_forms(block):
    forms = []
    for line in block:
        if line.startswith((" ", "\t")) and forms:
            forms[-1] += " " + line
        elif line.strip():
            forms.append(line)
    return [words(f) for f in forms]


def doc_table_options(lines, heading):
    """The options named in the first column of the option tables under a
    '## ' heading (rows whose first cell holds `--name ...`)."""
    if heading not in lines:
        return set()
    found = set()
    for line in lines[lines.index(heading) + 1:]:
        if line.startswith("## "):
            break
        cell = re.match(r"\| ([^|]*) \|", line)
        if cell:
            for code in re.findall(r"`([^`]*)`", cell.group(1)):
                found.update(o for o in option_names(code) if code.startswith(o))
    return found


def check_doc(tools_md, helps, failures):
    with open(tools_md, encoding="utf-8") as f:
        lines = f.read().splitlines()
    where = os.path.basename(tools_md)
    for heading, program in (("## ledctl", "ledctl"), ("## ledscreen-sim", "ledscreen-sim")):
        block = doc_block(lines, heading)
        if block is None:
            failures.append(f"{where}: no command lines under '{heading}'")
            continue
        compare_forms(f"{where} ({heading})", doc_forms(block), usage_forms(helps[program]), program, failures)
        wanted = set()
        for name, text in helps.items():
            if name == program or name.startswith(program + " "):
                wanted.update(help_options(text))
        wanted -= {"-h", "--help"} - set(help_options(helps[program]))
        tabled = doc_table_options(lines, heading)
        for option in sorted(wanted - tabled):
            failures.append(f"{where} ({heading}): the option tables lack {option}, which {program}'s help lists")
        for option in sorted(tabled - wanted):
            failures.append(f"{where} ({heading}): the option tables name {option}, which no help of {program} lists")


def check(ledctl, sim, man_dir, tools_md):
    """Every difference between the sources and the helps, one message each."""
    failures = []
    top_help = run(ledctl, "--help")
    commands = help_commands(top_help)
    if not commands:
        failures.append("ledctl --help lists no command")
    helps = {"ledctl": top_help, "ledscreen-sim": run(sim, "--help")}
    for command in list(commands):
        text = run(ledctl, command, "--help")
        if not any(re.match(rf"ledctl (\[--plugin PATH\] )?{re.escape(command)}( |$)", f) for f in usage_forms(text)):
            failures.append(f"ledctl {command} --help: not the help of {command} (its usage: {usage_forms(text)[:1]})")
            commands.remove(command)
            continue
        helps[f"ledctl {command}"] = text

    # The help against itself: the options a command's usage form names are
    # those its option list gives (the synopsis and the option bits of its
    # definition), the global options and -h aside.
    for command in commands:
        program = f"ledctl {command}"
        forms = usage_forms(helps[program])
        named = set(re.findall(r"(?<![\w-])(-{1,2}[a-z][-a-z]*)", " ".join(forms)))
        named -= help_global_options(helps[program])
        listed = set(help_options(helps[program])) - {"-h", "--help"}
        for option in sorted(named - listed):
            failures.append(f"{program} --help: its usage names {option}, which its options do not list")
        for option in sorted(listed - named):
            failures.append(f"{program} --help: its options list {option}, which its usage does not name")

    sources = {f[:-len(".scd")] for f in os.listdir(man_dir) if f.endswith(".scd")}
    built = listed_pages(os.path.join(man_dir, "CMakeLists.txt"))
    if not built:
        failures.append("CMakeLists.txt: no LEDSCREEN_MAN_PAGES list")
    for page in sorted(sources - set(built)):
        failures.append(f"{page}.scd: not in LEDSCREEN_MAN_PAGES (CMakeLists.txt), so never built")
    for page in sorted(set(built) - sources):
        failures.append(f"CMakeLists.txt: LEDSCREEN_MAN_PAGES names {page}, which has no {page}.scd")
    for page in sorted(sources):
        command = re.fullmatch(r"ledctl-(.+)\.1", page)
        if command and command.group(1) not in commands:
            failures.append(f"{page}.scd: the page of a command ledctl --help does not list: {command.group(1)}")

    if "ledctl.1" not in sources:
        failures.append("ledctl.1.scd: missing")
    else:
        overview = Page(os.path.join(man_dir, "ledctl.1.scd"))
        check_page(overview, top_help, "ledctl", failures)
        listed = dict(overview.entries("COMMANDS", failures))
        see_also = overview.text("SEE ALSO", failures)
        for command in commands:
            if command not in listed:
                failures.append(f"ledctl.1.scd: COMMANDS has no entry for {command}")
            elif f"ledctl-{command}(1)" not in listed[command]:
                failures.append(f"ledctl.1.scd: the entry of {command} in COMMANDS does not point to "
                                f"ledctl-{command}(1)")
            if f"ledctl-{command}(1)" not in see_also:
                failures.append(f"ledctl.1.scd: SEE ALSO does not name ledctl-{command}(1)")
        for entry in sorted(set(listed) - set(commands)):
            failures.append(f"ledctl.1.scd: COMMANDS has an entry for {entry}, which ledctl --help does not list")

    for command in commands:
        page = f"ledctl-{command}.1"
        if page not in sources:
            failures.append(f"{page}.scd: missing, the page of ledctl {command}")
            continue
        page = Page(os.path.join(man_dir, page + ".scd"))
        program = f"ledctl {command}"
        check_page(page, helps[program], program, failures)
        named = set(re.findall(r"(?<![\w-])(-{1,2}[a-z][-a-z]*)", page.text("OPTIONS", failures)))
        for option in sorted(help_global_options(helps[program]) - named):
            failures.append(f"{page.name}: OPTIONS does not name the global option {option}, "
                            f"which {program} --help names")

    if "ledscreen-sim.1" not in sources:
        failures.append("ledscreen-sim.1.scd: missing")
    else:
        check_page(Page(os.path.join(man_dir, "ledscreen-sim.1.scd")), helps["ledscreen-sim"], "ledscreen-sim",
                   failures)

    check_doc(tools_md, helps, failures)
    return failures, commands


# ---------------------------------------------------------------- the check's own test

def edit(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if old not in text:
        sys.exit(f"check_sources_against_help: self-test: {os.path.basename(path)} no longer holds {old!r}")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


# Each drift: (file, text in it, what it becomes, a message expected).
DRIFTS = [
    ("ledctl-show.1.scd", "*--wait* _S_\n\t", "*--waiting* _S_\n\t",
     "ledctl-show.1.scd: OPTIONS does not describe --wait, which ledctl show --help lists (--wait S)"),
    ("ledctl-show.1.scd", "*--wait* _S_\n\t", "*--waiting* _S_\n\t",
     "ledctl-show.1.scd: OPTIONS describes --waiting, which ledctl show --help does not list"),
    ("ledctl-log.1.scd", "*--png* _DIR_\n\t", "*--png* _PATH_\n\t",
     "ledctl-log.1.scd: OPTIONS gives --png as '--png PATH', ledctl log --help as '--png DIR'"),
    ("ledctl-status.1.scd", "[*--port* _N_] [*--json*]", "[*--json*]",
     "ledctl-status.1.scd: the synopsis lacks this form of ledctl status --help: "
     "ledctl [--plugin PATH] status --target ADDR [--port N] [--json]"),
    ("ledscreen-sim.1.scd", "*ledscreen-sim* *--version*\n", "",
     "ledscreen-sim.1.scd: the synopsis lacks this form of ledscreen-sim --help: ledscreen-sim --version"),
    ("ledscreen-sim.1.scd", "*--once*\n\t", "*--twice*\n\t",
     "ledscreen-sim.1.scd: OPTIONS does not describe --once, which ledscreen-sim --help lists (--once)"),
    ("ledctl.1.scd", "*ledctl* _COMMAND_ *--help*++\n*ledctl* *--version*",
     "*ledctl* *--version*++\n*ledctl* _COMMAND_ *--help*",
     "ledctl.1.scd: the synopsis gives the forms of ledctl --help in another order"),
    ("ledctl.1.scd", "*-v*, *--verbose*\n\t", "*--verbose*\n\t",
     "ledctl.1.scd: OPTIONS does not describe -v, which ledctl --help lists (-v, --verbose)"),
    ("ledctl-check.1.scd", "*-v*/*--verbose*", "*--quiet*",
     "ledctl-check.1.scd: OPTIONS does not name the global option -v, which ledctl check --help names"),
    ("CMakeLists.txt", "  ledctl-decode.1\n", "",
     "ledctl-decode.1.scd: not in LEDSCREEN_MAN_PAGES (CMakeLists.txt), so never built"),
    ("tools.md", "ledctl [--plugin PATH] status --target ADDR [--port N] [--json]\n",
     "ledctl [--plugin PATH] status --target ADDR [--json]\n",
     "tools.md (## ledctl): the synopsis has a form ledctl --help does not give: "
     "ledctl [--plugin PATH] status --target ADDR [--json]"),
    ("tools.md", "| `--strict` |", "| `--stricter` |",
     "tools.md (## ledctl): the option tables lack --strict, which ledctl's help lists"),
]


def self_test(ledctl, sim, man_dir, tools_md):
    failures, _ = check(ledctl, sim, man_dir, tools_md)
    if failures:
        print("check_sources_against_help: self-test: the sources drift already; run the check itself",
              file=sys.stderr)
        return 1
    missed = []
    cases = [(f, o, n, [m for ff, oo, nn, m in DRIFTS if (ff, oo, nn) == (f, o, n)]) for f, o, n, _ in DRIFTS]
    seen = set()
    for name, old, new, expected in cases:
        if (name, old, new) in seen:
            continue
        seen.add((name, old, new))
        with tempfile.TemporaryDirectory() as scratch:
            man_copy = os.path.join(scratch, "man")
            shutil.copytree(man_dir, man_copy)
            doc_copy = os.path.join(scratch, "tools.md")
            shutil.copyfile(tools_md, doc_copy)
            edit(doc_copy if name == "tools.md" else os.path.join(man_copy, name), old, new)
            got, _ = check(ledctl, sim, man_copy, doc_copy)
        for message in expected:
            if message not in got:
                missed.append(f"{name}: {old!r} -> {new!r} should fail with: {message}\n    it gave: {got}")
    # A page of no command, and a command without its page.
    with tempfile.TemporaryDirectory() as scratch:
        man_copy = os.path.join(scratch, "man")
        shutil.copytree(man_dir, man_copy)
        os.rename(os.path.join(man_copy, "ledctl-keys.1.scd"), os.path.join(man_copy, "ledctl-kees.1.scd"))
        got, _ = check(ledctl, sim, man_copy, tools_md)
        for message in ("ledctl-kees.1.scd: the page of a command ledctl --help does not list: kees",
                        "ledctl-keys.1.scd: missing, the page of ledctl keys"):
            if message not in got:
                missed.append(f"a page renamed should fail with: {message}\n    it gave: {got}")
    for message in missed:
        print(f"check_sources_against_help: self-test: {message}", file=sys.stderr)
    if missed:
        return 1
    print(f"check_sources_against_help: self-test: each of {len(seen) + 1} drifts is named")
    return 0


def main():
    args = sys.argv[1:]
    if args and args[0] == "--self-test":
        return self_test(*args[1:])
    if len(args) != 4:
        sys.exit(__doc__)
    failures, commands = check(*args)
    for message in failures:
        print(f"check_sources_against_help: {message}", file=sys.stderr)
    if failures:
        return 1
    print(f"check_sources_against_help: the sources of ledctl(1), the pages of {' '.join(commands)}, "
          "ledscreen-sim(1) and docs/tools.md follow the help")
    return 0


if __name__ == "__main__":
    sys.exit(main())
