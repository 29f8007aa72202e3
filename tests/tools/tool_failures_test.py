#!/usr/bin/env python3
"""Runs ridgel-eval, ridgel-synth and ridgel-demo where a run cannot do all
it was asked and checks that the exit status and the line on standard error
say so: a report written to a full device or a closed standard output (the
line names the command and the reason), a synthetic set asked into a folder
of other prints, a seed that is not plain digits, a demo whose capture file
cannot be made in $TMPDIR and a demo on images it cannot read. Checks that the machine cannot show are listed as
SKIPPED after the count of failures.

    tool_failures_test.py EVAL SYNTH DEMO WORKDIR
"""
import filecmp
import os
import re
import shutil
import subprocess
import sys

from tool_test_report import report

EVAL, SYNTH, DEMO, WORK = sys.argv[1:5]
SET = os.path.join(WORK, 'set')            # 2 fingers x 2 impressions, seed 3
TEMPLATES = os.path.join(WORK, 'templates')  # extracted from SET
REUSED = os.path.join(WORK, 'reused')      # 4 x 4, seed 1, then asked for other sets
FRESH = os.path.join(WORK, 'fresh')        # 4 x 4, seed 7, written into an empty folder
BAD = os.path.join(WORK, 'bad')            # three files named as prints that are not images
failures = []
skipped = []


def run(argv, output='pipe', env=None):
    """Runs argv with its standard output to a pipe, to /dev/full ('full') or
    closed ('closed'); returns the exit status, standard output and error."""
    environment = dict(os.environ, **(env or {}))
    if output == 'closed':
        argv = ['sh', '-c', 'exec "$@" >&-', 'sh'] + argv
    if output == 'full':
        with open('/dev/full', 'wb') as full:
            p = subprocess.run(argv, stdout=full, stderr=subprocess.PIPE, env=environment, timeout=300)
        out = b''
    else:
        p = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment, timeout=300)
        out = p.stdout
    return p.returncode, out.decode('utf-8', 'replace'), p.stderr.decode('utf-8', 'replace')


def check(ok, what):
    if not ok:
        failures.append(what)


def prints(folder):
    return sorted(n for n in os.listdir(folder) if n.endswith('.pgm'))


def same_prints(a, b):
    """True when folders a and b hold the same .pgm files with the same bytes."""
    names = prints(a)
    _, mismatch, errors = filecmp.cmpfiles(a, b, names, shallow=False)
    return names == prints(b) and not mismatch and not errors


def setup():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(BAD)
    for argv in ([SYNTH, SET, '--fingers', '2', '--impressions', '2', '--size', '220x280', '--seed', '3'],
                 [EVAL, 'extract', SET, TEMPLATES, '--threads', '2'],
                 [SYNTH, REUSED, '--fingers', '4', '--impressions', '4', '--seed', '1'],
                 [SYNTH, FRESH, '--fingers', '4', '--impressions', '4', '--seed', '7', '--size', '256x256']):
        rc, _, err = run(argv)
        assert rc == 0, '%r: %s' % (argv, err)
    shutil.copytree(REUSED, REUSED + '.before')
    for name in ('101_1.pgm', '101_2.pgm', '102_1.pgm'):
        with open(os.path.join(BAD, name), 'w') as f:
            f.write('not an image\n')


def reused_unchanged():
    return same_prints(REUSED, REUSED + '.before'), 'the earlier prints changed'


def reused_holds_new_set():
    return same_prints(REUSED, FRESH), 'not exactly the prints of 4 x 4, seed 7: %r' % prints(REUSED)


def stray_print(name):
    def add():
        shutil.copy(os.path.join(SET, '101_1.pgm'), os.path.join(REUSED, name))
    return add


def remove_stray(name):
    def after():
        os.remove(os.path.join(REUSED, name))
        return reused_holds_new_set()
    return after


