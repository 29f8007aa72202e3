#!/usr/bin/env python3
"""What the tools do to the files they are told to write, one table of cases
through match --scores: a device node or a FIFO is written and stays, and a full
device fails the run with exit 1; an earlier file stays whole when the new
content cannot be written (a file-size limit in the child, SIGXFSZ ignored or not) or
when SIGINT, SIGTERM or SIGHUP ends the tool at the rename (strace fails the
rename and sends the signal), and no new file is left; it is replaced, with its
permissions, when it can; a read-only file is refused and stays (as a user
other than root); another user's file keeps its owner, group and set-id bits
(as root), and one that user may write is rewritten in place, as is a file in a
folder the user may not write and a bind-mounted file (as root); a file with two
links keeps them; a symbolic link stays a link and the file it leads to gets
the content (or is made); /dev/stdout, /dev/stderr and /dev/fd/N get the scores
through the descriptor, appending where it appends. On a full disk (a tmpfs,
as root) each path that rewrites in place (two links, a group the user cannot
give, a closed folder, a bind mount) refuses and keeps the earlier file whole.
Then extract: it deletes only templates it wrote, and into a full disk keeps
the earlier template, listed in failed.txt, or set aside as FFF_I.tpt.earlier,
which match does not read, and says so. Then ridgel-synth refuses a
print name that holds what it did not write (the user's file, a read-only
print, a link, a FIFO) and writes nothing. The system's /dev/full is only ever
reached through a link in the test's own folder, and both are checked to stay.
Cases the machine cannot show (no root, no strace) are listed as SKIPPED.

    tool_output_files_test.py EVAL SYNTH WORKDIR
"""
import collections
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


def size_limited_by_signal():
    # As under a shell's ulimit -f: the tool is ended by SIGXFSZ in the middle of its write.
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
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


def make_read_only(folder):
    os.chmod(folder, 0o777)  # the folder is writable: only the file is not
    return make_earlier(folder, 0o444)


def check_read_only(folder, path, state, out, err, scores):
    wrong = check_earlier_kept(folder, path, state, out, err, scores)
    mode = stat.S_IMODE(os.stat(path).st_mode)
    return wrong + ([] if mode == 0o444 else ['mode became %o' % mode])


def make_owned_by_nobody(mode):
    def make(folder):
        path, _ = make_earlier(folder, mode)
        os.chown(path, NOBODY.pw_uid, NOBODY.pw_gid)
        os.chmod(path, mode)  # chown clears set-id bits
        return path, mode
    return make


def check_owner_kept(folder, path, mode, out, err, scores):
    st = os.stat(path)
    wrong = [] if read(path) == scores else ['the file holds %r' % read(path)]
    if (st.st_uid, st.st_gid) != (NOBODY.pw_uid, NOBODY.pw_gid):
        wrong.append('owner %d:%d, not nobody' % (st.st_uid, st.st_gid))
    if stat.S_IMODE(st.st_mode) != mode:
        wrong.append('mode %o, not %o' % (stat.S_IMODE(st.st_mode), mode))
    return wrong + ([] if os.listdir(folder) == ['scores.csv'] else ['left in the folder: %r' % os.listdir(folder)])


def make_others_writable(folder):
    # root's file that nobody may write, in nobody's folder: a new file would be nobody's.
    os.chmod(folder, 0o777)
    path, _ = make_earlier(folder, 0o666)
    return path, os.stat(path).st_ino


def check_rewritten_in_place(folder, path, inode, out, err, scores):
    st = os.stat(path)
    wrong = [] if read(path) == scores else ['the file holds %r' % read(path)]
    if st.st_ino != inode or st.st_uid != os.getuid():
        wrong.append('the file was replaced (owner %d)' % st.st_uid)
    return wrong + ([] if os.listdir(folder) == ['scores.csv'] else ['left in the folder: %r' % os.listdir(folder)])


def make_in_closed_folder(folder):
    # The user may write the file but not the folder: no new file can be made beside it.
    path, _ = make_earlier(folder, 0o666)
    os.chmod(folder, 0o555)
    return path, os.stat(path).st_ino


