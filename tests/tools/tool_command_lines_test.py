#!/usr/bin/env python3
"""Runs the command-line tools as a user would and checks what they answer:
--help and -h of every command, a table of bad arguments and unusable inputs
(exit status and the one error line), the error lines of display, the
scramble script on bad input, outputs refused before the work, display to
/dev/stdout, extract into a folder it cannot write and into
one used before, each template format on a print without segments, match and
identify on a broken template and on one cut short, identify on a tie with
another finger, option values that read like options, counts and their
nouns, options written --name=value, and the progress line of extract on a
terminal and in a pipe. Checks that the data at hand cannot show
are listed as SKIPPED after the count of failures.

    tool_command_lines_test.py EVAL SYNTH DEMO SCRAMBLE_PY WORKDIR DATADIR

DATADIR is the shared real-data folder; $RIDGEL_DATA_DIR wins.
"""
import os
import pty
import random
import re
import select
import shutil
import subprocess
import sys

from tool_test_report import report

EVAL, SYNTH, DEMO, SCRAMBLE, WORK, DATA = sys.argv[1:7]
DATA = os.environ.get('RIDGEL_DATA_DIR') or DATA
IMAGES = os.path.join(WORK, 'images')
TEMPLATES = os.path.join(WORK, 'templates')
OUT = os.path.join(WORK, 'out')  # never written by a refused command line
failures = []
skipped = []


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
    with open(os.path.join(WORK, 'deep.pgm'), 'wb') as f:  # 16-bit samples
        f.write(b'P5\n200 200\n65535\n' + bytes(2 * 200 * 200))
    with open(os.path.join(WORK, 'wide.pgm'), 'wb') as f:  # wider than the tools accept
        f.write(b'P5\n20000 10\n255\n')
    open(os.path.join(WORK, 'empty.pgm'), 'wb').close()
    rc, _, err = run([EVAL, 'display', os.path.join(IMAGES, '101_1.pgm'), os.path.join(WORK, 'drawn.bmp')])
    assert rc == 0, err
    os.makedirs(JUNK)
    for stem in ('101_1', '101_2'):
        with open(os.path.join(JUNK, stem + '.tpt'), 'wb') as f:
            f.write(b'not a template')
    os.makedirs(os.path.join(WORK, 'twins'))
    for name in ('101_1.pgm', '101_01.pgm'):
        shutil.copy(os.path.join(IMAGES, '101_1.pgm'), os.path.join(WORK, 'twins', name))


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
DRAWN = os.path.join(WORK, 'drawn.bmp')  # a 24-bit BMP, as display writes
TWINS = os.path.join(WORK, 'twins')  # 101_1.pgm and 101_01.pgm: two images of one sample
JUNK = os.path.join(WORK, 'junk')  # two template files no format reads
# argv, expected exit status, pattern of the one stderr line.
CASES = [
    ([EVAL], 2, r'^usage:'),
    ([EVAL, 'bogus'], 2, r"^ridgel-eval: unknown command 'bogus'; the commands are extract, match, identify, display or enroll$"),
    ([EVAL, 'extract', IMAGES, OUT, '--format', '999'], 2,
     r"^ridgel-eval extract: --format must be 0, 1, 2, 3, 100, 200 or 201, not '999'$"),
    ([EVAL, 'extract', IMAGES, OUT, '--res', '10'], 2, r"^ridgel-eval extract: --res needs an integer in 50\.\.5000, not '10'$"),
    ([EVAL, 'extract', IMAGES, OUT, '--threads', '-1'], 2, r"^ridgel-eval extract: --threads needs an integer in 0\.\.32, not '-1'$"),
    # Above the contexts the library has: refused, with the bound the help gives.
    ([EVAL, 'extract', IMAGES, OUT, '--threads=100'], 2, r"^ridgel-eval extract: --threads needs an integer in 0\.\.32, not '100'$"),
    # An empty value is no value; "-x" is an option the command does not know; "--" ends the options.
    ([EVAL, 'extract', IMAGES, OUT, '--res='], 2, r'^ridgel-eval extract: --res needs a value$'),
    ([EVAL, 'display', IMG, OUT + '.bmp', '--against='], 2, r'^ridgel-eval display: --against needs a value$'),
    ([EVAL, 'match', TEMPLATES, '--scores='], 2, r'^ridgel-eval match: --scores needs a value$'),
    ([EVAL, 'match', TEMPLATES, '--scores', ''], 2, r'^ridgel-eval match: --scores needs a value$'),
    ([EVAL, 'extract', IMAGES, OUT, '-x'], 2, r'^ridgel-eval extract: unknown option -x \(usage: ridgel-eval extract DIR OUTDIR'),
    ([DEMO, '-x', IMAGES], 2, r'^ridgel-demo: unknown option -x \(usage: '),
    ([EVAL, 'match', '--', '-x'], 1, r'^ridgel-eval match: cannot read folder -x: '),
    ([EVAL, 'identify', TEMPLATES, '--', '--help'], 2, r'^ridgel-eval identify: expected TEMPLATEDIR'),
    ([EVAL, 'extract', IMAGES, OUT, '--bogus=1'], 2, r'^ridgel-eval extract: unknown option --bogus \(usage: '),
    ([EVAL, 'extract', IMAGES, OUT, '--threads'], 2, r'^ridgel-eval extract: --threads needs a value$'),
    ([EVAL, 'extract', IMAGES, OUT, '--bogus', '1'], 2, r'^ridgel-eval extract: unknown option --bogus \(usage: ridgel-eval extract DIR OUTDIR'),
    ([EVAL, 'extract', IMAGES], 2, r'^ridgel-eval extract: expected DIR OUTDIR'),
    ([EVAL, 'extract', '/nonexistent/dir', OUT], 1, r'^ridgel-eval extract: cannot read folder /nonexistent/dir'),
    ([EVAL, 'extract', WORK + '/templates', OUT], 1, r'^ridgel-eval extract: no FFF_I\.pgm or FFF_I\.bmp images in '),
    ([EVAL, 'extract', TWINS, OUT], 1, r'^ridgel-eval extract: .*/101_0?1\.pgm and .*/101_0?1\.pgm are both finger 101, impression 1$'),
    ([EVAL, 'match', TEMPLATES, '--protocol', 'bogus'], 2, r"^ridgel-eval match: --protocol must be fvc or all, not 'bogus'$"),
    ([EVAL, 'match', TEMPLATES, '--threads', 'x'], 2, r'^ridgel-eval match: --threads needs an integer in 0\.\.32'),
    ([EVAL, 'match', '/nonexistent/dir'], 1, r'^ridgel-eval match: cannot read folder /nonexistent/dir'),
    ([EVAL, 'match', TEMPLATES, '--scores', '/nonexistent/scores.csv'], 1,
     r'^ridgel-eval match: cannot create /nonexistent/scores\.csv: No such file or directory$'),
    ([EVAL, 'identify', TEMPLATES, 'extra'], 2, r'^ridgel-eval identify: expected TEMPLATEDIR'),
    ([EVAL, 'identify', IMAGES], 1, r'^ridgel-eval identify: fewer than two FFF_I\.tpt templates in '),
    # Nothing verified or identified: the reason on standard error.
    ([EVAL, 'match', JUNK], 1, r'^ridgel-eval match: no pair could be verified: 1 verification failed$'),
    ([EVAL, 'identify', JUNK], 1, r'^ridgel-eval identify: no identification succeeded: 2 queries not prepared$'),
    ([EVAL, 'enroll', IMAGES, '--samples', '2'], 2, r'^ridgel-eval enroll: --samples needs an integer in 3\.\.20'),
    ([EVAL, 'enroll', IMAGES, '--res', '9000'], 2, r'^ridgel-eval enroll: --res needs an integer in 50\.\.5000'),
    ([SYNTH, OUT, '--fingers', '0'], 2, r"^ridgel-synth: --fingers needs an integer in 1\.\.9000, not '0'$"),
    ([SYNTH, OUT, '--impressions', '1001'], 2, r'^ridgel-synth: --impressions needs an integer in 1\.\.1000'),
    ([SYNTH, OUT, '--size', '10x10'], 2, r'^ridgel-synth: --size needs WxH with sides in 64\.\.4096'),
    ([SYNTH, OUT, '--seed', '-3'], 2, r'^ridgel-synth: --seed needs a whole number in 0\.\.'),
    ([SYNTH, OUT, '--period', '50'], 2, r'^ridgel-synth: --period needs a number of pixels in 5\.\.20'),
    # Every number is plain digits: no space, no sign, no exponent.
    ([SYNTH, OUT, '--fingers', ' 1'], 2, r"^ridgel-synth: --fingers needs an integer in 1\.\.9000, not ' 1'$"),
    ([SYNTH, OUT, '--impressions', '+1'], 2, r"^ridgel-synth: --impressions needs an integer in 1\.\.1000, not '\+1'$"),
    ([SYNTH, OUT, '--size', '+64x64'], 2, r"^ridgel-synth: --size needs WxH with sides in 64\.\.4096, not '\+64x64'$"),
    ([SYNTH, OUT, '--period', '9e0'], 2, r"^ridgel-synth: --period needs a number of pixels in 5\.\.20, not '9e0'$"),
    ([EVAL, 'extract', IMAGES, OUT, '--threads', ' 2'], 2,
     r"^ridgel-eval extract: --threads needs an integer in 0\.\.32, not ' 2'$"),
    ([EVAL, 'enroll', IMAGES, '--samples', '+3'], 2, r"^ridgel-eval enroll: --samples needs an integer in 3\.\.20, not '\+3'$"),
    # An option's value is its value, also when it reads like an option.
    ([EVAL, 'match', TEMPLATES, '--protocol', '-h'], 2, r"^ridgel-eval match: --protocol must be fvc or all, not '-h'$"),
    ([EVAL, 'extract', IMAGES, OUT, '--format', '--help'], 2,
     r"^ridgel-eval extract: --format must be 0, 1, 2, 3, 100, 200 or 201, not '--help'$"),
    ([SYNTH], 2, r'^ridgel-synth: expected OUTDIR'),
    ([DEMO], 2, r'^ridgel-demo: expected DIR'),
    ([DEMO, IMAGES, '--res', '0'], 2, r'^ridgel-demo: --res needs an integer in 50\.\.5000'),
    ([DEMO, '/nonexistent/dir'], 1, r'^ridgel-demo: cannot read folder /nonexistent/dir'),
    # display: every line names the file it is about; only BMP is written.
    ([EVAL, 'display', '/nonexistent.pgm', OUT + '.bmp'], 1,
     r'^ridgel-eval display: cannot open /nonexistent\.pgm: No such file or directory$'),
    ([EVAL, 'display', IMG, '/nonexistent/d.bmp'], 1,
     r'^ridgel-eval display: cannot create /nonexistent/d\.bmp: No such file or directory$'),
    # Images the tools do not read give the image's own reason, also as --against.
    ([EVAL, 'display', DRAWN, OUT + '.bmp'], 1, r'^ridgel-eval display: .*drawn\.bmp: only 8-bit palette BMP files are read$'),
    ([EVAL, 'display', IMG, OUT + '.bmp', '--against', DRAWN], 1,
     r'^ridgel-eval display: .*drawn\.bmp: only 8-bit palette BMP files are read$'),
    ([EVAL, 'display', os.path.join(WORK, 'deep.pgm'), OUT + '.bmp'], 1,
     r'^ridgel-eval display: .*deep\.pgm: PGM maxval must be 1\.\.255 \(8-bit only\)$'),
    ([EVAL, 'display', os.path.join(WORK, 'wide.pgm'), OUT + '.bmp'], 1,
     r'^ridgel-eval display: .*wide\.pgm: image of 20000x10 pixels: larger than the tool accepts \(16384 pixels a side at most\)$'),
    ([EVAL, 'display', os.path.join(WORK, 'empty.pgm'), OUT + '.bmp'], 1, r'^ridgel-eval display: .*empty\.pgm: empty file$'),
    ([EVAL, 'display', IMG, OUT + '.bmp', '--against', os.path.join(WORK, 'empty.pgm')], 1,
     r'^ridgel-eval display: .*empty\.pgm: empty file$'),
    ([EVAL, 'display', IMG, OUT + '.png'], 2, r'^ridgel-eval display: .*out\.png: only BMP output is written'),
    ([EVAL, 'display', os.path.join(WORK, 'noise.pgm'), OUT + '.bmp'], 1,
     r'^ridgel-eval display: .*noise\.pgm: extraction failed: -1\d\d \(RD_ERROR_'),
    ([EVAL, 'display', os.path.join(WORK, 'text.bmp'), OUT + '.bmp'], 1,
     r'^ridgel-eval display: .*text\.bmp: neither a binary PGM nor a BMP file$'),
    ([EVAL, 'display', IMG, OUT + '.bmp', '--against', os.path.join(WORK, 'text.bmp')], 1,
     r'^ridgel-eval display: .*text\.bmp: .*-8 \(RD_ERROR_INVALID_TEMPLATE\)$'),
    ([EVAL, 'display', IMG, OUT + '.bmp', '--against', '/nonexistent.tpt'], 1,
     r'^ridgel-eval display: cannot open /nonexistent\.tpt: No such file or directory$'),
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


def stems(folder, extension):
    """The FFF_I names of the files (not folders) of a folder with that extension."""
    return sorted(n[:-len(extension)] for n in os.listdir(folder)
                  if n.endswith(extension) and os.path.isfile(os.path.join(folder, n)))


def read_lines(path):
    with open(path) as f:
        return f.read().splitlines()


def unwritable_outdir_checks():
    # failed.txt taken by a folder: refused before any image is read.
    images = stems(IMAGES, '.pgm')
    taken = os.path.join(WORK, 'taken')
    os.makedirs(os.path.join(taken, 'failed.txt'))
    rc, out, err = run([EVAL, 'extract', IMAGES, taken])
    check(rc == 1 and out == '' and re.match(r'^ridgel-eval extract: cannot create .*failed\.txt: Is a directory$', err),
          'extract with failed.txt a folder: exit %d, %r, %r' % (rc, out[-600:], err))

    # Every template name taken by a folder: nothing is written and nothing claims it was.
    os.rmdir(os.path.join(taken, 'failed.txt'))
    for stem in images:
        os.makedirs(os.path.join(taken, stem + '.tpt'))
    rc, out, err = run([EVAL, 'extract', IMAGES, taken])
    check(rc == 1 and 'summary: %d images, 0 templates written to %s, %d failed' % (len(images), taken, len(images)) in out,
          'extract into taken names: exit %d, %r' % (rc, out[-600:]))
    check(len(re.findall(r'NOT WRITTEN: cannot create .*\.tpt: Is a directory$', out, re.M)) == len(images),
          'extract into taken names: every row says why it was not written: %r' % out)
    errors = err.splitlines()
    check(len(errors) == 1 and re.match(r'^ridgel-eval extract: %d templates not written \(101_1, .* and \d+ more\): '
                                        r'cannot create .*101_1\.tpt: Is a directory$' % len(images),
                                        errors[0]),
          'extract into taken names: error lines %r' % err)

    # One name taken: the other templates are written, the run fails, and failed.txt names the missing one.
    one = os.path.join(WORK, 'one_taken')
    os.makedirs(os.path.join(one, '101_1.tpt'))
    rc, out, err = run([EVAL, 'extract', IMAGES, one])
    check(rc == 1 and 'summary: %d images, %d templates written to %s, 1 failed' % (len(images), len(images) - 1, one) in out
          and re.match(r'^ridgel-eval extract: 1 template not written \(101_1\): cannot create ', err)
          and stems(one, '.tpt') == images[1:] and read_lines(os.path.join(one, 'failed.txt')) == ['101_1 not-written'],
          'extract with one name taken: exit %d, %r, %r' % (rc, out[-400:], err))


def reused_outdir_checks():
    # Extracting again into a folder of templates: an image that became unreadable loses its
    # template; the template of an image no longer in DIR is left as it is; the run, with some
    # images failed and the others written, exits 0.
    images = os.path.join(WORK, 'reused_images')
    folder = os.path.join(WORK, 'reused')
    shutil.copytree(IMAGES, images)
    shutil.copytree(TEMPLATES, folder)
    with open(os.path.join(images, '101_2.pgm'), 'w') as f:
        f.write('not an image\n')
    os.remove(os.path.join(images, '102_3.pgm'))
    rc, out, err = run([EVAL, 'extract', images, folder])
    check(rc == 0 and re.search(r'^101_2 +not read: ', out, re.M) is not None,
          'extract again, one image unreadable: exit %d, %r' % (rc, err))
    check(stems(folder, '.tpt') == ['101_1', '101_3', '102_1', '102_2', '102_3'],
          'extract again: templates %r' % stems(folder, '.tpt'))
    check(read_lines(os.path.join(folder, 'failed.txt')) == ['101_2 unreadable'],
          'extract again: failed.txt %r' % read_lines(os.path.join(folder, 'failed.txt')))
    # match scores the unreadable image as a rejection, not with its old template, and says why.
    rc, out, err = run([EVAL, 'match', folder])
    check(rc == 0 and re.search(r'^templates: 5 in .*reused \(1 image without one, in failed\.txt\), ', out, re.M)
          and '\n  2 pairs with a sample without a template, scored 0 (rejected); image not read: 101_2\n' in out,
          'match after extract again: %r' % out)


def nothing_read_checks():
    # A folder where no image can be read: exit 1, and the reason on standard error too.
    images = os.path.join(WORK, 'unreadable')
    os.makedirs(images)
    for stem in ('101_1', '101_2'):
        with open(os.path.join(images, stem + '.pgm'), 'w') as f:
            f.write('not an image\n')
    rc, out, err = run([EVAL, 'extract', images, os.path.join(WORK, 'unreadable_out')])
    check(rc == 1 and re.match(r'^ridgel-eval extract: nothing extracted: 2 images not read \(101_1, 101_2\): '
                               r'.*101_1\.pgm: neither a binary PGM nor a BMP file\n$', err) is not None,
          'extract of unreadable images: exit %d, %r' % (rc, err))


def pgm_pixels(path):
    with open(path, 'rb') as f:
        data = f.read()
    m = re.match(rb'P5\s+(\d+)\s+(\d+)\s+255\s', data)
    width, height = int(m.group(1)), int(m.group(2))
    return width, height, data[m.end():m.end() + width * height]


def write_pgm(path, width, height, pixels):
    with open(path, 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (width, height) + pixels)


def corner_image(folder):
    """A 128 x 128 corner of a print, with a few minutiae and no segments, as 101_1.pgm in
    folder: the top right corner of DB1_B 101_1, or without the data the top left corner of
    a synthetic print. Returns what it is."""
    source = os.path.join(DATA, 'fvc2002', 'DB1_B', '101_1.pgm')
    what = 'the top right corner of DB1_B 101_1'
    if not os.path.exists(source):
        prints = os.path.join(WORK, 'corner_source')
        rc, _, err = run([SYNTH, prints, '--fingers', '5', '--impressions', '1', '--seed', '3'])
        check(rc == 0, 'ridgel-synth: %r' % err)
        source = os.path.join(prints, '105_1.pgm')
        what = 'the top left corner of synthetic print 105_1 (no FVC data at %s)' % DATA
    width, height, pixels = pgm_pixels(source)
    left = width - 128 if 'right' in what else 0
    corner = b''.join(pixels[y * width + left:y * width + left + 128] for y in range(128))
    os.makedirs(folder)
    write_pgm(os.path.join(folder, '101_1.pgm'), 128, 128, corner)
    return what


def format_checks():
    # Each format gets what the library gives in it: formats 1 and 3 (0 is stored as 1) need
    # segments, format 2 and the records do not, so on a print with a few minutiae and no
    # segments format 2 succeeds where format 3 answers -115.
    images = os.path.join(WORK, 'corner')
    what = corner_image(images)
    results = {}
    for fmt in ('0', '1', '2', '3', '100', '200', '201'):
        folder = os.path.join(WORK, 'corner_%s' % fmt)
        rc, out, err = run([EVAL, 'extract', images, folder, '--format', fmt])
        row = re.search(r'^101_1 +128x128 +(\d|failed: -\d+)', out, re.M)
        results[fmt] = (rc, row.group(1) if row else None, os.path.exists(os.path.join(folder, '101_1.tpt')))
    if results['3'][1] != 'failed: -115':
        skipped.append('format 2 where format 3 fails: %s extracts in format 3 (%r)' % (what, results['3']))
        return
    for fmt, (rc, row, written) in sorted(results.items()):
        if fmt in ('0', '1', '3'):
            check(rc == 1 and row == 'failed: -115' and not written, '--format %s on %s: %r' % (fmt, what, results[fmt]))
        else:
            check(rc == 0 and row is not None and row.isdigit() and written,
                  '--format %s on %s: %r' % (fmt, what, results[fmt]))
    if results['2'][2]:
        with open(os.path.join(WORK, 'corner_2', '101_1.tpt'), 'rb') as f:
            record = f.read()
        check(record[:3] == b'\xa7\xff\x02' and len(record) == 8 + 3 * record[7], 'format 2 record %r' % record)


def broken_template_checks():
    # A template file no format reads is named where the failures are counted; with it and a
    # sample of failed.txt, all six queries have a mate and the rate counts them all.
    folder = os.path.join(WORK, 'broken')
    shutil.copytree(TEMPLATES, folder)
    with open(os.path.join(folder, '101_2.tpt'), 'wb') as f:
        f.write(b'not a template')
    os.remove(os.path.join(folder, '102_3.tpt'))
    with open(os.path.join(folder, 'failed.txt'), 'w') as f:
        f.write('102_3 -115\n')
    rc, out, err = run([EVAL, 'match', folder])
    lines = re.findall(r'^  \d+ verifications failed with .*$', out, re.M)
    check(rc == 0 and lines and all(re.match(r'^  \d+ verifications failed with -\d+ \(RD_ERROR_\w+\), scored 0; '
                                             r'the templates that fail: 101_2$', l) for l in lines),
          'match with a broken template: exit %d, %r' % (rc, out))
    rc, out, err = run([EVAL, 'identify', folder])
    check(rc == 0 and re.search(r'^  1 query not prepared: -\d+ \(RD_ERROR_\w+\): 101_2$', out, re.M)
          and re.search(r'^  \d+ identifications failed: -\d+ \(RD_ERROR_\w+\), with the candidate 101_2$', out, re.M),
          'identify with a broken template: exit %d, %r' % (rc, out))
    # 4 queries prepared, each against 4 candidates of which 101_2 fails: 12 answered, 4 failed, apart.
    check(re.search(r'^total: 12 identifications in [\d.]+ s wall: \d+ identifications/s on \d+ threads?; '
                    r'4 failed identifications apart$', out, re.M) is not None,
          'identify counts the failed identifications apart: %r' % out)
    rate = re.search(r'^rank-1 identification rate: [\d.]+% \(([0-4]) of 6 queries with a mate in the gallery; 2 of the '
                     r'misses could not be searched: 1 not prepared, 1 without a template\)$', out, re.M)
    check(rate is not None, 'identify counts every mated query: %r' % out)
    check(re.search(r'^  \d+ pairs with a sample without a template, scored 0 \(rejected\); '
                    r'extraction failed with -115 \(RD_ERROR_\w+\): 102_3$', run([EVAL, 'match', folder])[1], re.M)
          is not None, 'match names the kind of failure failed.txt records')


def short_template_checks():
    # An ISO record cut to 40 bytes fails as an unreadable template does, not as a whole one ending in zeros.
    folder = os.path.join(WORK, 'short')
    rc, _, err = run([EVAL, 'extract', IMAGES, folder, '--format', '200'])
    check(rc == 0, 'extract --format 200: exit %d, %r' % (rc, err))
    path = os.path.join(folder, '101_2.tpt')
    with open(path, 'rb') as f:
        record = f.read()
    with open(path, 'wb') as f:
        f.write(record[:40])
    rc, out, err = run([EVAL, 'match', folder])
    check(rc == 0 and re.search(r'^  2 verifications failed with -8 \(RD_ERROR_INVALID_TEMPLATE\), scored 0; '
                                r'the templates that fail: 101_2$', out, re.M) is not None,
          'match with a template cut short: exit %d, %r %r' % (rc, out, err))
    rc, out, err = run([EVAL, 'identify', folder])
    check(rc == 0 and re.search(r'^  1 query not prepared: -\d+ \(RD_ERROR_\w+\): 101_2$', out, re.M)
          and re.search(r'^  5 identifications failed: -8 \(RD_ERROR_INVALID_TEMPLATE\), with the candidate 101_2$',
                        out, re.M), 'identify with a template cut short: exit %d, %r %r' % (rc, out, err))
    rc, out, err = run([EVAL, 'display', IMG, os.path.join(WORK, 'short.bmp'), '--against', path])
    check(rc == 1 and re.match(r'^ridgel-eval display: .*101_2\.tpt: .*-8 \(RD_ERROR_INVALID_TEMPLATE\)$', err),
          'display against a template cut short: exit %d, %r' % (rc, err))


def tie_checks():
    # 102_1 is a copy of 101_2: query 101_1 scores the same against its mate and against
    # another finger, and query 101_2 finds its own copy under another finger; both miss.
    folder = os.path.join(WORK, 'tie')
    os.makedirs(folder)
    for source, name in (('101_1', '101_1'), ('101_2', '101_2'), ('101_2', '102_1')):
        shutil.copy(os.path.join(TEMPLATES, source + '.tpt'), os.path.join(folder, name + '.tpt'))
    rc, out, err = run([EVAL, 'identify', folder])
    check(rc == 0 and re.search(r'^rank-1 identification rate: 0\.00% \(0 of 2 queries with a mate in the gallery\)$',
                                out, re.M) is not None, 'identify with a tie: exit %d, %r %r' % (rc, out, err))
    _, out, _ = run([EVAL, 'identify', '--help'])
    check('a tie with another finger is a miss' in out, 'identify --help gives the rank-1 rule: %r' % out)


def option_value_checks():
    # "--scores -h" writes the scores to a file named -h, as "--scores=-h" does; -h alone asks for help.
    for argv in (['--scores', '-h'], ['--scores=-h']):
        p = subprocess.run([EVAL, 'match', TEMPLATES] + argv, cwd=WORK, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=300)
        scores = os.path.join(WORK, '-h')
        lines = read_lines(scores) if os.path.exists(scores) else []
        check(p.returncode == 0 and b'usage:' not in p.stdout and len(lines) == 7,
              'match %s: exit %d, %d lines in -h, %r' % (' '.join(argv), p.returncode, len(lines), p.stdout[:200]))
        if os.path.exists(scores):
            os.remove(scores)
    rc, out, err = run([EVAL, 'match', TEMPLATES, '--scores', os.path.join(WORK, 'help.csv'), '-h'])
    check(rc == 0 and out.startswith('usage: ridgel-eval match ') and not os.path.exists(os.path.join(WORK, 'help.csv')),
          'match ... -h: exit %d, %r' % (rc, out[:200]))
    # Counts agree with their nouns.
    rc, out, err = run([SYNTH, os.path.join(WORK, 'one'), '--fingers', '1', '--impressions', '1', '--size', '64x64'])
    check(rc == 0 and out.startswith('ridgel-synth: 1 finger x 1 impression ('), 'synth 1 x 1: %r %r' % (out, err))


def option_checks():
    # --option=value as well as --option value; more threads than images are reported.
    rc, out, err = run([EVAL, 'extract', IMAGES, os.path.join(WORK, 'res300'), '--res=300', '--threads=8'])
    check(rc == 0 and 'resolution 300 dpi' in out and 'threads 6 (8 asked; one per image at most)' in out,
          'extract --res=300 --threads=8: exit %d, %r %r' % (rc, out[:300], err))
    # Format 0 keeps no quality score: '-' unless a second extraction is asked for.
    rows = re.findall(r'^1\d\d_\d +\d+x\d+ +\d +(\S+) ', out, re.M)
    check("quality: '-', format 0 keeps no quality score" in out and len(rows) == 6 and set(rows) == {'-'},
          'extract in format 0: the quality column %r' % rows)
    rc, out, err = run([EVAL, 'extract', IMAGES, os.path.join(WORK, 'scored'), '--quality-score', 'always'])
    rows = re.findall(r'^1\d\d_\d +\d+x\d+ +\d +(\S+) ', out, re.M)
    check(rc == 0 and len(rows) == 6 and all(r.isdigit() for r in rows), '--quality-score always: %r' % rows)
    for command in ('extract', 'match', 'identify'):
        _, out, _ = run([EVAL, command, '--help'])
        check(re.search(r'--threads N +0\.\.32, ', out) is not None, '%s --help gives the --threads bound: %r' % (command, out))


def output_checked_first_checks():
    # An output the user may not write, or in a missing folder, is refused before the work:
    # nothing on standard output, as nothing was read, verified or drawn.
    read_only = os.path.join(WORK, 'read_only.csv')
    with open(read_only, 'w') as f:
        f.write('earlier\n')
    os.chmod(read_only, 0o444)
    folder = os.path.join(WORK, 'folder.bmp')
    os.makedirs(folder, exist_ok=True)
    as_user = []
    if os.getuid() == 0:  # root may write any file: run as nobody
        as_user = ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups', '--']
        if shutil.which('setpriv') is None:
            as_user = None
    cases = [
        ([], [EVAL, 'match', TEMPLATES, '--scores', '/nonexistent/scores.csv'],
         r'^ridgel-eval match: cannot create /nonexistent/scores\.csv: No such file or directory$'),
        (as_user, [EVAL, 'match', TEMPLATES, '--scores', read_only],
         r'^ridgel-eval match: cannot write .*read_only\.csv: Permission denied$'),
        ([], [EVAL, 'display', IMG, '/nonexistent/d.bmp'],
         r'^ridgel-eval display: cannot create /nonexistent/d\.bmp: No such file or directory$'),
        ([], [EVAL, 'match', TEMPLATES, '--scores', folder], r'^ridgel-eval match: cannot create .*folder\.bmp: Is a directory$'),
        ([], [EVAL, 'display', IMG, folder], r'^ridgel-eval display: cannot create .*folder\.bmp: Is a directory$'),
    ]
    for prefix, argv, pattern in cases:
        what = '%s %s refused first' % (argv[1], argv[-1])
        if prefix is None:
            skipped.append('%s: no setpriv to run as nobody' % what)
            continue
        rc, out, err = run(prefix + argv)
        check(rc == 1 and out == '' and re.match(pattern, err) is not None, '%s: exit %d, %r, %r' % (what, rc, out, err))
    with open(read_only, 'rb') as f:
        check(f.read() == b'earlier\n', 'the read-only scores file changed')


def display_to_standard_output_checks():
    # /dev/stdout takes the BMP whatever its name; display's own lines then go to standard error.
    p = subprocess.run([EVAL, 'display', IMG, '/dev/stdout'], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=300)
    with open(DRAWN, 'rb') as f:
        drawn = f.read()
    err = p.stderr.decode('utf-8', 'replace')
    check(p.returncode == 0 and p.stdout == drawn and re.search(r'^wrote /dev/stdout \(220x280\)$', err, re.M),
          'display to /dev/stdout: exit %d, %d bytes (%d drawn), %r' % (p.returncode, len(p.stdout), len(drawn), err))


def main():
    setup()
    help_checks()
    argument_checks()
    scores_file_check()
    output_checked_first_checks()
    display_to_standard_output_checks()
    unwritable_outdir_checks()
    reused_outdir_checks()
    nothing_read_checks()
    format_checks()
    broken_template_checks()
    short_template_checks()
    tie_checks()
    option_value_checks()
    option_checks()
    progress_checks()
    shutil.rmtree(WORK, ignore_errors=True)
    return report(failures, skipped)


if __name__ == '__main__':
    sys.exit(main())
