#!/usr/bin/env python3
"""Runs the command-line tools as a user would and checks what they answer:
--help and -h of every command, a table of bad arguments and unusable inputs
(exit status and the one error line), the error lines of display, the
scramble script on bad input, and the progress line of extract on a terminal
and in a pipe.

    tool_command_lines_test.py EVAL SYNTH DEMO SCRAMBLE_PY WORKDIR
"""
import os
import pty
import random
import re
import select
import shutil
import subprocess
import sys

EVAL, SYNTH, DEMO, SCRAMBLE, WORK = sys.argv[1:6]
IMAGES = os.path.join(WORK, 'images')
TEMPLATES = os.path.join(WORK, 'templates')
OUT = os.path.join(WORK, 'out')  # never written by a refused command line
failures = []


def run(argv):
    p = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return p.returncode, p.stdout.decode('utf-8', 'replace'), p.stderr.decode('utf-8', 'replace')


def check(ok, what):
    if not ok:
        failures.append(what)


def setup():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    rc, _, err = run([SYNTH, IMAGES, '--fingers', '2', '--impressions', '3', '--size', '220x280', '--seed', '5'])
    assert rc == 0, err
    rc, _, err = run([EVAL, 'extract', IMAGES, TEMPLATES, '--threads', '2'])
    assert rc == 0, err
    rng = random.Random(1)
    with open(os.path.join(WORK, 'noise.pgm'), 'wb') as f:
        f.write(b'P5\n200 200\n255\n' + bytes(rng.randrange(256) for _ in range(200 * 200)))
    with open(os.path.join(WORK, 'text.bmp'), 'w') as f:
        f.write('not a template\n')


def help_checks():
    # argv, the name the usage shows.
    commands = [([EVAL], 'ridgel-eval'), ([SYNTH], 'ridgel-synth'), ([DEMO], 'ridgel-demo'),
                ([sys.executable, SCRAMBLE], 'scramble_bmp.py')]
    commands += [([EVAL, c], 'ridgel-eval ' + c) for c in ('extract', 'match', 'identify', 'display', 'enroll')]
    for argv, name in commands:
        for flag in ('--help', '-h'):
            rc, out, err = run(argv + [flag])
            check(rc == 0 and name in out and not err,
                  '%s %s: exit %d, stdout %r, stderr %r' % (name, flag, rc, out[:120], err))


IMG = os.path.join(IMAGES, '101_1.pgm')
# argv, expected exit status, pattern of the one stderr line.
CASES = [
    ([EVAL], 2, r'^usage:'),
    ([EVAL, 'bogus'], 2, r"^ridgel-eval: unknown command 'bogus'; the commands are extract, match, identify, display or enroll$"),
    ([EVAL, 'extract', IMAGES, OUT, '--format', '999'], 2,
     r"^ridgel-eval extract: --format must be 0, 1, 2, 3, 100, 200 or 201, not '999'$"),
    ([EVAL, 'extract', IMAGES, OUT, '--res', '10'], 2, r"^ridgel-eval extract: --res needs an integer in 50\.\.5000, not '10'$"),
    ([EVAL, 'extract', IMAGES, OUT, '--threads', '-1'], 2, r'^ridgel-eval extract: --threads needs an integer in 0\.\.1024'),
    ([EVAL, 'extract', IMAGES, OUT, '--threads'], 2, r'^ridgel-eval extract: --threads needs a value$'),
    ([EVAL, 'extract', IMAGES, OUT, '--bogus', '1'], 2, r'^ridgel-eval extract: unknown option --bogus \(usage: ridgel-eval extract DIR OUTDIR'),
    ([EVAL, 'extract', IMAGES], 2, r'^ridgel-eval extract: expected DIR OUTDIR'),
    ([EVAL, 'extract', '/nonexistent/dir', OUT], 1, r'^ridgel-eval extract: cannot read folder /nonexistent/dir'),
    ([EVAL, 'extract', WORK + '/templates', OUT], 1, r'^ridgel-eval extract: no FFF_I\.pgm or FFF_I\.bmp images in '),
    ([EVAL, 'match', TEMPLATES, '--protocol', 'bogus'], 2, r"^ridgel-eval match: --protocol must be fvc or all, not 'bogus'$"),
    ([EVAL, 'match', TEMPLATES, '--threads', 'x'], 2, r'^ridgel-eval match: --threads needs an integer in 0\.\.1024'),
    ([EVAL, 'match', '/nonexistent/dir'], 1, r'^ridgel-eval match: cannot read folder /nonexistent/dir'),
    ([EVAL, 'match', TEMPLATES, '--scores', '/nonexistent/scores.csv'], 1,
     r'^ridgel-eval match: cannot create /nonexistent/scores\.csv$'),
    ([EVAL, 'identify', TEMPLATES, 'extra'], 2, r'^ridgel-eval identify: expected TEMPLATEDIR'),
    ([EVAL, 'identify', IMAGES], 1, r'^ridgel-eval identify: fewer than two FFF_I\.tpt templates in '),
    ([EVAL, 'enroll', IMAGES, '--samples', '2'], 2, r'^ridgel-eval enroll: --samples needs an integer in 3\.\.20'),
    ([EVAL, 'enroll', IMAGES, '--res', '9000'], 2, r'^ridgel-eval enroll: --res needs an integer in 50\.\.5000'),
    ([SYNTH, OUT, '--fingers', '0'], 2, r"^ridgel-synth: --fingers needs an integer in 1\.\.9000, not '0'$"),
    ([SYNTH, OUT, '--impressions', '1001'], 2, r'^ridgel-synth: --impressions needs an integer in 1\.\.1000'),
    ([SYNTH, OUT, '--size', '10x10'], 2, r'^ridgel-synth: --size needs WxH with sides in 64\.\.4096'),
    ([SYNTH, OUT, '--seed', '-3'], 2, r'^ridgel-synth: --seed needs a whole number in 0\.\.'),
    ([SYNTH, OUT, '--period', '50'], 2, r'^ridgel-synth: --period needs a number of pixels in 5\.\.20'),
    ([SYNTH], 2, r'^ridgel-synth: expected OUTDIR'),
    ([DEMO], 2, r'^ridgel-demo: expected DIR'),
    ([DEMO, IMAGES, '--res', '0'], 2, r'^ridgel-demo: --res needs an integer in 50\.\.5000'),
    ([DEMO, '/nonexistent/dir'], 1, r'^ridgel-demo: cannot read folder /nonexistent/dir'),
    # display: every line names the file it is about; only BMP is written.
    ([EVAL, 'display', '/nonexistent.pgm', OUT + '.bmp'], 1, r'^ridgel-eval display: cannot open /nonexistent\.pgm$'),
    ([EVAL, 'display', IMG, OUT + '.png'], 2, r'^ridgel-eval display: .*out\.png: only BMP output is written'),
    ([EVAL, 'display', os.path.join(WORK, 'noise.pgm'), OUT + '.bmp'], 1,
     r'^ridgel-eval display: .*noise\.pgm: extraction failed: -1\d\d \(RD_ERROR_'),
    ([EVAL, 'display', os.path.join(WORK, 'text.bmp'), OUT + '.bmp'], 1,
     r'^ridgel-eval display: .*text\.bmp: neither a binary PGM nor a BMP file$'),
    ([EVAL, 'display', IMG, OUT + '.bmp', '--against', os.path.join(WORK, 'text.bmp')], 1,
     r'^ridgel-eval display: .*text\.bmp: .*-8 \(RD_ERROR_INVALID_TEMPLATE\)$'),
    ([EVAL, 'display', IMG, OUT + '.bmp', '--against', '/nonexistent.tpt'], 1,
     r'^ridgel-eval display: cannot open /nonexistent\.tpt$'),
    # The scramble script: one line, no traceback.
    ([sys.executable, SCRAMBLE, '/nonexistent.bmp', OUT + '.bmp'], 1,
     r'^scramble_bmp\.py: /nonexistent\.bmp: cannot read: No such file or directory$'),
    ([sys.executable, SCRAMBLE, IMG, OUT + '.bmp'], 1, r'^scramble_bmp\.py: .*101_1\.pgm: not a BMP file$'),
]


