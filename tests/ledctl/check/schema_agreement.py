#!/usr/bin/python3
"""The schema of the display document, `ledctl check` and the plugin agree.

On a table of documents, good ones and one of each kind of mistake:
  - the plugin's verdict (accepted, or refused by SetRemoteConfig, which also
    refuses a document whose lines can never be laid out) is read from
    `ledctl check --json`, which reports it apart from its own diagnostics;
  - check finds an error exactly when the plugin refuses the document;
  - where the schema can express the rule, the schema accepts a document
    exactly when check finds nothing to report.
And every example validates against the schema and checks clean.

Run with Debian's python3 and python3-jsonschema:
  LEDCTL=build/tools/ledctl/ledctl /usr/bin/python3 tests/ledctl/check/schema_agreement.py
"""
import copy
import glob
import json
import os
import subprocess
import tempfile
import unittest

import jsonschema

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SCHEMA = os.path.join(ROOT, "docs", "display-document.schema.json")
EXAMPLES = sorted(glob.glob(os.path.join(ROOT, "examples", "*.json")))
LEDCTL = os.environ.get("LEDCTL", os.path.join(ROOT, "build", "tools", "ledctl", "ledctl"))

BASE = {
    "params": {
        "width": 128, "height": 32, "treatyTypeId": "trt8",
        "fontConfig": {"color": {"red": 255, "green": 0, "blue": 0}},
        "showConfig": {"showMode": 1, "horAlign": 0},
        "contents": [
            {"triggerShow": {
                "tagTexts": [{"column": 1, "tagText": "AB"}],
                "fontConfig": {"color": {"red": 0, "green": 255, "blue": 0}, "size": 16},
                "showConfig": {"showMode": 1, "horAlign": 0},
                "textArea": {"x": 0, "y": 0, "regionWidth": 64, "regionHeight": 16}}},
            {"triggerShow": {
                "tagTexts": [{"column": 1, "tagText": "CD"}],
                "fontConfig": {"size": 16},
                "textArea": {"x": 64, "y": 16, "regionWidth": 64, "regionHeight": 16}}},
        ],
    }
}


def params(d):
    return d["params"]


def line(d, i):
    return d["params"]["contents"][i]["triggerShow"]


def changed(change):
    d = copy.deepcopy(BASE)
    change(d)
    return json.dumps(d, ensure_ascii=False, indent=2).encode("utf-8")


def text_of_base(old, new):
    return json.dumps(BASE, ensure_ascii=False, indent=2).encode("utf-8").replace(old, new, 1)


def setitem(holder, key, value):
    holder[key] = value


def delitem(holder, key):
    del holder[key]


ACCEPTED, REFUSED = "accepted", "refused"
CLEAN, WARNING, ERROR = "clean", "warning", "error"
VALID, INVALID, BEYOND = True, False, None  # BEYOND: a rule the schema cannot express