def check_in_closed_folder(folder, path, inode, out, err, scores):
    os.chmod(folder, 0o755)
    return check_rewritten_in_place(folder, path, inode, out, err, scores)


def make_bind_mount(folder):
    # The container pattern -v host.csv:/out/scores.csv: rename refuses to replace a mount point.
    host = folder + '.host.csv'
    write(host, b'earlier scores\n')
    path, _ = make_earlier(folder)
    if subprocess.run(['mount', '--bind', host, path], stderr=subprocess.DEVNULL).returncode != 0:
        raise PermissionError('mount --bind refused')
    return path, host


def check_bind_mount(folder, path, host, out, err, scores):
    seen = read(path)
    subprocess.run(['umount', path])
    wrong = [] if seen == scores and read(host) == scores else ['the mounted file holds %r' % read(host)]
    return wrong + ([] if os.listdir(folder) == ['scores.csv'] else ['left in the folder: %r' % os.listdir(folder)])


def make_log(folder):
    write(os.path.join(folder, 'log.txt'), b'earlier log\n')
    return '/dev/stderr', os.stat(os.path.join(folder, 'log.txt')).st_ino


def make_descriptor(folder):
    log = os.path.join(folder, 'log.txt')
    write(log, b'earlier log\n')
    fd = os.open(log, os.O_WRONLY | os.O_APPEND)
    return '/dev/fd/%d' % fd, os.stat(log).st_ino


def check_appended(folder, path, inode, out, err, scores):
    log = os.path.join(folder, 'log.txt')
    wrong = [] if read(log) == b'earlier log\n' + scores else ['the log holds %r' % read(log)[:200]]
    if os.stat(log).st_ino != inode:
        wrong.append('the log was replaced')
    return wrong + ([] if os.listdir(folder) == ['log.txt'] else ['left in the folder: %r' % os.listdir(folder)])


def make_two_links(folder):
    path, _ = make_earlier(folder)
    os.link(path, os.path.join(folder, 'other.csv'))
    return path, None


def check_two_links(folder, path, state, out, err, scores):
    other = os.path.join(folder, 'other.csv')
    wrong = [] if read(path) == scores and os.path.samefile(path, other) else ['the links were split']
    return wrong + ([] if sorted(os.listdir(folder)) == ['other.csv', 'scores.csv'] else
                    ['left in the folder: %r' % os.listdir(folder)])


def default_signals():
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def interrupted_by(signal_number):
    # strace fails the rename of the new file and sends the signal then: the tool ends by that
    # signal with its new file whole beside the target, as if interrupted at that moment.
    def argv_prefix():
        return ['strace', '-f', '-qq', '-o', '/dev/null', '-e', 'trace=rename,renameat,renameat2',
                '-e', 'inject=rename,renameat,renameat2:error=EINTR:signal=%d' % signal_number]
    return argv_prefix


NOBODY = None
try:
    import pwd
    NOBODY = pwd.getpwnam('nobody')
except (ImportError, KeyError):
    pass

