#!/usr/bin/env python3
"""Fails when a shared library that a built binary loads is not named in the notices text.

usage: check_notice_libraries.py NOTICES_TEXT BINARY...

Each binary's dynamic dependencies, the ones it needs itself and the ones those need in
turn, come from ldd. A library counts as named when its file name ("libpng16.so.16")
appears in the notices. The libraries listed in notice_allowlist.txt beside this script
need no notice.
"""

import pathlib
import re
import subprocess
import sys


def read_allow_list():
    path = pathlib.Path(__file__).with_name("notice_allowlist.txt")
    names = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        name = line.split("#", 1)[0].strip()
        if name:
            names.add(name)
    return names


def dependencies(binary):
    """The file names of the shared libraries that ldd lists for binary."""
    result = subprocess.run(["ldd", binary], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"ldd failed on {binary}: {result.stderr.strip() or result.stdout.strip()}")

    names = set()
    for line in result.stdout.splitlines():
        fields = line.split()
        if not fields:
            continue
        if "not found" in line:
            raise RuntimeError(f"{binary} needs {fields[0]}, which this system does not have")
        names.add(pathlib.PurePath(fields[0]).name)
    return names


def is_named(library, notices):
    # A whole file name, so "libz.so.1" is not taken as named by "libxyz.so.1".
    return re.search(r"(?<![\w.+-])" + re.escape(library) + r"(?![\w+-]|\.\w)", notices) is not None


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2

    notices_path, binaries = argv[1], argv[2:]
    try:
        # Strict decoding: the editor shows the text as UTF-8.
        notices = pathlib.Path(notices_path).read_bytes().decode("utf-8")
    except (OSError, UnicodeDecodeError) as error:
        print(f"cannot read the notices text {notices_path} as UTF-8: {error}", file=sys.stderr)
        return 1

    allowed = read_allow_list()
    failed = False
    for binary in binaries:
        try:
            needed = dependencies(binary)
        except (OSError, RuntimeError) as error:
            print(error, file=sys.stderr)
            return 1

        missing = sorted(name for name in needed - allowed if not is_named(name, notices))
        print(f"{binary}: {len(needed)} shared libraries, {len(needed & allowed)} allow-listed")
        if missing:
            failed = True
            print(f"missing from {notices_path}: {', '.join(missing)}")

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