# name, document bytes, the plugin's verdict, check's finding, the schema's verdict
CASES = [
    ("good", changed(lambda d: None), ACCEPTED, CLEAN, VALID),
    ("good-v5", changed(lambda d: setitem(params(d), "treatyTypeId", "T1")), ACCEPTED, CLEAN, VALID),
    ("custom-texts", changed(lambda d: [delitem(line(d, 1), "tagTexts"),
                                        setitem(line(d, 1), "customTexts", [{"column": 1, "customText": ""}])]),
     ACCEPTED, CLEAN, VALID),
    ("nulls-read-as-missing", changed(lambda d: [setitem(line(d, 1), "showConfig", None),
                                                 setitem(line(d, 1)["textArea"], "y", None),
                                                 setitem(line(d, 0)["textArea"], "x", None)]),
     ACCEPTED, CLEAN, VALID),
    ("whole-number-as-fraction", text_of_base(b'"size": 16', b'"size": 16.0'), ACCEPTED, CLEAN, VALID),
    # refused when read
    ("width-as-text", changed(lambda d: setitem(params(d), "width", "128")), REFUSED, ERROR, INVALID),
    ("width-fraction", changed(lambda d: setitem(params(d), "width", 128.5)), REFUSED, ERROR, INVALID),
    ("width-beyond-32-bits", changed(lambda d: setitem(params(d), "width", 3000000000)), REFUSED, ERROR, INVALID),
    ("height-missing", changed(lambda d: delitem(params(d), "height")), REFUSED, ERROR, INVALID),
    ("treaty-type-number", changed(lambda d: setitem(params(d), "treatyTypeId", 8)), REFUSED, ERROR, INVALID),
    ("params-missing", json.dumps({"parameters": BASE["params"]}).encode(), REFUSED, ERROR, INVALID),
    ("root-array", b"[]", REFUSED, ERROR, INVALID),
    ("contents-object", changed(lambda d: setitem(params(d), "contents", {})), REFUSED, ERROR, INVALID),
    ("line-not-object", changed(lambda d: params(d)["contents"].append(7)), REFUSED, ERROR, INVALID),
    ("tag-text-misspelt", changed(lambda d: setitem(line(d, 0), "tagTexts", [{"column": 1, "tagTxt": "AB"}])),
     REFUSED, ERROR, INVALID),
    ("tag-text-number", changed(lambda d: setitem(line(d, 0)["tagTexts"][0], "tagText", 128)), REFUSED, ERROR, INVALID),
    ("column-zero", changed(lambda d: setitem(line(d, 0)["tagTexts"][0], "column", 0)), REFUSED, ERROR, INVALID),
    ("column-462", changed(lambda d: setitem(line(d, 0)["tagTexts"][0], "column", 462)), REFUSED, ERROR, INVALID),
    ("field-not-object", changed(lambda d: setitem(line(d, 0), "tagTexts", ["AB"])), REFUSED, ERROR, INVALID),
    ("colour-number-as-text", changed(lambda d: setitem(line(d, 0)["fontConfig"]["color"], "green", "255")),
     REFUSED, ERROR, INVALID),
    ("size-as-text", changed(lambda d: setitem(line(d, 0)["fontConfig"], "size", "16")), REFUSED, ERROR, INVALID),
    ("area-not-object", changed(lambda d: setitem(line(d, 1), "textArea", [64, 16, 64, 16])), REFUSED, ERROR, INVALID),
    ("byte-order-mark", b"\xef\xbb\xbf" + changed(lambda d: None), REFUSED, ERROR, BEYOND),
    ("euro-sign", changed(lambda d: setitem(line(d, 0)["tagTexts"][0], "tagText", "5 \u20ac")), REFUSED, ERROR, BEYOND),
    ("ill-formed-utf8", text_of_base(b'"AB"', b'"A\xc3B"'), REFUSED, ERROR, BEYOND),
    ("lone-c1-byte", text_of_base(b'"AB"', b'"A\x85B"'), REFUSED, ERROR, BEYOND),
    ("lone-byte-0x80", text_of_base(b'"AB"', b'"A\x80B"'), REFUSED, ERROR, BEYOND),
    ("lone-byte-0x9f", text_of_base(b'"AB"', b'"A\x9fB"'), REFUSED, ERROR, BEYOND),
    ("not-json", text_of_base(b'"height": 32,', b'"height": 32'), REFUSED, ERROR, BEYOND),
    ("empty", b"", REFUSED, ERROR, BEYOND),
    # refused, as the lines could never be laid out
    ("size-missing", changed(lambda d: delitem(line(d, 0)["fontConfig"], "size")), REFUSED, ERROR, INVALID),
    ("size-misspelt", changed(lambda d: [delitem(line(d, 0)["fontConfig"], "size"),
                                         setitem(line(d, 0)["fontConfig"], "szie", 16)]), REFUSED, ERROR, INVALID),
    ("size-1", changed(lambda d: setitem(line(d, 0)["fontConfig"], "size", 1)), REFUSED, ERROR, INVALID),
    ("area-narrower-than-font", changed(lambda d: setitem(line(d, 0)["textArea"], "regionWidth", 13)),
     REFUSED, ERROR, BEYOND),
    ("area-height-missing", changed(lambda d: delitem(line(d, 0)["textArea"], "regionHeight")), REFUSED, ERROR, INVALID),
    ("start-right-of-screen", changed(lambda d: setitem(line(d, 1)["textArea"], "x", 128)), REFUSED, ERROR, BEYOND),
    ("start-left-of-screen", changed(lambda d: setitem(line(d, 0)["textArea"], "x", -8)), REFUSED, ERROR, INVALID),
    ("start-above-screen", changed(lambda d: setitem(line(d, 0)["textArea"], "y", -1)), REFUSED, ERROR, INVALID),
    ("screen-zero-wide", changed(lambda d: setitem(params(d), "width", 0)), REFUSED, ERROR, INVALID),
    ("line-without-text", changed(lambda d: delitem(line(d, 1), "tagTexts")), REFUSED, ERROR, INVALID),
    # accepted, probably not as meant
    ("unknown-key", changed(lambda d: [delitem(line(d, 0)["showConfig"], "horAlign"),
                                       setitem(line(d, 0)["showConfig"], "horalign", 1)]), ACCEPTED, WARNING, INVALID),
    ("default-font-size", changed(lambda d: setitem(params(d)["fontConfig"], "size", 16)), ACCEPTED, WARNING, INVALID),
    ("line-colour-none", changed(lambda d: setitem(line(d, 0)["fontConfig"], "color", {"red": 254})),
     ACCEPTED, WARNING, INVALID),
    ("default-colour-none", changed(lambda d: setitem(params(d)["fontConfig"], "color", {"red": 255, "green": 255,
                                                                                         "blue": 255})),
     ACCEPTED, WARNING, INVALID),
    ("no-colour-anywhere", changed(lambda d: delitem(params(d), "fontConfig")), ACCEPTED, WARNING, INVALID),
    ("show-mode-without-code", changed(lambda d: setitem(line(d, 0)["showConfig"], "showMode", 7)),
     ACCEPTED, WARNING, INVALID),
    ("show-mode-cut-to-8-bits", changed(lambda d: setitem(line(d, 0)["showConfig"], "showMode", 257)),
     ACCEPTED, WARNING, INVALID),
    ("no-show-mode-anywhere", changed(lambda d: delitem(params(d), "showConfig")), ACCEPTED, WARNING, INVALID),
    ("alignment-unknown", changed(lambda d: setitem(line(d, 0)["showConfig"], "horAlign", 3)),
     ACCEPTED, WARNING, INVALID),
    ("alignment-of-moving-text", changed(lambda d: setitem(line(d, 0), "showConfig", {"showMode": 16, "horAlign": 1})),
     ACCEPTED, WARNING, INVALID),
    ("default-alignment", changed(lambda d: setitem(params(d)["showConfig"], "horAlign", 1)),
     ACCEPTED, WARNING, INVALID),
    ("font-size-cut-to-8-bits", changed(lambda d: [setitem(line(d, 0)["fontConfig"], "size", 300),
                                                   setitem(line(d, 0), "textArea", {"regionWidth": 300,
                                                                                    "regionHeight": 300})]),
     ACCEPTED, WARNING, INVALID),
    ("width-cut-to-16-bits", changed(lambda d: setitem(params(d), "width", 70000)), ACCEPTED, WARNING, INVALID),
    ("treaty-type-letter-case", changed(lambda d: setitem(params(d), "treatyTypeId", "TRT8")),
     ACCEPTED, WARNING, INVALID),
    ("treaty-type-unknown", changed(lambda d: setitem(params(d), "treatyTypeId", "V6")), ACCEPTED, WARNING, INVALID),
    ("no-text-at-all", changed(lambda d: setitem(params(d), "contents", [])), ACCEPTED, WARNING, INVALID),
    ("start-snapped-to-0", changed(lambda d: setitem(line(d, 0)["textArea"], "x", -3)), ACCEPTED, WARNING, INVALID),
    ("text-does-not-fit", changed(lambda d: setitem(line(d, 0)["tagTexts"][0], "tagText", "ABCDEFGHIJK")),
     ACCEPTED, WARNING, BEYOND),
    ("centred-out-of-area", changed(lambda d: setitem(line(d, 1), "showConfig", {"horAlign": 1})),
     ACCEPTED, WARNING, BEYOND),
    ("column-taken", changed(lambda d: line(d, 0)["tagTexts"].append({"column": 1, "tagText": "Z"})),
     ACCEPTED, WARNING, BEYOND),
    ("escaped-character", text_of_base(b'"AB"', b'"\\u4e2d"'), ACCEPTED, CLEAN, VALID),
    ("escaped-character-without-code", text_of_base(b'"AB"', b'"\\u20ac"'), REFUSED, ERROR, BEYOND),
    ("key-given-twice", text_of_base(b'"width": 128,', b'"width": 128, "width": 128,'), ACCEPTED, WARNING, BEYOND),
    ("areas-overlap", changed(lambda d: [setitem(line(d, 1)["textArea"], "x", 32), setitem(line(d, 1)["textArea"], "y", 8)]),
     ACCEPTED, WARNING, BEYOND),
    ("comment", text_of_base(b'"width": 128,', b'"width": 128, // the screen\n'), ACCEPTED, WARNING, BEYOND),
    ("trailing-comma", text_of_base(b'"blue": 0\n', b'"blue": 0,\n'), ACCEPTED, WARNING, BEYOND),
    ("latin-letter-full-width", changed(lambda d: setitem(line(d, 0)["tagTexts"][0], "tagText", "Caf\u00e9")),
     ACCEPTED, WARNING, BEYOND),
]


