"""The end of every tool test script: each failure, the count CTest reads
("0 failures" on its own line), then what was skipped."""


def report(failures, skipped):
    """Prints the outcome; returns the script's exit status."""
    for f in failures:
        print('FAILED: ' + f)
    print('%d failures' % len(failures))
    for s in skipped:
        print('SKIPPED: ' + s)
    return 1 if failures else 0
