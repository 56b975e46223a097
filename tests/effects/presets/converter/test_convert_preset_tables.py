#!/usr/bin/env python3
"""Golden and failure tests of scripts/convert_preset_tables.py (run by ctest)."""

import contextlib
import copy
import importlib.util
import io
import json
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
FIXTURE_MD = os.path.join(HERE, "fixture.md")
FIXTURE_JSON = os.path.join(HERE, "fixture.json")

module_spec = importlib.util.spec_from_file_location("convert_preset_tables",
                                                     os.path.join(ROOT, "scripts", "convert_preset_tables.py"))
converter = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(converter)


def run(argv):
    err = io.StringIO()
    with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
        status = converter.main(argv)
    return status, err.getvalue()


class ConverterTest(unittest.TestCase):
    def setUp(self):
        with open(FIXTURE_JSON, encoding="utf-8") as f:
            self.mapping = json.load(f)
        with open(FIXTURE_MD, encoding="utf-8") as f:
            self.markdown = f.read()
        self.temp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.temp.cleanup()

    def convert(self, mapping, markdown):
        mapping = copy.deepcopy(mapping)
        mapping["output"] = os.path.relpath(os.path.join(self.temp.name, "out.h"), ROOT)
        md_path = os.path.join(self.temp.name, "source.md")
        json_path = os.path.join(self.temp.name, "mapping.json")
        with open(md_path, "w", encoding="utf-8") as f:
            f.write(markdown)
        with open(json_path, "w", encoding="utf-8") as f:
            json.dump(mapping, f)
        return run(["--source", md_path, json_path])

    def test_fixture_reproduces_the_checked_in_rows(self):
        status, err = run(["--check", "--source", FIXTURE_MD, FIXTURE_JSON])
        self.assertEqual(status, 0, err)

    def test_faults_in_source_or_mapping_fail(self):
        def with_tables(change):
            m = copy.deepcopy(self.mapping)
            change(m)
            return m

        cases = [
            ("row count", with_tables(lambda m: m["tables"][0].pop("count")), self.markdown, "rows where 10"),
            ("unmapped table", with_tables(lambda m: m.pop("skip")), self.markdown, "unmapped table"),
            ("unused skip", with_tables(lambda m: m["skip"].append("Nothing like this")), self.markdown,
             "match no table"),
            ("no such caption", with_tables(lambda m: m["tables"][0].update(caption="Gadget")), self.markdown,
             "no table has a caption"),
            ("wrong model named", with_tables(lambda m: m["tables"][1].update(caption='Widget, model 2, "Shared"')),
             self.markdown, "unmapped table"),
            ("ambiguous caption", with_tables(lambda m: m["tables"][0].update(caption="Widget")), self.markdown,
             "several tables"),
            ("override without cell", with_tables(lambda m: m["overrides"][0].update(key="B")), self.markdown,
             "matches 0 cells"),
            ("override of a changed value", with_tables(lambda m: m["overrides"][0].update(was="74")),
             self.markdown, "expects '74'"),
            ("bad cell", self.mapping, self.markdown.replace("| 37.5 |", "| 37,5 |"), "neither a number"),
            ("bad key column", self.mapping, self.markdown.replace("| Preset | Mix | A | B |",
                                                                   "| Preset | Mix | A | Q |"), "not 'Mix'"),
            ("short row", self.mapping, self.markdown.replace("| Soft | 42 | 16.6667 | - |", "| Soft | 42 | 16.6667 |"),
             "cells where the header"),
        ]
        for name, mapping, markdown, message in cases:
            with self.subTest(name):
                status, err = self.convert(mapping, markdown)
                self.assertEqual(status, 1, name)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()