NO_SPACE = r'^ridgel-eval match: cannot write .*: No space left on device$'
DENIED = r'^ridgel-eval match: cannot write .*scores\.csv: Permission denied$'
Case = collections.namedtuple('Case', 'name make check status pattern preexec stdout stderr user prefix')
Case.__new__.__defaults__ = (0, None, None, 'pipe', 'pipe', None, None)
CASES = [
    Case('a device node (a full one, made here) stays; exit 1', make_device, check_device, 1, NO_SPACE),
    Case('a link to /dev/full: both stay; exit 1', make_full_link, check_full_link, 1, NO_SPACE),
    Case('a FIFO is written and stays', make_fifo, check_fifo),
    Case('an earlier file stays whole under a file-size limit', make_earlier, check_earlier_kept, 1,
         r'^ridgel-eval match: cannot write .*scores\.csv: File too large$', size_limited),
    Case('SIGXFSZ under a file-size limit: the target stays whole, no new file is left', make_earlier,
         check_earlier_kept, -signal.SIGXFSZ, preexec=size_limited_by_signal),
    Case('an earlier file is replaced, keeping its permissions', make_earlier, check_replaced),
    Case('a new file gets the usual permissions', make_new, check_new, preexec=usual_umask),
    Case('a link stays and its file gets the content', make_link, check_link),
    Case('a link to nothing stays and its file is made', lambda f: make_link(f, False), check_link),
    Case('/dev/stdout, a file: the scores in their turn', lambda f: ('/dev/stdout', None), check_stdout_file,
         stdout='out.txt'),
    Case('/dev/stderr appending to a log: appended', make_log, check_appended, stderr='log.txt'),
    Case('/dev/fd/N appending to a log: appended', make_descriptor, check_appended),
    Case('a file with two links: both get the content', make_two_links, check_two_links),
    Case('a read-only file in a writable folder is refused and stays', make_read_only, check_read_only, 1, DENIED,
         user='user'),
    Case("another user's file keeps its owner, group and mode", make_owned_by_nobody(0o600), check_owner_kept,
         user='root'),
    Case("another user's set-id file keeps its owner and set-id bits", make_owned_by_nobody(0o6755),
         check_owner_kept, user='root'),
    Case("another user's file the user may write is rewritten in place", make_others_writable,
         check_rewritten_in_place, user='nobody'),
    Case('a writable file in a folder the user may not write is rewritten in place', make_in_closed_folder,
         check_in_closed_folder, user='user'),
    Case('a bind-mounted file is rewritten in place', make_bind_mount, check_bind_mount, user='root'),
] + [Case('%s at the rename: the target stays whole, no new file is left' % signal.Signals(number).name,
          make_earlier, check_earlier_kept, -number, preexec=default_signals, prefix=interrupted_by(number))
     for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]


def as_user(user):
    """The argv prefix that runs a tool as user, or the reason it cannot: 'root'; 'nobody'; 'user',
    a user that is not root (nobody when the test runs as root, else the test's own user)."""
    if user is None:
        return [], None
    if user == 'root':
        return ([], None) if os.getuid() == 0 else (None, 'needs root')
    if user == 'user' and os.getuid() != 0:
        return [], None
    if user == 'nobody' and os.getuid() != 0:
        return None, 'needs root to run as nobody'
    if NOBODY is None or shutil.which('setpriv') is None:
        return None, 'no nobody user or no setpriv'
    return ['setpriv', '--reuid=%d' % NOBODY.pw_uid, '--regid=%d' % NOBODY.pw_gid, '--clear-groups', '--'], None


def run_case(case, folder, path):
    prefix, why = as_user(case.user)
    if prefix is None:
        return None, None, None, why
    if case.prefix is not None:
        if shutil.which('strace') is None:
            return None, None, None, 'no strace'
        prefix = prefix + case.prefix()
    argv = prefix + [EVAL, 'match', TEMPLATES, '--scores', path]
    fds = (int(path[len('/dev/fd/'):]),) if path.startswith('/dev/fd/') else ()
    streams = {}
    for key, where, mode in (('stdout', case.stdout, 'wb'), ('stderr', case.stderr, 'ab')):
        streams[key] = subprocess.PIPE if where == 'pipe' else open(os.path.join(folder, where), mode)
    try:
        p = subprocess.run(argv, timeout=300, preexec_fn=case.preexec, pass_fds=fds, **streams)
    finally:
        for stream in streams.values():
            if stream is not subprocess.PIPE:
                stream.close()
        for fd in fds:
            os.close(fd)
    decode = lambda b: b.decode('utf-8', 'replace') if b is not None else ''
    return p.returncode, decode(p.stdout), decode(p.stderr), None