def argument_checks():
    for argv, status, pattern in CASES:
        rc, _, err = run(argv)
        what = ' '.join(os.path.basename(a) for a in argv)
        check(rc == status, '%s: exit %d, expected %d (%r)' % (what, rc, status, err))
        first = err.splitlines()[0] if err else ''
        check(re.search(pattern, first) is not None, '%s: stderr %r does not match %r' % (what, err, pattern))
        check(argv == [EVAL] or err.count('\n') == 1, '%s: one error line, got %r' % (what, err))
        # A refused or failed run writes nothing: no template folder, no image.
        for leftover in (OUT, OUT + '.bmp', OUT + '.png'):
            check(not os.path.exists(leftover), '%s: wrote %s' % (what, leftover))


def read_terminal(master, process):
    data = b''
    while True:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the other side closed
                break
            if not chunk:
                break
            data += chunk
        elif process.poll() is not None:
            break
    process.wait()
    return data.decode('utf-8', 'replace')


def progress_checks():
    total = len([n for n in os.listdir(IMAGES) if n.endswith('.pgm')])
    argv = [EVAL, 'extract', IMAGES, os.path.join(WORK, 'progress'), '--threads', '1']
    master, slave = pty.openpty()
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    terminal = read_terminal(master, process)
    out = process.stdout.read().decode()
    os.close(master)
    check(process.returncode == 0, 'extract on a terminal: exit %d' % process.returncode)
    check(re.search(r'ridgel-eval extract: \d+/%d' % total, terminal) is not None,
          'extract on a terminal shows done/total: %r' % terminal)
    check(re.search(r'\r.*%d/%d done in .*/s' % (total, total), terminal) is not None,
          'extract on a terminal ends with a final line drawn in place: %r' % terminal)
    check(len(re.findall(r'^1\d\d_\d ', out, re.M)) == total and 'summary:' in out,
          'extract rows and summary on stdout: %r' % out)

    rc, out, err = run(argv)
    check(rc == 0 and '\r' not in err and '\r' not in out and err == '',
          'extract into a pipe: no progress, no carriage return: %r' % err)


def scores_file_check():
    # The lines --help and the README describe: PROBE,GALLERY,SCORE, the later sample first;
    # 2 fingers x 3 impressions give 6 genuine and, by the FVC protocol, 1 impostor pair.
    scores = os.path.join(WORK, 'scores.csv')
    rc, out, err = run([EVAL, 'match', TEMPLATES, '--scores', scores])
    with open(scores) as f:
        lines = f.read().splitlines()
    check(rc == 0 and len(lines) == 7, 'match --scores: exit %d, %d lines: %r' % (rc, len(lines), err))
    for line in lines:
        m = re.match(r'^(\d+)_(\d+),(\d+)_(\d+),(\d+)$', line)
        later = m is not None and tuple(map(int, m.group(1, 2))) > tuple(map(int, m.group(3, 4)))
        check(later, 'scores line %r' % line)


def main():
    setup()
    help_checks()
    argument_checks()
    scores_file_check()
    progress_checks()
    shutil.rmtree(WORK, ignore_errors=True)
    for f in failures:
        print('FAILED: ' + f)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
