#!/usr/bin/env python3
"""scripts/check_includes on small trees of its own (run by ctest): an include that points up the
README's layout, or into another folder's inside, is reported however it is written, and
includes that point down, stay in their folder or lead to nothing under src/ pass."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
CHECK = ROOT / "scripts" / "check_includes"

# Three ranks, the middle one with an inside of its own, as the real layout has.
README = """# A tree

## Layout

- `src/app/` the top
- `src/engine/` the middle; below it its inside:
  - `core/` what only the middle includes
- `src/base/` the bottom

## Next
"""

FILES = {
    "app/App.cpp": "",
    "engine/Engine.h": "",
    "engine/core/Core.h": "",
    "base/Base.h": "",
    "base/deeper/Deep.h": "",
}


class CheckIncludesTest(unittest.TestCase):
    def check(self, including, line):
        """check_includes on the tree with `line` added to the file `including`: (exit code, output)."""
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "README.md").write_text(README, encoding="utf-8")
            for name, text in FILES.items():
                path = root / "src" / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text + (line + "\n" if name == including else ""), encoding="utf-8")
            result = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
            return result.returncode, result.stdout

    def test_upward_includes_fail_however_written(self):
        cases = [
            ("from the root", "base/Base.h", '#include "engine/Engine.h"'),
            ("relative", "base/Base.h", '#include "../engine/Engine.h"'),
            ("relative from a folder below", "base/deeper/Deep.h", '#include "../../app/App.cpp"'),
            ("angle brackets", "base/Base.h", "#include <engine/Engine.h>"),
            ("angle brackets, spaced", "base/Base.h", "  #  include   <app/App.cpp>"),
            ("relative, with a detour", "base/Base.h", '#include "../base/../engine/Engine.h"'),
            ("into another folder's inside, relative", "app/App.cpp", '#include "../engine/core/Core.h"'),
            ("into another folder's inside, angled", "app/App.cpp", "#include <engine/core/Core.h>"),
        ]
        for name, including, line in cases:
            with self.subTest(name):
                code, output = self.check(including, line)
                self.assertEqual(code, 1, output)
                self.assertIn("src/%s:1:" % including, output)

    def test_the_report_names_the_file_a_relative_include_reaches(self):
        code, output = self.check("base/Base.h", '#include "../engine/Engine.h"')
        self.assertEqual(code, 1)
        self.assertIn('"../engine/Engine.h" (src/engine/Engine.h): engine/ is above base/', output)

    def test_includes_that_keep_the_order_pass(self):
        cases = [
            ("nothing added", "app/App.cpp", ""),
            ("downward, from the root", "app/App.cpp", '#include "engine/Engine.h"'),
            ("downward, relative", "app/App.cpp", '#include "../base/deeper/Deep.h"'),
            ("downward, angled", "engine/Engine.h", "#include <base/Base.h>"),
            ("own folder, a folder inside it", "base/Base.h", '#include "deeper/Deep.h"'),
            ("own folder, relative", "base/deeper/Deep.h", '#include "../Base.h"'),
            ("own inside", "engine/Engine.h", '#include "core/Core.h"'),
            ("a standard header", "base/Base.h", "#include <vector>"),
            ("a library's header", "base/Base.h", "#include <juce_core/juce_core.h>"),
            ("a generated header", "base/Base.h", '#include "Options.h"'),
            ("an angled name that is only a relative one", "base/Base.h", "#include <../engine/Engine.h>"),
        ]
        for name, including, line in cases:
            with self.subTest(name):
                code, output = self.check(including, line)
                self.assertEqual(code, 0, output)

    def test_the_real_tree_passes(self):
        result = subprocess.run([sys.executable, str(CHECK), str(ROOT)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