def output_checks():
    reference = os.path.join(WORK, 'reference.csv')
    rc, _, err = run([EVAL, 'match', TEMPLATES, '--scores', reference])
    assert rc == 0, err
    scores = read(reference)
    for number, case in enumerate(CASES):
        folder = os.path.join(WORK, 'case%d' % number)
        os.makedirs(folder)
        try:
            path, state = case.make(folder)
        except PermissionError as e:
            skipped.append('%s: %s' % (case.name, e))
            continue
        rc, out, err, why = run_case(case, folder, path)
        if why is not None:
            skipped.append('%s: %s' % (case.name, why))
            continue
        try:
            wrong = case.check(folder, path, state, out, err, scores)
        except OSError as e:  # what should be there is not
            wrong = [str(e)]
        if rc != case.status:
            wrong.append('exit %d, expected %d' % (rc, case.status))
        if case.pattern is not None and re.search(case.pattern, err, re.M) is None:
            wrong.append('stderr %r does not match %r' % (err, case.pattern))
        if case.pattern is None and err:
            wrong.append('stderr %r' % err)
        check(not wrong, '%s: %s' % (case.name, '; '.join(wrong)))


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
    # failed.txt lists both images: match scores them as rejections, never with the file the link leads to.
    mrc, mout, merr = run([EVAL, 'match', folder])
    check(mrc == 0 and 'image not read: 101_2, 102_2' in mout,
          'match scored the template an image without one keeps: %d %r %r' % (mrc, mout, merr))


