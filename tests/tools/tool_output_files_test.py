#!/usr/bin/env python3
"""What the tools do to the files they are told to write, one table of cases:
a device node or a FIFO is written and stays, and a full device fails the run
with exit 1; an earlier file stays whole when the new content cannot be written
(a file-size limit in the child, SIGXFSZ ignored) and is replaced, with its
permissions, when it can; a symbolic link stays a link and the file it leads
to gets the content (or is made); the file standard output goes to gets the
scores in their turn. Then extract into a folder with a link and a FIFO where
templates of unreadable images would be: it deletes only templates it wrote.
The system's /dev/full is only ever reached through a link in the test's own
folder, and both are checked to stay.

    tool_output_files_test.py EVAL SYNTH WORKDIR
"""
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import threading

from tool_test_report import report

EVAL, SYNTH, WORK = sys.argv[1:4]
IMAGES = os.path.join(WORK, 'images')
TEMPLATES = os.path.join(WORK, 'templates')
failures = []
skipped = []


def run(argv, preexec=None, stdout=subprocess.PIPE):
    p = subprocess.run(argv, stdout=stdout, stderr=subprocess.PIPE, timeout=300, preexec_fn=preexec)
    out = p.stdout.decode('utf-8', 'replace') if p.stdout is not None else ''
    return p.returncode, out, p.stderr.decode('utf-8', 'replace')


def check(ok, what):
    if not ok:
        failures.append(what)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def size_limited():
    # The new content cannot be written whole; the write fails instead of killing the tool.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (16, 16))


def usual_umask():
    os.umask(0o022)


class FifoReader:
    """Reads a FIFO to its end in a thread; released if the tool never opens it."""

    def __init__(self, path):
        self.path, self.data = path, None
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        with open(self.path, 'rb') as f:
            self.data = f.read()

    def finish(self):
        self.thread.join(10)
        if self.thread.is_alive():  # no writer came: open it once so the reader ends
            os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
            self.thread.join(10)
        return self.data


def char_device(path):
    st = os.stat(path)
    return stat.S_ISCHR(st.st_mode), st.st_rdev


FULL = char_device('/dev/full')  # what the system's /dev/full must still be at the end

# Each case: name, make(folder) -> (the path given to --scores, state for check), the child's set-up,
# where standard output goes ('pipe' or a file name), the exit status, and check(folder, path,
# state, out, err, scores) -> a list of what is wrong. `scores` is the content a plain new file gets.


def make_device(folder):
    path = os.path.join(folder, 'full')
    os.mknod(path, stat.S_IFCHR | 0o600, FULL[1])  # needs root; skipped otherwise
    return path, None


def check_device(folder, path, state, out, err, scores):
    return [] if char_device(path) == (True, FULL[1]) else ['the device node is gone or changed']


def make_full_link(folder):
    path = os.path.join(folder, 'scores.csv')
    os.symlink('/dev/full', path)
    return path, None


def check_full_link(folder, path, state, out, err, scores):
    wrong = []
    if not (os.path.islink(path) and os.readlink(path) == '/dev/full'):
        wrong.append('the link to /dev/full is gone')
    if char_device('/dev/full') != FULL:
        wrong.append('/dev/full changed')
    return wrong


def make_fifo(folder):
    path = os.path.join(folder, 'scores.fifo')
    os.mkfifo(path)
    return path, FifoReader(path)


def check_fifo(folder, path, reader, out, err, scores):
    data = reader.finish()
    wrong = [] if stat.S_ISFIFO(os.lstat(path).st_mode) else ['the FIFO is gone']
    return wrong + ([] if data == scores else ['the reader got %r' % data])


def make_earlier(folder, mode=0o640):
    path = os.path.join(folder, 'scores.csv')
    write(path, b'earlier scores\n')
    os.chmod(path, mode)
    return path, None


def check_earlier_kept(folder, path, state, out, err, scores):
    wrong = [] if read(path) == b'earlier scores\n' else ['the earlier file became %r' % read(path)]
    return wrong + ([] if os.listdir(folder) == ['scores.csv'] else ['left in the folder: %r' % os.listdir(folder)])


def check_replaced(folder, path, state, out, err, scores):
    wrong = [] if read(path) == scores else ['the file holds %r' % read(path)]
    if stat.S_IMODE(os.stat(path).st_mode) != 0o640:
        wrong.append('permissions %o, not the earlier 640' % stat.S_IMODE(os.stat(path).st_mode))
    return wrong + ([] if os.listdir(folder) == ['scores.csv'] else ['left in the folder: %r' % os.listdir(folder)])


def make_new(folder):
    return os.path.join(folder, 'scores.csv'), None


def check_new(folder, path, state, out, err, scores):
    mode = stat.S_IMODE(os.stat(path).st_mode)
    return [] if read(path) == scores and mode == 0o644 else ['new file %o %r' % (mode, read(path))]


def make_link(folder, target_exists=True):
    if target_exists:
        write(os.path.join(folder, 'target.csv'), b'earlier scores\n')
    path = os.path.join(folder, 'scores.csv')
    os.symlink('target.csv', path)
    return path, None


def check_link(folder, path, state, out, err, scores):
    target = os.path.join(folder, 'target.csv')
    wrong = [] if os.path.islink(path) and os.readlink(path) == 'target.csv' else ['the link is gone']
    wrong += [] if not os.path.islink(target) and read(target) == scores else ['the target holds %r' % read(target)]
    return wrong + ([] if sorted(os.listdir(folder)) == ['scores.csv', 'target.csv'] else
                    ['left in the folder: %r' % os.listdir(folder)])


