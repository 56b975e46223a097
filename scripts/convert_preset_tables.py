#!/usr/bin/env python3
"""Turns Markdown preset tables into constant C++ preset rows.

    scripts/convert_preset_tables.py --source FILE.md [--source MORE.md] MAPPING.json [...]
    scripts/convert_preset_tables.py --check --source FILE.md MAPPING.json

Each mapping file (see scripts/preset_tables/) names one generated header and the Markdown
tables that feed it, in document order. A data table has the header "Preset" followed by
value keys ("Mix" or one letter "A" to "P"); every later row is one preset. A cell holding
"-" (or an en or em dash) leaves that key unset. Values are copied as written, with an "f"
suffix, so every fraction is the float nearest the written decimal.

The converter fails (exit status 1) when a caption matches no table or more than one, a
table inside a mapped run is neither mapped nor skipped, a caption does not start with the
expected text, a table holds other than the expected number of rows, a header or cell is
malformed, or an override matches no cell. With --check it writes nothing and fails when a
checked-in header differs from what it would write.

Python 3 standard library only.
"""

import argparse
import json
import os
import re
import sys

VALUE_KEYS = ["Mix"] + [chr(c) for c in range(ord("A"), ord("P") + 1)]
UNSET_CELLS = {"-", "\u2013", "\u2014"}
NUMBER = re.compile(r"^[+-]?(\d+)(\.\d+)?$")
SEPARATOR_CELL = re.compile(r"^:?-+:?$")
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
DEFAULT_ROW_COUNT = 10


class ConversionError(Exception):
    pass


def split_cells(line):
    text = line.strip()
    if text.startswith("|"):
        text = text[1:]
    if text.endswith("|") and not text.endswith("\\|"):
        text = text[:-1]
    cells, current, escaped = [], "", False
    for ch in text:
        if escaped:
            current += ch
            escaped = False
        elif ch == "\\":
            escaped = True
        elif ch == "|":
            cells.append(current.strip())
            current = ""
        else:
            current += ch
    cells.append(current.strip())
    return cells


def is_separator(line):
    if "-" not in line:
        return False
    cells = split_cells(line)
    return len(cells) > 0 and all(SEPARATOR_CELL.match(c) for c in cells)


class Table:
    def __init__(self, path, line_number, caption, header, rows):
        self.path = path
        self.line_number = line_number  # 1-based line of the header
        self.caption = caption
        self.header = header
        self.rows = rows  # list of (line number, cells)

    def where(self):
        return "%s:%d" % (self.path, self.line_number)


