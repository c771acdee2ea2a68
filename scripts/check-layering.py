#!/usr/bin/env python3
"""Fails when a folder includes from a folder above it.

Link order, lowest first: platform; recordings and analysis; engine; alarms, remote and ui;
then the packaging, whose tests run the installed programs.
The reader program sits beside the engine and uses only the platform and the recording format.
Tests and fuzz targets may also use the shared test kit."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# What each top-level folder may include from (besides itself).
ALLOWED = {
    "platform": set(),
    "recordings": {"platform"},
    "analysis": {"platform"},
    "engine": {"platform", "recordings", "analysis"},
    "reader": {"platform", "recordings"},
    "alarms": {"platform", "recordings", "analysis", "engine"},
    "remote": {"platform", "recordings", "analysis", "engine", "alarms"},
    "ui": {"platform", "recordings", "analysis", "engine", "alarms", "remote"},
}
# The package's tests run the whole station, as installed.
ALLOWED["packaging"] = set(ALLOWED)
# The shared test kit serves the tests of every folder; library code never includes it.
ALLOWED["testing"] = set(ALLOWED)
TEST_PARTS = {"tests", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')

faults = []
for folder, allowed in ALLOWED.items():
    for path in sorted((ROOT / folder).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        rel = path.relative_to(ROOT)
        extra = {"testing"} if TEST_PARTS & set(rel.parts) else set()
        # Test code may also reach the reader's fixtures (a test of the link drives the real reader).
        if extra and folder != "reader":
            extra |= {"reader"}
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            top = match.group(1)
            if top == folder or top not in ALLOWED or top in allowed or top in extra:
                continue
            faults.append(f"{rel}:{number}: {folder}/ includes from {top}/")

for fault in faults:
    print(fault)
print(f"layering: {len(faults)} includes from a folder above")
sys.exit(1 if faults else 0)