def check_stdout_file(folder, path, state, out, err, scores):
    printed = read(os.path.join(folder, 'out.txt'))
    at = printed.find(scores)
    if at < 0 or not printed.startswith(b'ridgel-eval match:') or b'\nscore quantiles:' not in printed[at + len(scores):]:
        return ['standard output, a file, holds %r' % printed]
    return []


NO_SPACE = r'^ridgel-eval match: cannot write .*: No space left on device$'
CASES = [
    ('a device node (a full one, made here) stays; exit 1', make_device, None, 'pipe', 1, NO_SPACE, check_device),
    ('a link to /dev/full: both stay; exit 1', make_full_link, None, 'pipe', 1, NO_SPACE, check_full_link),
    ('a FIFO is written and stays', make_fifo, None, 'pipe', 0, None, check_fifo),
    ('an earlier file stays whole under a file-size limit', make_earlier, size_limited, 'pipe', 1,
     r'^ridgel-eval match: cannot write .*scores\.csv: File too large$', check_earlier_kept),
    ('an earlier file is replaced, keeping its permissions', make_earlier, None, 'pipe', 0, None, check_replaced),
    ('a new file gets the usual permissions', make_new, usual_umask, 'pipe', 0, None, check_new),
    ('a link stays and its file gets the content', make_link, None, 'pipe', 0, None, check_link),
    ('a link to nothing stays and its file is made', lambda f: make_link(f, False), None, 'pipe', 0, None, check_link),
    ('/dev/stdout, a file: the scores in their turn', lambda f: ('/dev/stdout', None), None, 'out.txt', 0, None,
     check_stdout_file),
]


def output_checks():
    reference = os.path.join(WORK, 'reference.csv')
    rc, _, err = run([EVAL, 'match', TEMPLATES, '--scores', reference])
    assert rc == 0, err
    scores = read(reference)
    for number, (name, make, preexec, stdout, status, pattern, check_case) in enumerate(CASES):
        folder = os.path.join(WORK, 'case%d' % number)
        os.makedirs(folder)
        try:
            path, state = make(folder)
        except PermissionError as e:
            skipped.append('%s: %s' % (name, e))
            continue
        argv = [EVAL, 'match', TEMPLATES, '--scores', path]
        if stdout == 'pipe':
            rc, out, err = run(argv, preexec)
        else:
            with open(os.path.join(folder, stdout), 'wb') as f:
                rc, out, err = run(argv, preexec, stdout=f)
        try:
            wrong = check_case(folder, path, state, out, err, scores)
        except OSError as e:  # what should be there is not
            wrong = [str(e)]
        if rc != status:
            wrong.append('exit %d, expected %d' % (rc, status))
        if pattern is not None and re.search(pattern, err, re.M) is None:
            wrong.append('stderr %r does not match %r' % (err, pattern))
        if pattern is None and err:
            wrong.append('stderr %r' % err)
        check(not wrong, '%s: %s' % (name, '; '.join(wrong)))


def extract_removal_checks():
    # Images 101_2 and 102_2 become unreadable; where their templates were, OUTDIR holds a link to a
    # file and a FIFO, which extract never wrote: both stay, and the link, whose file match would
    # read, fails the run.
    images = os.path.join(WORK, 'removal_images')
    folder = os.path.join(WORK, 'removal')
    shutil.copytree(IMAGES, images)
    shutil.copytree(TEMPLATES, folder)
    for stem in ('101_2', '102_2'):
        write(os.path.join(images, stem + '.pgm'), b'not an image\n')
    os.rename(os.path.join(folder, '101_2.tpt'), os.path.join(WORK, 'kept.tpt'))
    os.symlink(os.path.join(WORK, 'kept.tpt'), os.path.join(folder, '101_2.tpt'))
    os.remove(os.path.join(folder, '102_2.tpt'))
    os.mkfifo(os.path.join(folder, '102_2.tpt'))
    kept = read(os.path.join(WORK, 'kept.tpt'))
    rc, out, err = run([EVAL, 'extract', images, folder])
    check(rc == 1 and re.match(r'^ridgel-eval extract: 1 image without a template keeps an earlier one \(101_2\): '
                               r'.*101_2\.tpt is a symbolic link to a file, left as it is$', err) is not None,
          'extract with a link where a template goes: exit %d, %r' % (rc, err))
    check(os.path.islink(os.path.join(folder, '101_2.tpt')) and read(os.path.join(WORK, 'kept.tpt')) == kept,
          'extract deleted or changed the link or its file')
    check(stat.S_ISFIFO(os.lstat(os.path.join(folder, '102_2.tpt')).st_mode), 'extract deleted the FIFO')


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    rc, _, err = run([SYNTH, IMAGES, '--fingers', '2', '--impressions', '3', '--size', '220x280', '--seed', '5'])
    assert rc == 0, err
    rc, _, err = run([EVAL, 'extract', IMAGES, TEMPLATES, '--threads', '2'])
    assert rc == 0, err
    output_checks()
    extract_removal_checks()
    check(char_device('/dev/full') == FULL, '/dev/full changed')
    shutil.rmtree(WORK, ignore_errors=True)
    return report(failures, skipped)


if __name__ == '__main__':
    sys.exit(main())