def read_tables(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()

    tables = []
    caption = ""
    i = 0
    while i < len(lines):
        line = lines[i]
        if "|" in line and i + 1 < len(lines) and is_separator(lines[i + 1]):
            header = split_cells(line)
            rows = []
            j = i + 2
            while j < len(lines) and lines[j].strip() and "|" in lines[j]:
                rows.append((j + 1, split_cells(lines[j])))
                j += 1
            tables.append(Table(path, i + 1, caption, header, rows))
            caption = ""
            i = j
            continue
        if line.strip():
            caption = line.strip()
        i += 1
    return tables


def float_literal(text, where):
    text = text.strip()
    if text.startswith("+"):
        text = text[1:]
    if not NUMBER.match(text):
        raise ConversionError("%s: '%s' is neither a number nor '-'" % (where, text))
    return (text if "." in text else text + ".0") + "f"


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def caption_matches(table, prefix):
    return table.caption.startswith(prefix)


def parse_preset_table(table, entry):
    header = table.header
    if not header or header[0] != "Preset":
        raise ConversionError("%s: a preset table starts with the column 'Preset', found %r"
                              % (table.where(), header[:1]))
    keys = header[1:]
    for key in keys:
        if key not in VALUE_KEYS:
            raise ConversionError("%s: column '%s' is not 'Mix' or a letter A to P" % (table.where(), key))
    if len(set(keys)) != len(keys):
        raise ConversionError("%s: a key column appears twice" % table.where())

    expected = entry.get("count", DEFAULT_ROW_COUNT)
    if len(table.rows) != expected:
        raise ConversionError("%s: %d rows where %d are expected (caption '%s')"
                              % (table.where(), len(table.rows), expected, table.caption))

    presets = []
    for line_number, cells in table.rows:
        where = "%s:%d" % (table.path, line_number)
        if len(cells) != len(header):
            raise ConversionError("%s: %d cells where the header has %d" % (where, len(cells), len(header)))
        name = cells[0]
        if not name:
            raise ConversionError("%s: empty preset name" % where)
        values = []
        for key, cell in zip(keys, cells[1:]):
            if cell in UNSET_CELLS:
                continue
            values.append([key, cell, where])
        presets.append({"name": name, "values": values, "where": where})
    return presets


def find_run(tables_by_file, group, mapping_path):
    """Finds the mapped tables: the first caption must match exactly one table; from there
    every table in document order is the next mapped one or a skipped one."""
    entries = group["tables"]
    skips = group.get("skip", [])
    first = entries[0]["caption"]

    starts = [(tables, index) for _, tables in tables_by_file
              for index, table in enumerate(tables) if caption_matches(table, first)]
    if not starts:
        raise ConversionError("%s: no table has a caption starting with '%s'" % (mapping_path, first))
    if len(starts) > 1:
        places = ", ".join(tables[index].where() for tables, index in starts)
        raise ConversionError("%s: the caption '%s' matches several tables (%s); give more of it"
                              % (mapping_path, first, places))

    tables, index = starts[0]
    run, used_skips = [], set()
    next_entry = 0
    while next_entry < len(entries):
        if index >= len(tables):
            raise ConversionError("%s: the document ends before the table '%s'"
                                  % (mapping_path, entries[next_entry]["caption"]))
        table = tables[index]
        entry = entries[next_entry]
        if caption_matches(table, entry["caption"]):
            run.append((entry, table))
            next_entry += 1
        else:
            skip = next((s for s in skips if caption_matches(table, s)), None)
            if skip is None:
                raise ConversionError("%s: unmapped table at %s (caption '%s'); expected '%s'"
                                      % (mapping_path, table.where(), table.caption, entry["caption"]))
            used_skips.add(skip)
        index += 1

    unused = [s for s in skips if s not in used_skips]
    if unused:
        raise ConversionError("%s: skip entries that match no table in the run: %s" % (mapping_path, unused))
    return run


def apply_overrides(arrays, overrides, mapping_path):
    for override in overrides:
        rows_name, model = override["rows"], override["model"]
        preset_name, key, value = override["preset"], override["key"], str(override["value"])
        matches = [(preset, pair) for (row_model, preset) in arrays.get(rows_name, [])
                   if row_model == model and preset["name"] == preset_name
                   for pair in preset["values"] if pair[0] == key]
        if len(matches) != 1:
            raise ConversionError("%s: override %s/%s/'%s'/%s matches %d cells"
                                  % (mapping_path, rows_name, model, preset_name, key, len(matches)))
        pair = matches[0][1]
        if "was" in override and pair[1] != str(override["was"]):
            raise ConversionError("%s: override %s/%s/'%s'/%s expects '%s' but the table holds '%s'"
                                  % (mapping_path, rows_name, model, preset_name, key, override["was"], pair[1]))
        float_literal(value, mapping_path)
        pair[1] = value


def render(group, arrays, mapping_name):
    out = []
    out.append("// Generated by scripts/convert_preset_tables.py from %s." % mapping_name)
    out.append("// Do not edit by hand: change the mapping or its overrides and run the converter again.")
    out.append("#pragma once")
    out.append("")
    out.append('#include "effects/presets/EffectPresetStorage.h"')
    out.append("")
    out.append("namespace zarvo::presetrows")
    out.append("{")
    out.append("")
    out.append("// clang-format off")
    for rows_name, rows in arrays.items():
        out.append("inline constexpr EffectPresetRow %s[] = {" % rows_name)
        for model, preset in rows:
            pairs = ", ".join("{ %s, %s }" % (cpp_string(key), float_literal(text, where))
                              for key, text, where in preset["values"])
            out.append("    { %s, %d, { %s } }," % (cpp_string(preset["name"]), model, pairs) if pairs
                       else "    { %s, %d, {} }," % (cpp_string(preset["name"]), model))
        out.append("};")
        out.append("")
    out.append("// clang-format on")
    out.append("")
    out.append("} // namespace zarvo::presetrows")
    return "\n".join(out) + "\n"


def convert(mapping_path, tables_by_file, root):
    with open(mapping_path, encoding="utf-8") as f:
        group = json.load(f)

    if not group.get("tables"):
        raise ConversionError("%s: no tables mapped" % mapping_path)
    for entry in group["tables"]:
        if not entry.get("caption"):
            raise ConversionError("%s: every table entry needs a 'caption'" % mapping_path)
        if not IDENTIFIER.match(entry.get("rows", "")):
            raise ConversionError("%s: entry '%s' needs a C++ name in 'rows'" % (mapping_path, entry["caption"]))
        models = entry.get("model")
        models = models if isinstance(models, list) else [models]
        if not models or not all(isinstance(m, int) and not isinstance(m, bool) for m in models):
            raise ConversionError("%s: entry '%s' needs a whole 'model' (or a list of them)"
                                  % (mapping_path, entry["caption"]))

    arrays = {}
    for entry, table in find_run(tables_by_file, group, mapping_path):
        presets = parse_preset_table(table, entry)
        models = entry["model"] if isinstance(entry["model"], list) else [entry["model"]]
        for model in models:
            rows = arrays.setdefault(entry["rows"], [])
            rows.extend((model, {"name": p["name"], "where": p["where"],
                                 "values": [list(v) for v in p["values"]]}) for p in presets)

    apply_overrides(arrays, group.get("overrides", []), mapping_path)

    output = os.path.join(root, group["output"])
    mapping_name = os.path.relpath(os.path.abspath(mapping_path), root)
    return output, render(group, arrays, mapping_name), sum(len(r) for r in arrays.values())


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Convert Markdown preset tables to C++ rows.")
    parser.add_argument("--source", action="append", required=True, help="Markdown file to read (repeatable)")
    parser.add_argument("--check", action="store_true", help="compare with the checked-in headers, write nothing")
    parser.add_argument("mappings", nargs="+", help="mapping files (JSON)")
    args = parser.parse_args(argv)

    try:
        tables_by_file = [(path, read_tables(path)) for path in args.source]
        stale = []
        for mapping_path in args.mappings:
            output, text, count = convert(mapping_path, tables_by_file, root)
            if args.check:
                try:
                    with open(output, encoding="utf-8") as f:
                        current = f.read()
                except FileNotFoundError:
                    current = None
                if current != text:
                    stale.append(output)
                else:
                    print("%s: up to date (%d rows)" % (os.path.relpath(output, root), count))
            else:
                os.makedirs(os.path.dirname(output), exist_ok=True)
                with open(output, "w", encoding="utf-8") as f:
                    f.write(text)
                print("%s: %d rows" % (os.path.relpath(output, root), count))
        if stale:
            raise ConversionError("out of date: " + ", ".join(os.path.relpath(s, root) for s in stale))
    except (ConversionError, OSError, ValueError, KeyError) as error:
        print("convert_preset_tables: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
