#!/usr/bin/env python3
"""scripts/check_includes on small trees of its own (run by ctest): an include that points up the
README's layout, or into another folder's inside, is reported however it is written (joined
lines, comments, links, a byte-order mark) and in whichever file the compiler reads (inside src/
or out), as is an include whose file the check cannot tell; includes that point down, stay in
their folder, lead to nothing under src/ or are no includes to the compiler (in a comment, in a
raw string) pass."""

import os
import pathlib
import shutil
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
    def check(self, including, line, links=(), more=None, compile_it=False):
        """check_includes on the tree with `line` added to the file `including`, the files `more`
        ({path from the root: text}) written and the symbolic links (path under src/, target)
        made: (exit code, output), and with `compile_it` also every file under src/ that
        g++ reads for `including` (links followed)."""
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "README.md").write_text(README, encoding="utf-8")
            files = {"src/" + name: text for name, text in FILES.items()}
            files["src/" + including] = files.get("src/" + including, "") + line + "\n"
            files.update(more or {})
            for name, text in files.items():
                path = root / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text, encoding="utf-8")
            for link, target in links:
                (root / "src" / link).symlink_to(target)
            result = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
            if not compile_it:
                return result.returncode, result.stdout
            return result.returncode, result.stdout, self.compiler_reads(root, "src/" + including)

    def compiler_reads(self, root, including):
        """The files under src/ that g++ reads for the file, by their place under src/."""
        dependencies = subprocess.run(["g++", "-x", "c++", "-M", "-Isrc", including], cwd=root,
                                      capture_output=True, text=True, check=True).stdout
        src = os.path.realpath(root / "src")
        reached = set()
        for name in dependencies.replace("\\\n", " ").split(":", 1)[1].split():
            real = os.path.realpath(root / name)
            if real.startswith(src + os.sep):
                reached.add(os.path.relpath(real, src))
        return reached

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

    def test_includes_fail_as_the_compiler_reads_them(self):
        """Each form reaches engine/ from base/, and passed where the check read lines as they
        stand and joined paths lexically. The line named is the one the # stands on."""
        link_to_engine = [("base/Link.h", "../engine/Engine.h")]
        link_to_engines_inside = [("base/into", "../engine/core")]
        cases = [
            ("a line continuation", '#include \\\n"../engine/Engine.h"', 1, ()),
            ("a line continuation inside the word", '#inc\\\nlude "../engine/Engine.h"', 1, ()),
            ("a comment before the #", '/* the engine */ #include "../engine/Engine.h"', 1, ()),
            ("a comment over lines before the #", '/* the\n   engine */ #include "../engine/Engine.h"', 2, ()),
            ("a comment inside", '#include /* the engine */ "../engine/Engine.h"', 1, ()),
            ("a macro", '#define UP "../engine/Engine.h"\n#include UP', 2, ()),
            ("%:include", '%:include "../engine/Engine.h"', 1, ()),
            ("#include_next", '#include_next "../engine/Engine.h"', 1, ()),
            ("a symbolic link to the header", '#include "Link.h"', 1, link_to_engine),
            ('".." after a linked folder', '#include "into/../Engine.h"', 1, link_to_engines_inside),
            ("after a string with a comment's start, a digit separator, a raw string",
             'const char* a = "/*"; int b = 1\'000; const char* c = R"x(")x";\n#include "../engine/Engine.h"', 2, ()),
            # Conditionals are not evaluated: held to the order though skipped, in case it is not.
            ("under #if 0", '#if 0\n#include "../engine/Engine.h"\n#endif', 2, ()),
        ]
        for name, line, number, links in cases:
            with self.subTest(name):
                code, output = self.check("base/Base.h", line, links)
                self.assertEqual(code, 1, output)
                self.assertIn("src/base/Base.h:%d:" % number, output)

    @unittest.skipIf(shutil.which("g++") is None, "needs g++")
    def test_forms_the_compiler_follows(self):
        """Each form brings engine/ into base/ when g++ reads base/Base.h, and is reported."""
        cases = [
            ("a byte-order mark before the #", '\ufeff#include "../engine/Engine.h"', {}, ()),
            ("in a .inl file the header includes", '#include "Base.inl"',
             {"src/base/Base.inl": '#include "../engine/Engine.h"\n'}, ()),
            ("in a file without a suffix the header includes", '#include "Parts"',
             {"src/base/Parts": '#include <engine/Engine.h>\n'}, ()),
            # The compiler looks beside the link, not beside the file it points to, where the
            # same name reaches nothing.
            ("in a header outside src/ reached through a link", '#include "Outside.h"',
             {"outside/Outside.h": '#include "../engine/Engine.h"\n'}, [("base/Outside.h", "../../outside/Outside.h")]),
            ("in a header outside src/ reached through a linked folder", '#include "shared/Outside.h"',
             {"outside/Outside.h": '#include "engine/Engine.h"\n'}, [("base/shared", "../../outside")]),
        ]
        for name, line, more, links in cases:
            with self.subTest(name):
                code, output, reached = self.check("base/Base.h", line, links, more, compile_it=True)
                self.assertIn("engine/Engine.h", reached)
                self.assertEqual(code, 1, output)
                self.assertIn("engine/ is above base/", output)

    def test_an_inl_file_is_read_though_nothing_includes_it(self):
        code, output = self.check("base/Base.h", "", more={"src/base/Base.inl": '#include "../engine/Engine.h"\n'})
        self.assertEqual(code, 1, output)
        self.assertIn('src/base/Base.inl:1: #include "../engine/Engine.h" (src/engine/Engine.h): engine/ is above base/',
                      output)

    def test_the_report_says_why_an_include_is_not_followed(self):
        code, output = self.check("app/App.cpp", '#define DOWN "../base/Base.h"\n#include DOWN')
        self.assertEqual(code, 1)
        self.assertIn("src/app/App.cpp:2: #include DOWN: names no file this check can follow", output)
        code, output = self.check("app/App.cpp", '#include_next <base/Base.h>')
        self.assertEqual(code, 1)
        self.assertIn("src/app/App.cpp:1: #include_next <base/Base.h>: include_next is not followed here", output)
        code, output = self.check("app/App.cpp", '%:include "../base/Base.h"')
        self.assertEqual(code, 1)
        self.assertIn('src/app/App.cpp:1: %:include "../base/Base.h": %:include is not followed here', output)
        code, output = self.check("base/Base.h", '#include "Link.h"', [("base/Link.h", "../engine/Engine.h")])
        self.assertIn('src/base/Base.h:1: #include "Link.h" (src/engine/Engine.h): engine/ is above base/', output)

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
            ("downward, with comments", "app/App.cpp", '/* the engine */ #include /* here */ "engine/Engine.h" // done'),
            ("downward, joined", "app/App.cpp", '#include \\\n"engine/Engine.h"'),
            ("#import downward", "app/App.cpp", '#import "engine/Engine.h"'),
            ("in a block comment", "base/Base.h", '/*\n#include "../engine/Engine.h"\n*/'),
            ("in a line comment a backslash continues", "base/Base.h", '// the engine \\\n#include "../engine/Engine.h"'),
            ("in a raw string", "base/Base.h", 'const char* text = R"(\n#include "../engine/Engine.h"\n)";'),
        ]
        for name, including, line in cases:
            with self.subTest(name):
                code, output = self.check(including, line)
                self.assertEqual(code, 0, output)

    def test_links_that_keep_the_order_pass(self):
        outside = {"outside/Outside.h": '#include "../engine/Engine.h"\n#include "Alone.h"\n'}
        cases = [
            ("a linked header below", "app/App.cpp", '#include "Link.h"', [("app/Link.h", "../base/Base.h")]),
            ('".." after a linked folder, downward', "app/App.cpp", '#include "into/../Base.h"',
             [("app/into", "../base/deeper")]),
            ("a link out of the tree", "base/Base.h", '#include "Outside.h"', [("base/Outside.h", "../../README.md")]),
            ("a header outside src/ that includes downward, through a link", "app/App.cpp", '#include "Outside.h"',
             [("app/Outside.h", "../../outside/Outside.h")]),
        ]
        for name, including, line, links in cases:
            with self.subTest(name):
                code, output = self.check(including, line, links, outside)
                self.assertEqual(code, 0, output)

    def test_the_real_tree_passes(self):
        result = subprocess.run([sys.executable, str(CHECK), str(ROOT)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
