#!/usr/bin/env python3
"""Prints each test that CTest skipped with the reason its output gives.

CTest shows a skipped test's output only in its log file, so a run's own
output would otherwise say only that tests were skipped.

    list-skipped-tests.py CTEST_OUTPUT LAST_TEST_LOG

CTEST_OUTPUT is what ctest printed (it lists the skipped tests as
"NAME (Skipped)"); LAST_TEST_LOG is the build's
Testing/Temporary/LastTest.log, which holds every test's output. A
GoogleTest test gives its reason after its "Skipped" line; any other test
(one that skips with an exit code) the last line of its output.
"""
import re
import sys

SKIPPED = re.compile(r'^\s*\d+ - (?P<name>.+) \(Skipped\)$', re.M)
BLOCK = re.compile(r'^\d+/\d+ Testing: (?P<name>.+?)\n(?P<body>.*?)^"(?P=name)" end time:',
                   re.S | re.M)
OUTPUT = re.compile(r'^Output:\n-+\n(?P<output>.*?)^<end of output>', re.S | re.M)
# "FILE:LINE: Skipped", where FILE may hold spaces (a checkout at such a path).
GTEST_SKIP = re.compile(r'^[^\n]*:\d+: Skipped\n(?P<reason>.*?)^\[  SKIPPED \]', re.S | re.M)


def skip_reason(output):
    found = GTEST_SKIP.search(output)
    if found:
        reason = ' '.join(line.strip() for line in found.group('reason').splitlines() if line.strip())
        return reason or 'no reason given'
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    return lines[-1] if lines else 'no output'


def read(path):
    with open(path, errors='replace') as f:
        return f.read()


def main(ctest_output, last_test_log):
    names = [m.group('name') for m in SKIPPED.finditer(read(ctest_output))]
    if not names:
        return 0
    try:
        log = read(last_test_log)
    except OSError as e:
        log = ''
        print('  (no test log to read the reasons from: %s)' % e)
    outputs = {}
    for block in BLOCK.finditer(log):
        found = OUTPUT.search(block.group('body'))
        outputs[block.group('name')] = found.group('output') if found else ''
    for name in names:
        print('  %s: %s' % (name, skip_reason(outputs[name]) if name in outputs else 'not in the test log'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