def schema_validator():
    with open(SCHEMA, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


def check_all(paths):
    """ledctl check --json on every document at once: document name -> its object."""
    run = subprocess.run([LEDCTL, "check", "--json"] + paths, capture_output=True, check=False)
    if run.returncode not in (0, 5):
        raise AssertionError("ledctl check exited %d: %s" % (run.returncode, run.stderr.decode()))
    results = {}
    for text in run.stdout.decode("utf-8").splitlines():
        obj = json.loads(text)
        results[obj["document"]] = obj
    return results


def plugin_verdict(obj):
    p = obj["plugin"]
    return ACCEPTED if p["accepted"] else REFUSED


def finding(obj):
    if obj["errors"] > 0:
        return ERROR
    return WARNING if obj["warnings"] > 0 else CLEAN


class Agreement(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.validator = schema_validator()
        cls.folder = tempfile.TemporaryDirectory()
        cls.paths = {}
        for name, doc, *_ in CASES:
            path = os.path.join(cls.folder.name, name + ".json")
            with open(path, "wb") as f:
                f.write(doc)
            cls.paths[name] = path
        cls.checked = check_all(list(cls.paths.values()))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_table(self):
        for name, doc, plugin, check, schema in CASES:
            with self.subTest(name):
                obj = self.checked[self.paths[name]]
                messages = [d["message"] for d in obj["diagnostics"]]
                self.assertEqual(plugin_verdict(obj), plugin, messages)
                self.assertEqual(finding(obj), check, messages)
                # The check's errors are exactly the plugin's refusals.
                self.assertEqual(finding(obj) == ERROR, plugin_verdict(obj) == REFUSED, messages)
                if schema is BEYOND:
                    continue
                errors = [e.message for e in self.validator.iter_errors(json.loads(doc))]
                self.assertEqual(not errors, schema, errors)
                # Where the schema can say it, it says what check says.
                self.assertEqual(not errors, finding(obj) == CLEAN, (errors, messages))

    def test_examples(self):
        checked = check_all(EXAMPLES)
        for path in EXAMPLES:
            with self.subTest(os.path.basename(path)):
                with open(path, encoding="utf-8") as f:
                    errors = [e.message for e in self.validator.iter_errors(json.load(f))]
                self.assertEqual(errors, [])
                obj = checked[path]
                self.assertEqual((plugin_verdict(obj), finding(obj)), (ACCEPTED, CLEAN), obj["diagnostics"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
