#!/usr/bin/env python3
"""The rules between ledctl's families, read from the sources themselves.

common/ includes no family; send/ may use check/ (it prints check's
diagnostics); every other family uses common/ alone; only the top of ledctl
(main.cpp, the command table) reaches every family. The build keeps a family's
headers out of reach of what does not link it; this check fails as well when a
link is added that the rules do not allow, naming the file and the header.

  family_rules.py [TOOLS_LEDCTL_DIR]
"""
import os
import re
import sys

ALLOWED = {
    "common": set(),
    "check": {"common"},
    "send": {"common", "check"},
    "decode": {"common"},
    "replay": {"common"},
    "log": {"common"},
    "info": {"common"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def families(root):
    """Each family's folder and the headers in it."""
    owner = {}
    for family in ALLOWED:
        folder = os.path.join(root, family)
        if not os.path.isdir(folder):
            sys.exit(f"family_rules: no folder {folder}")
        for name in os.listdir(folder):
            if name.endswith(".h"):
                if name in owner:
                    sys.exit(f"family_rules: {name} is in both {owner[name]}/ and {family}/")
                owner[name] = family
    return owner


def violations(root):
    owner = families(root)
    top = {n for n in os.listdir(root) if n.endswith(".h")} - set(owner)
    found = []
    for family in ALLOWED:
        folder = os.path.join(root, family)
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                headers = [os.path.basename(h) for h in INCLUDE.findall(f.read())]
            for header in headers:
                used = owner.get(header)
                if header in top:
                    found.append(f"{family}/{name} includes {header}, which belongs to ledctl's top")
                elif used is not None and used != family and used not in ALLOWED[family]:
                    found.append(f"{family}/{name} includes {header} of {used}/: "
                                 f"{family}/ may use {', '.join(sorted(ALLOWED[family])) or 'no family'}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "ledctl")
    found = violations(root)
    for line in found:
        print("family_rules: " + line)
    print(f"family_rules: {len(found)} broken rule(s)" if found else "family_rules: every family keeps to its rules")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
