#!/usr/bin/env python3
"""Checks the documents of an installed tree (a staging folder, or the /usr
of unpacked packages) as a reader opens them there:

  - the schema of the display document in share/ledscreen/schema/, as JSON;
  - every page (share/doc/*/**/*.md): each link to a file names one that is
    installed, relative to the page, and each #anchor a heading of the page
    it leads to;
  - every example display document (share/doc/*/examples/*.json): its
    "$schema", relative to the document, leads to the installed schema.

  check_docs.py PREFIX
"""

import json
import os
import re
import sys

SCHEMA = os.path.join("share", "ledscreen", "schema", "display-document.schema.json")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def prose_lines(text):
    """The lines of a page outside its fenced code blocks."""
    fenced = False
    for line in text.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced:
            yield line


def anchors(path):
    """The anchors of a page's headings, as a Markdown renderer makes them:
    lower case, punctuation dropped, blanks turned into hyphens, a repeated
    anchor numbered."""
    seen = {}
    found = set()
    with open(path, encoding="utf-8") as f:
        for line in prose_lines(f.read()):
            m = HEADING.match(line)
            if not m:
                continue
            slug = re.sub(r"[^\w\- ]", "", m.group(1).lower()).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            found.add(slug if n == 0 else "%s-%d" % (slug, n))
    return found


def check_page(page, problems):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    links = 0
    for line in prose_lines(text):
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target):
                continue  # a URL: nothing installed to check
            links += 1
            name, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(page), name)) if name else page
            if not os.path.isfile(linked):
                problems.append("%s: the link %s leads to no installed file" % (page, target))
            elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                problems.append("%s: the link %s leads to no heading of %s" % (page, target, linked))
    return links


def main():
    prefix = sys.argv[1]
    problems = []
    schema = os.path.join(prefix, SCHEMA)
    try:
        with open(schema, encoding="utf-8") as f:
            json.load(f)
    except (OSError, ValueError) as e:
        print("check_docs: the schema %s: %s" % (schema, e), file=sys.stderr)
        return 1

    pages = examples = links = 0
    docs = os.path.join(prefix, "share", "doc")
    for folder, _, files in sorted(os.walk(docs)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            if name.endswith(".md"):
                pages += 1
                links += check_page(path, problems)
            elif name.endswith(".json") and os.path.basename(folder) == "examples":
                examples += 1
                with open(path, encoding="utf-8") as f:
                    named = json.load(f).get("$schema")
                if not named:
                    problems.append("%s names no $schema" % path)
                    continue
                resolved = os.path.join(folder, named)
                if not os.path.isfile(resolved) or not os.path.samefile(resolved, schema):
                    problems.append("%s: its $schema %s does not lead to %s" % (path, named, schema))
    if pages == 0 or examples == 0:
        problems.append("%s holds %d pages and %d example documents; expected some of each" % (docs, pages, examples))

    for p in problems:
        print("check_docs: " + p, file=sys.stderr)
    if problems:
        return 1
    print("check_docs: %d pages with %d links to installed files, %d examples whose $schema leads to %s"
          % (pages, links, examples, schema))
    return 0


if __name__ == "__main__":
    sys.exit(main())
