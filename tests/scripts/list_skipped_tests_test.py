#!/usr/bin/env python3
"""list-skipped-tests.py on a CTest run of three skipped tests (a GoogleTest
skip with a reason over two lines from a source file whose path holds spaces,
one without a reason, one skipped by its exit code) and a passing test whose
output mentions a skip.

    list_skipped_tests_test.py LIST_SKIPPED_TESTS_PY
"""
import os
import subprocess
import sys
import tempfile

CTEST_OUTPUT = """\
4/4 Test #3: Data.Skips .......................   Passed    0.05 sec
100% tests passed, 0 tests failed out of 4

The following tests did not run:
\t  1 - Data.Skips (Skipped)
\t  2 - Bare.Skips (Skipped)
\t  4 - Eval.ExitCode77 (Skipped)
"""


def block(index, name, output, verdict):
    return ('%d/4 Testing: %s\n%d/4 Test: %s\nCommand: "/w/with space/b/t"\nDirectory: /w/with space/b\n'
            '"%s" start time: Dec 15 12:35 UTC\nOutput:\n'
            '----------------------------------------------------------\n'
            '%s<end of output>\nTest time =   0.05 sec\n'
            '----------------------------------------------------------\n%s\n'
            '"%s" end time: Dec 15 12:35 UTC\n"%s" time elapsed: 00:00:00\n'
            '----------------------------------------------------------\n\n'
            % (index, name, index, name, name, output, verdict, name, name))


SKIP_FOUND = 'Test Pass Reason:\nSkip regular expression found in output.'
LAST_TEST_LOG = ('Start testing: Dec 15 12:35 UTC\n'
                 '----------------------------------------------------------\n'
                 + block(3, 'Passes', '[ RUN      ] Passes\nnot Skipped here\n[       OK ] Passes\n',
                         'Test Passed.')
                 + block(1, 'Data.Skips', '[ RUN      ] Data.Skips\n/w/with space/my src/t.cpp:2: Skipped\n'
                         'test data not found:\nfvc2002/DB1_B\n[  SKIPPED ] Data.Skips (0 ms)\n',
                         SKIP_FOUND)
                 + block(2, 'Bare.Skips', '[ RUN      ] Bare.Skips\n/src/t.cpp:4: Skipped\n\n'
                         '[  SKIPPED ] Bare.Skips (0 ms)\n', SKIP_FOUND)
                 + block(4, 'Eval.ExitCode77', 'first line\nno data at /x: skipping\n\n', 'Test Passed.')
                 + 'End testing: Dec 15 12:35 UTC\n')

EXPECTED = """\
  Data.Skips: test data not found: fvc2002/DB1_B
  Bare.Skips: no reason given
  Eval.ExitCode77: no data at /x: skipping
"""


def main(script):
    with tempfile.TemporaryDirectory() as work:
        ctest_output = os.path.join(work, 'ctest.log')
        last_test_log = os.path.join(work, 'LastTest.log')
        with open(ctest_output, 'w') as f:
            f.write(CTEST_OUTPUT)
        with open(last_test_log, 'w') as f:
            f.write(LAST_TEST_LOG)
        out = subprocess.run([sys.executable, script, ctest_output, last_test_log],
                             stdout=subprocess.PIPE, check=True).stdout.decode()
    if out != EXPECTED:
        print('FAILED: expected\n%sgot\n%s' % (EXPECTED, out))
        print('0 passed, 1 failed')
        return 1
    print('1 passed, 0 failed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
