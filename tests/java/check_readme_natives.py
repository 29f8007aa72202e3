#!/usr/bin/env python3
"""Checks the README's table of Java natives against the class and the C
header: its Java column names exactly the static natives of
com.morvane.ridgeljava.RidgelJavaNative (read from the jar with javap), and
its C column, with the rows whose natives keep their C names, names exactly
the functions ridgel.h exports.

    check_readme_natives.py README RIDGEL_H JAVAP RIDGELJAVA_JAR
"""
import re
import subprocess
import sys

NAME = re.compile(r'`(Rd\w+)')
SAME_NAMES = 'the same names'


def readme_table(readme):
    """The two columns of the table under the README's Java heading."""
    with open(readme) as f:
        text = f.read()
    section = re.search(r'^### From Java\n(.*?)^#', text, re.S | re.M)
    if not section:
        return None
    java, c = set(), set()
    rows = [line for line in section.group(1).splitlines() if line.startswith('| ')]
    for row in rows[1:]:  # the first row is the heading
        cells = [cell.strip() for cell in row.strip('|').split('|')]
        if len(cells) != 2:
            continue
        natives = set(NAME.findall(cells[0]))
        java |= natives
        c |= set(NAME.findall(cells[1]))
        if cells[1].startswith(SAME_NAMES):
            c |= natives
    return java, c


def java_natives(javap, jar):
    out = subprocess.run([javap, '-cp', jar, 'com.morvane.ridgeljava.RidgelJavaNative'],
                         stdout=subprocess.PIPE, check=True).stdout.decode()
    return set(re.findall(r'\bnative \w+ (\w+)\(', out))


def header_functions(ridgel_h):
    with open(ridgel_h) as f:
        return set(re.findall(r'RD_EXPORT int (Rd\w+)\(', f.read()))


def main(readme, ridgel_h, javap, jar):
    table = readme_table(readme)
    if table is None:
        print('FAILED: no "### From Java" section in the README')
        return 1
    listed_java, listed_c = table
    natives = java_natives(javap, jar)
    functions = header_functions(ridgel_h)
    problems = []
    problems += ['native %s is not in the README' % n for n in sorted(natives - listed_java)]
    problems += ['the README names %s, which is no native' % n for n in sorted(listed_java - natives)]
    problems += ['C function %s is not in the README' % n for n in sorted(functions - listed_c)]
    problems += ['the README names %s, which ridgel.h does not export' % n
                 for n in sorted(listed_c - functions)]
    if not natives or not functions:
        problems.append('no natives or no C functions found')
    for p in problems:
        print('FAILED: ' + p)
    print('%d natives, %d C functions, %d problems' % (len(natives), len(functions), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))