class FullDisk:
    """A small tmpfs at `where`, filled up by fill() (root only): PermissionError otherwise."""

    def __init__(self, where):
        self.where = where
        os.makedirs(where)
        if os.getuid() != 0 or subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=256k,mode=0777', 'tmpfs', where],
                                              stderr=subprocess.DEVNULL).returncode != 0:
            os.rmdir(where)
            raise PermissionError('needs root to mount a tmpfs')

    def fill(self):
        fd = os.open(os.path.join(self.where, 'fill'), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(fd, bytes(4096)) > 0:
                pass
        except OSError:  # no space left
            pass
        finally:
            os.close(fd)

    def remove(self):
        subprocess.run(['umount', self.where])
        os.rmdir(self.where)


def full_disk_fallback_checks():
    # Where the new file cannot stand for the earlier one, the file is rewritten in place, but only
    # once the new content (display's BMP, far larger than the earlier file) has room: on a full
    # disk each fallback refuses and the earlier file stays whole.
    image = os.path.join(IMAGES, '101_1.pgm')

    def two_links(disk, folder):
        path = os.path.join(disk, 'drawn.bmp')
        write(path, b'earlier drawing')
        os.link(path, os.path.join(disk, 'other.bmp'))
        return path, [path, os.path.join(disk, 'other.bmp')]

    def group_not_given(disk, folder):
        # nobody's file whose group (root) nobody is not in: the new file beside it cannot take it.
        path = os.path.join(disk, 'drawn.bmp')
        write(path, b'earlier drawing')
        os.chown(path, NOBODY.pw_uid, 0)
        os.chmod(path, 0o644)
        return path, [path]

    def closed_folder(disk, folder):
        closed = os.path.join(disk, 'closed')
        os.makedirs(closed)
        path = os.path.join(closed, 'drawn.bmp')
        write(path, b'earlier drawing')
        os.chmod(path, 0o666)
        os.chmod(closed, 0o555)
        return path, [path]

    def bind_mounted(disk, folder):
        # The file beside the mount point is made on another disk; the rename over it is refused.
        host = os.path.join(disk, 'host.bmp')
        write(host, b'earlier drawing')
        path = os.path.join(folder, 'drawn.bmp')
        write(path, b'')
        if subprocess.run(['mount', '--bind', host, path], stderr=subprocess.DEVNULL).returncode != 0:
            raise PermissionError('mount --bind refused')
        return path, [host]

    cases = [('a file with two links', two_links, 'root'),
             ('a group the user cannot give', group_not_given, 'nobody'),
             ('a folder the user may not write', closed_folder, 'nobody'),
             ('a bind-mounted file', bind_mounted, 'root')]
    for number, (name, make, user) in enumerate(cases):
        what = 'in place on a full disk, %s' % name
        folder = os.path.join(WORK, 'fallback%d' % number)
        os.makedirs(folder)
        try:
            disk = FullDisk(os.path.join(folder, 'disk'))
        except PermissionError as e:
            skipped.append('%s: %s' % (what, e))
            continue
        try:
            prefix, why = as_user(user)
            path, earlier = make(disk.where, folder)
            listed = sorted(os.listdir(disk.where))
            disk.fill()
            if prefix is None:
                skipped.append('%s: %s' % (what, why))
                continue
            rc, _, err = run(prefix + [EVAL, 'display', image, path])
            wrong = ['%s holds %r' % (p, read(p)[:40]) for p in earlier if read(p) != b'earlier drawing']
            if rc != 1 or re.search(r'^ridgel-eval display: cannot write .*: No space left on device$', err, re.M) is None:
                wrong.append('exit %d, %r' % (rc, err))
            if sorted(os.listdir(disk.where)) != sorted(listed + ['fill']) or sorted(os.listdir(folder)) != sorted(
                    ['disk'] + (['drawn.bmp'] if make is bind_mounted else [])):
                wrong.append('left: %r %r' % (os.listdir(disk.where), os.listdir(folder)))
            check(not wrong, '%s: %s' % (what, '; '.join(wrong)))
        except PermissionError as e:
            skipped.append('%s: %s' % (what, e))
        finally:
            if os.path.ismount(os.path.join(folder, 'drawn.bmp')):
                subprocess.run(['umount', os.path.join(folder, 'drawn.bmp')])
            disk.remove()


def extract_full_disk_checks():
    # A file-size limit stands for a full disk. First only the largest template cannot be written:
    # its earlier one stays, failed.txt lists it and match leaves it out. Then failed.txt cannot be
    # written either, under the limit and (as root) on a full tmpfs: every earlier template keeps
    # its bytes as FFF_I.tpt.earlier, which match does not read, and the message says so.
    sizes = {n[:-4]: os.path.getsize(os.path.join(TEMPLATES, n)) for n in os.listdir(TEMPLATES) if n.endswith('.tpt')}
    limit = max(sizes.values()) - 1
    largest = sorted(n for n in sizes if sizes[n] > limit)
    for number, (limit, listed) in enumerate(((limit, True), (16, False), (None, False))):
        folder = os.path.join(WORK, 'full%d' % number)
        disk = None
        if limit is None:
            try:
                disk = FullDisk(folder)
            except PermissionError as e:
                skipped.append('extract into a full tmpfs: %s' % e)
                continue
            shutil.rmtree(folder + '.copy', ignore_errors=True)
            shutil.copytree(TEMPLATES, folder + '.copy')
            for name in os.listdir(folder + '.copy'):
                shutil.copy(os.path.join(folder + '.copy', name), folder)
            shutil.rmtree(folder + '.copy')
        else:
            shutil.copytree(TEMPLATES, folder)
        stems = largest if listed else sorted(sizes)
        for stem in stems:
            write(os.path.join(folder, stem + '.tpt'), b'earlier template')

        def limited(limit=limit):
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        if disk is not None:
            disk.fill()
        rc, out, err = run([EVAL, 'extract', IMAGES, folder], limited if disk is None else None)
        names = ', '.join(stems[:5]) + (' and %d more' % (len(stems) - 5) if len(stems) > 5 else '')
        what = 'extract into a full disk (%s)' % ('failed.txt written' if listed else 'failed.txt not written')
        reason = 'File too large' if disk is None else 'No space left on device'
        if listed:
            kept = all(read(os.path.join(folder, s + '.tpt')) == b'earlier template' for s in stems)
            check(kept, '%s: the earlier template is gone or changed' % what)
            expected = (r'^ridgel-eval extract: 1 template not written \(%s\): cannot write .*: %s; '
                        r'failed\.txt lists it, so that match leaves out the earlier template kept \(%s\)$'
                        % (names, reason, names))
            check(read(os.path.join(folder, 'failed.txt')) == b''.join(b'%s not-written\n' % s.encode() for s in stems),
                  '%s: failed.txt holds %r' % (what, read(os.path.join(folder, 'failed.txt'))))
            mrc, mout, merr = run([EVAL, 'match', folder])
            check(mrc == 0 and 'template not written: %s' % names in mout,
                  '%s: match did not leave out the earlier template: %d %r %r' % (what, mrc, mout, merr))
        else:
            what += ' (%s)' % reason
            left = [n for n in os.listdir(folder) if n.endswith('.tpt')]
            check(not left, '%s: templates left: %r' % (what, left))
            kept = all(os.path.exists(os.path.join(folder, s + '.tpt.earlier')) and
                       read(os.path.join(folder, s + '.tpt.earlier')) == b'earlier template' for s in stems)
            check(kept, '%s: an earlier template is gone or changed' % what)
            expected = (r'^ridgel-eval extract: %d templates not written \(%s\): cannot write .*: %s; '
                        r'the earlier templates of %s were renamed FFF_I\.tpt\.earlier, which match does not read, '
                        r'as failed\.txt could not list them$' % (len(stems), names, reason, names))
            mrc, mout, merr = run([EVAL, 'match', folder])
            check(mrc == 1 and re.match(r'^ridgel-eval match: no FFF_I\.tpt pairs in ', merr) is not None,
                  '%s: match read the earlier templates: %d %r' % (what, mrc, merr))
        check(rc == 1 and re.search(expected, err, re.M) is not None, '%s: exit %d, %r' % (what, rc, err))
        hidden = [n for n in os.listdir(folder) if n.startswith('.')]
        check(not hidden, '%s: left in the folder: %r' % (what, hidden))
        if disk is not None:
            disk.remove()


def snapshot(folder):
    """What a folder holds: each name with its kind and its bytes or link."""
    state = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        st = os.lstat(path)
        if stat.S_ISLNK(st.st_mode):
            state[name] = ('link', os.readlink(path))
        elif stat.S_ISREG(st.st_mode):
            state[name] = ('file', stat.S_IMODE(st.st_mode), read(path))
        else:
            state[name] = ('other', stat.S_IFMT(st.st_mode))
    return state


def synth_checks():
    # ridgel-synth into the folder of an earlier run (2 x 2, seed 5) with one of its print names
    # turned into something it did not write: refused, naming it, with nothing written; a FIFO is
    # never opened. Then the earlier run's own prints are replaced.
    earlier = os.path.join(WORK, 'synth_earlier')
    synth = [SYNTH, '--fingers', '2', '--impressions', '2', '--size', '220x280']
    rc, _, err = run([synth[0], earlier] + synth[1:] + ['--seed', '5'])
    assert rc == 0, err
    elsewhere = os.path.join(WORK, 'elsewhere.pgm')
    write(elsewhere, b'P5\n1 1\n255\n\x00')

    def replace_with(action):
        def prepare(folder):
            os.remove(os.path.join(folder, '101_1.pgm'))
            action(os.path.join(folder, '101_1.pgm'))
        return prepare

    def read_only(folder):
        if os.getuid() == 0:  # the folder is the user's, nobody's
            for name in [''] + os.listdir(folder):
                os.chown(os.path.join(folder, name), NOBODY.pw_uid, NOBODY.pw_gid)
        os.chmod(os.path.join(folder, '101_1.pgm'), 0o444)

    def legacy(folder):
        os.remove(os.path.join(folder, '.ridgel-synth-prints'))

    def one_more(folder):
        write(os.path.join(folder, '102_3.pgm'), b'the user\'s own')

    cases = [
        ("the user's own file", replace_with(lambda p: write(p, b'P5\n1 1\n255\n\x00')), None,
         r'101_1\.pgm has changed since ridgel-synth wrote it; move it away'),
        ('a read-only print', read_only, 'user', r'cannot write .*/101_1\.pgm: Permission denied; move it away'),
        ('a link to a file elsewhere', replace_with(lambda p: os.symlink(elsewhere, p)), None,
         r'101_1\.pgm is a symbolic link; move it away'),
        ('a FIFO', replace_with(os.mkfifo), None, r'101_1\.pgm is not a regular file; move it away'),
        ('a folder of an earlier version, without a record', legacy, None,
         r'101_1\.pgm is not known to be a ridgel-synth print \(the folder has no record of its prints, '
         r'\.ridgel-synth-prints, which versions before this one did not keep\) \(4 files under this run\'s names '
         r'refused: 101_1\.pgm, 101_2\.pgm, 102_1\.pgm and 1 more\); move them away'),
        ('a file under a name the earlier run did not write', one_more, None,
         r'102_3\.pgm was not written by ridgel-synth \(not in its record, \.ridgel-synth-prints\); move it away'),
    ]
    for number, (name, prepare, user, pattern) in enumerate(cases):
        what = 'synth over %s' % name
        prefix, why = as_user(user) if user else ([], None)
        if prefix is None:
            skipped.append('%s: %s' % (what, why))
            continue
        folder = os.path.join(WORK, 'synth%d' % number)
        shutil.copytree(earlier, folder, symlinks=True)
        prepare(folder)
        before = snapshot(folder)
        impressions = '3' if name.startswith('a file under') else '2'
        argv = prefix + [synth[0], folder, '--fingers', '2', '--impressions', impressions, '--size', '220x280',
                         '--seed', '6']
        rc, _, err = run(argv)
        check(rc == 1 and re.search(r'^ridgel-synth: nothing written: .*' + pattern, err) is not None,
              '%s: exit %d, %r' % (what, rc, err))
        check(snapshot(folder) == before, '%s: the folder changed' % what)
    # Another name of a print (a hard link outside the folder) keeps the earlier print's bytes: the
    # print is replaced by a new file, never rewritten in place.
    folder = os.path.join(WORK, 'synth_linked_print')
    shutil.copytree(earlier, folder, symlinks=True)
    kept = os.path.join(WORK, 'my101.pgm')
    os.link(os.path.join(folder, '101_1.pgm'), kept)
    earlier_print = read(kept)
    rc, _, err = run([synth[0], folder] + synth[1:] + ['--seed', '6'])
    check(rc == 0 and read(kept) == earlier_print and read(os.path.join(folder, '101_1.pgm')) != earlier_print
          and os.stat(kept).st_nlink == 1 and sorted(os.listdir(folder)) == sorted(os.listdir(earlier)),
          'synth over a print with another name: exit %d, %r, %r' % (rc, err, sorted(os.listdir(folder))))
    # A record that is another name of the user's file is refused, and the file keeps its bytes.
    folder = os.path.join(WORK, 'synth_linked_record')
    os.makedirs(folder)
    notes = os.path.join(WORK, 'notes.txt')
    write(notes, b'the user\'s notes\n')
    os.link(notes, os.path.join(folder, '.ridgel-synth-prints'))
    rc, _, err = run([synth[0], folder] + synth[1:] + ['--seed', '6'])
    check(rc == 1 and re.search(r'^ridgel-synth: .*/\.ridgel-synth-prints has other hard links \(2 names\)', err)
          and read(notes) == b'the user\'s notes\n' and os.listdir(folder) == ['.ridgel-synth-prints'],
          'synth with a record linked to a file elsewhere: exit %d, %r, %r' % (rc, err, os.listdir(folder)))
    # The earlier run's prints, unchanged, are replaced by another seed's and back.
    first = snapshot(earlier)
    for seed, same in (('6', False), ('5', True)):
        rc, _, err = run([synth[0], earlier] + synth[1:] + ['--seed', seed])
        now = snapshot(earlier)
        check(rc == 0 and (now['101_1.pgm'] == first['101_1.pgm']) == same and sorted(now) == sorted(first),
              'synth over its own prints, seed %s: exit %d, %r, %r' % (seed, rc, err, sorted(now)))


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    rc, _, err = run([SYNTH, IMAGES, '--fingers', '2', '--impressions', '3', '--size', '220x280', '--seed', '5'])
    assert rc == 0, err
    rc, _, err = run([EVAL, 'extract', IMAGES, TEMPLATES, '--threads', '2'])
    assert rc == 0, err
    output_checks()
    full_disk_fallback_checks()
    extract_removal_checks()
    extract_full_disk_checks()
    synth_checks()
    check(char_device('/dev/full') == FULL, '/dev/full changed')
    shutil.rmtree(WORK, ignore_errors=True)
    return report(failures, skipped)


if __name__ == '__main__':
    sys.exit(main())
