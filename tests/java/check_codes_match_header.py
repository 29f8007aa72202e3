#!/usr/bin/env python3
"""Checks that com.morvane.ridgeljava.RidgelCodes holds exactly the named
codes of the C API, with the same values: every enumerator of ridgel.h (return
codes, quality and enrollment classes, template formats, image format) and the
capture events of ridgel_capture.h (the plug-in interface's RD_CAP_* results
stay on the C side). The class is read from the jar with javap.

    check_codes_match_header.py RIDGEL_H RIDGEL_CAPTURE_H JAVAP RIDGELJAVA_JAR
"""
import re
import subprocess
import sys

ENUMERATOR = re.compile(r'\b(RD_[A-Z0-9_]+)\s*=\s*(-?\d+)')
JAVA_CONSTANT = re.compile(r'public static final int (\w+) = (-?\d+);')


def header_codes(ridgel_h, capture_h):
    with open(ridgel_h) as f:
        codes = dict((n, int(v)) for n, v in ENUMERATOR.findall(f.read()))
    with open(capture_h) as f:
        events = re.search(r'typedef enum RdCapEvent \{(.*?)\} RdCapEvent;', f.read(), re.S)
    codes.update((n, int(v)) for n, v in ENUMERATOR.findall(events.group(1)))
    return codes


def java_codes(javap, jar):
    out = subprocess.run([javap, '-constants', '-cp', jar, 'com.morvane.ridgeljava.RidgelCodes'],
                         stdout=subprocess.PIPE, check=True).stdout.decode()
    return dict((n, int(v)) for n, v in JAVA_CONSTANT.findall(out))


def main(ridgel_h, capture_h, javap, jar):
    header = header_codes(ridgel_h, capture_h)
    java = java_codes(javap, jar)
    # The parser found both headers' codes.
    problems = ['%s not found in the headers' % n for n in ('RD_OK', 'RD_IMAGEFORMAT_BMP', 'RD_FINGER_UP')
                if n not in header]
    for name, value in sorted(header.items()):
        if name not in java:
            problems.append('%s = %d is missing from RidgelCodes' % (name, value))
        elif java[name] != value:
            problems.append('RidgelCodes.%s is %d, the header says %d' % (name, java[name], value))
    problems += ['RidgelCodes.%s is not in the header' % n for n in sorted(set(java) - set(header))]
    for p in problems:
        print('FAILED: ' + p)
    print('%d codes in the header, %d in RidgelCodes, %d problems' % (len(header), len(java), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))
