#!/usr/bin/env python3
"""Counts the GoogleTest cases a configuration's test programs ran, from their
JSON results: scripts/gtest_totals.py CONFIG RESULTS_DIR. Prints one line a
program and the configuration's totals; fails when a result file the configure
step listed (tests/test_programs.txt) is missing or cannot be read: its
program died before its end."""
import collections
import glob
import json
import os
import sys


def main():
    config, results = sys.argv[1], sys.argv[2]
    programs = collections.OrderedDict()
    bad = []
    for path in sorted(glob.glob(os.path.join(results, "*.json"))):
        program = os.path.basename(path).rsplit(".", 2)[0]
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            bad.append(f"{path}: {e}")
            continue
        counts = programs.setdefault(program, collections.Counter())
        for suite in data.get("testsuites", []):
            for case in suite.get("testsuite", []):
                if case.get("status") != "RUN":
                    counts["disabled"] += 1
                elif case.get("result") == "SKIPPED":
                    counts["skipped"] += 1
                elif case.get("failures"):
                    counts["failed"] += 1
                else:
                    counts["passed"] += 1
    listed = os.path.join(os.path.dirname(os.path.normpath(results)), "test_programs.txt")
    expected = []
    if os.path.exists(listed):
        with open(listed) as f:
            expected = f.read().split()
    if not expected:
        print(f"{config}: no GoogleTest results (one CTest test a case)")
        return 0
    for name in expected:
        if not os.path.exists(os.path.join(results, name + ".json")):
            bad.append(f"{name}: no results")
    total = collections.Counter()
    for program, counts in programs.items():
        total.update(counts)
        print(f"  {program:<24} {sum(counts.values()):>5} cases")
    ran = total["passed"] + total["failed"] + total["skipped"]
    print(f"{config}: {ran} GoogleTest cases in {len(programs)} programs"
          f" ({total['passed']} passed, {total['failed']} failed,"
          f" {total['skipped']} skipped, {total['disabled']} disabled)")
    for line in bad:
        print(f"gtest_totals: {line}", file=sys.stderr)
    return 1 if bad or total["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
