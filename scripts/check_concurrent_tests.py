#!/usr/bin/env python3
"""Fails when a native test that starts threads is not labelled concurrent.

  check_concurrent_tests.py DIR=FILTER ...

DIR is a package's folder, FILTER its CONCURRENT_TESTS filter (a GoogleTest
filter without "-", empty for none, "*" when every test of the package is
labelled). A test whose body starts a thread (std::thread, std::jthread,
std::async, or oneTBB) and whose name the filter does not match would escape
the ThreadSanitizer build, which runs only the label.
"""
import fnmatch
import pathlib
import re
import sys

THREADS = re.compile(r"\bstd::(?:thread|jthread|async)\b|\btbb::")
TEST = re.compile(r"^(?:TEST|TEST_F|TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)


def escaped(folder, patterns):
    for source in sorted(pathlib.Path(folder, "tests").rglob("*.cpp")):
        text = source.read_text(encoding="utf-8")
        heads = list(TEST.finditer(text))
        for i, head in enumerate(heads):
            end = heads[i + 1].start() if i + 1 < len(heads) else len(text)
            if not THREADS.search(text, head.end(), end):
                continue
            name = f"{head.group(1)}.{head.group(2)}"
            if not any(fnmatch.fnmatchcase(name, p) for p in patterns):
                yield f"{source}: {name}"


def main(args):
    faults = []
    for arg in args:
        folder, _, filt = arg.partition("=")
        faults += escaped(folder, [p for p in filt.split(":") if p])
    if faults:
        print("tests that start threads but are not concurrent (name them Concurrent... or list them "
              "in the package's CONCURRENT_TESTS):\n  " + "\n  ".join(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
