#!/usr/bin/python3
"""Checks that the manual pages keep up with the programs' help.

For ledctl: every command its --help lists has its page ledctl-COMMAND.1,
an entry in the COMMANDS section of ledctl(1) that points to that page, and
a place in its SEE ALSO. For ledctl(1), each ledctl-COMMAND(1) and
ledscreen-sim(1): every usage form of the help appears in the page's
SYNOPSIS, the options of the help are those the page's OPTIONS section
describes (no more, no fewer), and every exit status the help names has its
entry in EXIT STATUS, which names no other (a page may add 2, bad arguments,
which every command has).

The pages are read as man shows them (man -l), so that what is checked is
what a reader sees.

    check_against_help.py LEDCTL LEDSCREEN_SIM PAGE.1...
"""
import os
import re
import subprocess
import sys

import check_sources_against_help  # the reading of a help, shared with the check of the sources

ENTRY_INDENT = 7  # the indent of a section's text and of an entry's term
BODY_INDENT = 11  # the indent of an entry's description

failures = []


def fail(message):
    failures.append(message)


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"check_against_help: {' '.join(command)} exited with {done.returncode}: {done.stderr}")
    return done.stdout


class Page:
    """A manual page as man shows it: its sections, their entries."""

    def __init__(self, path):
        self.name = os.path.basename(path)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8", "MANWIDTH": "200"}
        text = subprocess.run(["man", "-l", "-E", "UTF-8", path], capture_output=True, text=True, env=env,
                              check=True).stdout
        text = re.sub(".\b", "", text).replace("\u2010", "-").replace("\u2212", "-")
        self.sections = {}
        current = None
        for line in text.splitlines():
            if re.fullmatch(r"[A-Z][A-Z ]*[A-Z]", line):
                current = self.sections.setdefault(line, [])
            elif current is not None:
                current.append(line)

    def section(self, title):
        if title not in self.sections:
            fail(f"{self.name}: no {title} section")
        return self.sections.get(title, [])

    def text(self, title):
        """A section's text, its white space collapsed."""
        return " ".join(" ".join(self.section(title)).split())

    def entries(self, title):
        """The terms of a section's entries, each with its description."""
        lines = self.section(title)
        found = []
        for i, line in enumerate(lines):
            if indent(line) == ENTRY_INDENT and i + 1 < len(lines) and indent(lines[i + 1]) == BODY_INDENT:
                body = []
                for rest in lines[i + 1:]:
                    if rest.strip() and indent(rest) < BODY_INDENT:
                        break
                    body.append(rest)
                found.append((line.strip(), " ".join(" ".join(body).split())))
        return found


def indent(line):
    return len(line) - len(line.lstrip(" ")) if line.strip() else -1


def block(help_text, heading):
    """The lines of a help's block that begins with the line HEADING."""
    lines = help_text.splitlines()
    for i, line in enumerate(lines):
        if re.fullmatch(heading, line):
            out = []
            for rest in lines[i + 1:]:
                if not rest.strip():
                    break
                out.append(rest)
            return out
    return []


def usage_forms(help_text):
    """The usage forms of a help: 'Usage: ' and '  or:  ' lines with the lines
    that continue them, and other lines of the usage block on their own."""
    forms = []
    for line in help_text.splitlines():
        if not line.strip():
            break
        start = re.match(r"(Usage:|  or:) +(.*)", line)
        if start:
            forms.append(start.group(2))
        elif forms and line.strip().startswith("["):
            forms[-1] += " " + line.strip()
        else:
            forms.append(line.strip())
    return [" ".join(f.split()) for f in forms]


def help_options(help_text):
    """The options a help lists in its option blocks ('Options:', 'Screen options:')."""
    return set(check_sources_against_help.help_options(help_text))


