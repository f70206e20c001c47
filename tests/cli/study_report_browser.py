#!/usr/bin/env python3
"""The study report in headless Chromium: the page of the example case loads
from a file with no network, logs nothing to the console, refers to nothing
outside itself, shows its plots, and prints to PDF.

usage: study_report_browser.py ORVANE_CLI CHROMIUM SOURCE_DIR SCRATCH_DIR
"""
import os
import re
import shutil
import subprocess
import sys


def chromium(browser, profile, *args):
    flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--user-data-dir=' + profile, '--enable-logging=stderr', '--v=0']
    if os.geteuid() == 0:
        flags.append('--no-sandbox')
    return subprocess.run([browser] + flags + list(args), capture_output=True, text=True,
                          timeout=120)


def main():
    cli, browser, source, scratch = sys.argv[1:5]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    page = os.path.join(scratch, 'study.html')
    made = subprocess.run([cli, 'report', os.path.join(source, 'examples', 'reactor'), '--out',
                           page], capture_output=True, text=True)
    failures = []
    if made.returncode != 0:
        print('report: exit %d %s' % (made.returncode, made.stderr))
        print('0 passed, 1 failed')
        sys.exit(1)
    html = open(page, encoding='utf-8').read()
    # Self-contained: no script, no link, no reference to another file or host.
    for pattern in (r'<script', r'<link', r'<img', r'<iframe', r'\bsrc\s*=', r'\bhref\s*=',
                    r'url\(', r'@import'):
        if re.search(pattern, html, re.IGNORECASE):
            failures.append('the page has %s' % pattern)
    if html.count('<svg') != 4:
        failures.append('%d plots inline, expected 4' % html.count('<svg'))
    for title in ('The case', 'Settings and provenance', 'Expert scores and weights',
                  "The decision maker's quantiles", 'Robustness', 'Comparison of weight methods',
                  'Cross-validation', 'Plots'):
        if '<h2>%s</h2>' % title.replace("'", "'") not in html:
            failures.append('no section %r' % title)

    profile = os.path.join(scratch, 'profile')
    os.makedirs(profile)
    url = 'file://' + page
    shot = os.path.join(scratch, 'study.png')
    r = chromium(browser, profile, '--window-size=1200,2400', '--screenshot=' + shot, url)
    consoles = [line for line in r.stderr.splitlines() if 'CONSOLE' in line]
    if consoles:
        failures.append('console: %s' % consoles[:3])
    if not os.path.exists(shot) or os.path.getsize(shot) < 20000:
        failures.append('no screenshot (%s)' % r.stderr[-500:])
    dom = chromium(browser, profile, '--dump-dom', url)
    if dom.stdout.count('<svg') != 4 or 'Study report: reactor' not in dom.stdout:
        failures.append('the loaded page lacks its plots or its title')
    pdf = os.path.join(scratch, 'study.pdf')
    chromium(browser, profile, '--no-pdf-header-footer', '--print-to-pdf=' + pdf, url)
    if not os.path.exists(pdf) or not open(pdf, 'rb').read(5) == b'%PDF-':
        failures.append('no PDF printed')
    elif shutil.which('pdfinfo'):
        info = subprocess.run(['pdfinfo', pdf], capture_output=True, text=True).stdout
        pages = int(re.search(r'Pages:\s+(\d+)', info).group(1))
        if not 3 <= pages <= 12:
            failures.append('the print has %d pages' % pages)

    for f in failures:
        print(f)
    print('%d passed, %d failed' % (0 if failures else 1, 1 if failures else 0))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