LOST = r'cannot write the standard output: No space left on device$'
CLOSED = r'cannot write the standard output: Bad file descriptor$'
NEW_SET = ['--fingers', '4', '--impressions', '4', '--seed', '7', '--size', '256x256']
# name, argv, standard output, environment, expected status, pattern of the first stderr line
# ('' for none), prepare (before the run), check (after the run: ok, what).
CASES = [
    # A folder that already holds prints of another set: refused as long as any would stay.
    ('synth into a larger set', [SYNTH, REUSED, '--fingers', '2', '--impressions', '2', '--seed', '7',
                                 '--size', '256x256'], 'pipe', None, 1,
     r'^ridgel-synth: .*/reused holds prints this run does not write \(101_3\.pgm, 101_4\.pgm, 102_3\.pgm '
     r'and 9 more\): use an empty folder$', None, reused_unchanged),
    ('synth over the same names', [SYNTH, REUSED] + NEW_SET, 'pipe', None, 0, '', None, reused_holds_new_set),
    ('synth with another name of a print', [SYNTH, REUSED] + NEW_SET, 'pipe', None, 1,
     r'^ridgel-synth: .* holds prints this run does not write \(101_01\.pgm\): use an empty folder$',
     stray_print('101_01.pgm'), remove_stray('101_01.pgm')),
    ('synth beside a BMP print', [SYNTH, REUSED] + NEW_SET, 'pipe', None, 1,
     r'^ridgel-synth: .* holds prints this run does not write \(104_5\.BMP\): use an empty folder$',
     stray_print('104_5.BMP'), remove_stray('104_5.BMP')),
    # Seeds: plain digits only.
    ('seed with a space and a minus', [SYNTH, os.path.join(WORK, 'seed'), '--seed', ' -1'], 'pipe', None, 2,
     r"^ridgel-synth: --seed needs a whole number in 0\.\.18446744073709551615, not ' -1'$", None, None),
    ('seed with a plus', [SYNTH, os.path.join(WORK, 'seed'), '--seed', '+1'], 'pipe', None, 2,
     r"^ridgel-synth: --seed needs a whole number in 0\.\.18446744073709551615, not '\+1'$", None, None),
    ('seed past 64 bits', [SYNTH, os.path.join(WORK, 'seed'), '--seed', '18446744073709551616'], 'pipe', None, 2,
     r'^ridgel-synth: --seed needs a whole number', None, None),
    # A report that cannot be written: help, a run's rows, a summary; the line names the command and the reason.
    ('eval help, full', [EVAL, '--help'], 'full', None, 1, r'^ridgel-eval: ' + LOST, None, None),
    ('eval extract, full', [EVAL, 'extract', SET, os.path.join(WORK, 'extract_full')], 'full', None, 1,
     r'^ridgel-eval extract: ' + LOST, None, None),
    ('eval match, full', [EVAL, 'match', TEMPLATES], 'full', None, 1, r'^ridgel-eval match: ' + LOST, None, None),
    ('eval match, closed', [EVAL, 'match', TEMPLATES], 'closed', None, 1, r'^ridgel-eval match: ' + CLOSED, None,
     None),
    ('eval identify, full', [EVAL, 'identify', TEMPLATES], 'full', None, 1, r'^ridgel-eval identify: ' + LOST, None,
     None),
    ('eval enroll, full', [EVAL, 'enroll', FRESH], 'full', None, 1, r'^ridgel-eval enroll: ' + LOST, None, None),
    ('eval display, full', [EVAL, 'display', os.path.join(SET, '101_1.pgm'), os.path.join(WORK, 'full.bmp')], 'full',
     None, 1, r'^ridgel-eval display: ' + LOST, None, None),
    ('synth help, full', [SYNTH, '--help'], 'full', None, 1, r'^ridgel-synth: ' + LOST, None, None),
    ('synth run, full', [SYNTH, os.path.join(WORK, 'full')], 'full', None, 1, r'^ridgel-synth: ' + LOST, None, None),
    ('synth run, closed', [SYNTH, os.path.join(WORK, 'closed')], 'closed', None, 1, r'^ridgel-synth: ' + CLOSED,
     None, None),
    ('demo help, closed', [DEMO, '--help'], 'closed', None, 1, r'^ridgel-demo: ' + CLOSED, None, None),
    ('demo run, full', [DEMO, SET], 'full', None, 1, r'^ridgel-demo: ' + LOST, None, None),
    # Nothing written, nothing lost.
    ('bad arguments, closed', [SYNTH, '--fingers', '0'], 'closed', None, 2, r'^ridgel-synth: expected OUTDIR', None,
     None),
    # The demo's stages.
    ('demo', [DEMO, SET], 'pipe', None, 0, '', None, None),
    ('demo, TMPDIR missing', [DEMO, SET], 'pipe', {'TMPDIR': os.path.join(WORK, 'missing')}, 1,
     r'^ridgel-demo: capture not run: cannot create a temporary file in .*/missing: No such file or directory$',
     None, None),
    ('demo on unreadable images', [DEMO, BAD], 'pipe', None, 1,
     r'^ridgel-demo: 3 of 3 images gave no template \(the first, 101_1 not read: .*101_1\.pgm: '
     r'neither a binary PGM nor a BMP file\)$', None, None),
]


def main():
    setup()
    for name, argv, output, env, status, pattern, prepare, after in CASES:
        if output == 'full' and not os.path.exists('/dev/full'):
            skipped.append('%s: no /dev/full' % name)
            continue
        if prepare:
            prepare()
        rc, out, err = run(argv, output, env)
        check(rc == status, '%s: exit %d, expected %d (%r)' % (name, rc, status, err))
        first = err.splitlines()[0] if err else ''
        if pattern:
            check(re.search(pattern, first) is not None, '%s: stderr %r does not match %r' % (name, err, pattern))
        else:
            check(err == '', '%s: stderr %r' % (name, err))
        if output == 'pipe' and argv[0] == DEMO:
            check('== Summary ==' in out, '%s: no summary on standard output: %r' % (name, out[-300:]))
        if after:
            ok, what = after()
            check(ok, '%s: %s' % (name, what))
    shutil.rmtree(WORK, ignore_errors=True)
    return report(failures, skipped)


if __name__ == '__main__':
    sys.exit(main())