def help_exit_codes(help_text):
    """The statuses the help's 'Exit status:' paragraph names ('N what it means')."""
    lines = help_text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("Exit status:"):
            paragraph = []
            for rest in lines[i:]:
                if not rest.strip():
                    break
                paragraph.append(rest)
            text = " ".join(paragraph)
            return {int(n) for n in re.findall(r"(?:Exit status:|[,;])\s+(\d+)\s+[A-Za-z]", text)}
    return set()


def page_options(page):
    options = set()
    for term, _ in page.entries("OPTIONS"):
        for option in re.findall(r"(?:^|, |/)(-{1,2}[a-z][-a-z]*)", term):
            options.add(option)
    return options


def page_exit_codes(page):
    return {int(term) for term, _ in page.entries("EXIT STATUS") if term.isdigit()}


def check_against(page, help_text, program):
    """One page against one help: usage forms, options, exit statuses."""
    synopsis = page.text("SYNOPSIS")
    for form in usage_forms(help_text):
        if form not in synopsis:
            fail(f"{page.name}: the SYNOPSIS lacks the form of {program} --help: {form}")
    wanted = help_options(help_text)
    described = page_options(page)
    for option in sorted(wanted - described):
        fail(f"{page.name}: OPTIONS does not describe {option}, which {program} --help lists")
    for option in sorted(described - wanted):
        fail(f"{page.name}: OPTIONS describes {option}, which {program} --help does not list")
    if not wanted:
        fail(f"{program} --help lists no option")
    codes = help_exit_codes(help_text)
    if not codes:
        fail(f"{program} --help names no exit status")
    documented = page_exit_codes(page)
    for code in sorted(codes - documented):
        fail(f"{page.name}: EXIT STATUS has no entry for {code}, which {program} --help names")
    for code in sorted(documented - codes - {2}):
        fail(f"{page.name}: EXIT STATUS has an entry for {code}, which {program} --help does not name")


def main():
    ledctl, sim = sys.argv[1], sys.argv[2]
    pages = {os.path.basename(p): p for p in sys.argv[3:]}

    top_help = run(ledctl, "--help")
    commands = [re.match(r"  ([a-z][a-z-]*)  ", line).group(1)
                for line in block(top_help, "Commands:") if re.match(r"  [a-z][a-z-]*  ", line)]
    if not commands:
        fail(f"{ledctl} --help lists no command")
    if "ledctl.1" not in pages:
        sys.exit("check_against_help: no page ledctl.1 among the pages given")
    overview = Page(pages["ledctl.1"])
    check_against(overview, top_help, "ledctl")
    listed = dict(overview.entries("COMMANDS"))
    see_also = overview.text("SEE ALSO")
    for command in commands:
        page = f"ledctl-{command}.1"
        if command not in listed:
            fail(f"ledctl.1: COMMANDS has no entry for {command}")
        elif f"ledctl-{command}(1)" not in listed[command]:
            fail(f"ledctl.1: the entry of {command} in COMMANDS does not point to ledctl-{command}(1)")
        if f"ledctl-{command}(1)" not in see_also:
            fail(f"ledctl.1: SEE ALSO does not name ledctl-{command}(1)")
        if page not in pages:
            fail(f"ledctl {command} has no manual page {page}")
            continue
        check_against(Page(pages[page]), run(ledctl, command, "--help"), f"ledctl {command}")
    ahead = sorted(set(re.sub(r"^ledctl-|\.1$", "", p) for p in pages if p.startswith("ledctl-")) - set(commands))
    if ahead:
        print("check_against_help: pages of commands ledctl --help does not list (yet):", " ".join(ahead))

    if "ledscreen-sim.1" not in pages:
        fail("ledscreen-sim has no manual page ledscreen-sim.1")
    else:
        check_against(Page(pages["ledscreen-sim.1"]), run(sim, "--help"), "ledscreen-sim")

    for message in failures:
        print(f"check_against_help: {message}", file=sys.stderr)
    if failures:
        return 1
    print(f"check_against_help: ledctl(1), the pages of {' '.join(commands)} and ledscreen-sim(1) follow the help")
    return 0


if __name__ == "__main__":
    sys.exit(main())
