#!/usr/bin/env python3
"""Every JSON document of the batch program against its schema in docs/schema.

Runs run (plain, robustness with 1 and 2 left out, every weight method),
crossval, compare and check --json on the example case and on generated
cases, also where they are refused or a split fails, and validates each
document twice: against the schema as published, and against a strict copy
that allows no field the schema does not name (so the schema, and the table
of docs/analyses.md made from it, leave nothing out). Also: the four schemas'
shared definitions are the same, a leave-1-out and a leave-2-out row have the
same fields, a failed split has the fields of a good one, the version is that
of --version and the hashes are those of the input files.

usage: validate_documents.py ORVANE_CLI SOURCE_DIR SCRATCH_DIR
"""
import copy
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys

import jsonschema

COMMANDS = ('run', 'crossval', 'compare', 'check')


def strict(schema):
    """The schema with no field beyond those it names, at every level."""
    s = copy.deepcopy(schema)

    def walk(node):
        if isinstance(node, dict):
            if 'properties' in node:
                node['additionalProperties'] = False
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    walk(s)
    return s


def write_case(base, experts, items, seed):
    """A small random case: LOG and UNI items, half of them seed items."""
    rnd = random.Random(seed)
    rows = []
    for i in range(items):
        log = rnd.random() < 0.4
        truth = 10 ** rnd.uniform(-2, 3) if log else rnd.uniform(1, 100)
        rows.append(('I%d' % (i + 1), 'LOG' if log else 'UNI', truth, i % 2 == 0))

    def sci(v):
        return '%15.5E' % v

    with open(base + '.rls', 'wb') as f:
        for i, (iid, scale, truth, is_seed) in enumerate(rows):
            line = ' %4d %14s %s %s %s' % (i + 1, iid, sci(truth if is_seed else -999.6), scale,
                                          'Item number %d [units]' % (i + 1))
            f.write((line + '\r\n').encode())
    with open(base + '.dtt', 'wb') as f:
        f.write(b'* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95\r\n')
        for e in range(experts):
            bias, spread = rnd.uniform(-0.5, 0.5), rnd.uniform(0.05, 1.0)
            for i, (iid, scale, truth, _) in enumerate(rows):
                if scale == 'LOG':
                    import math
                    c = math.log(truth) + bias * 2 + rnd.gauss(0, spread)
                    values = [math.exp(c - 3.29 * spread), math.exp(c), math.exp(c + 3.29 * spread)]
                else:
                    c = truth * (1 + bias) + rnd.gauss(0, spread * 20)
                    values = [c - 32.9 * spread, c, c + 32.9 * spread]
                line = ' %4d %8s %4d %14s %s ' % (e + 1, 'E%d' % (e + 1), i + 1, iid, scale)
                line += ''.join(sci(v) + ' ' for v in values)
                f.write((line + '\r\n').encode())


def skipped_case(cli, scratch, sources, name):
    """The first source case whose best calibrated expert is the only one of
    its calibration, with that expert's answer to the last item (no seed
    item) left out: the optimisation stops at that expert's level."""
    for source in sources:
        out = subprocess.run([cli, 'run', source, '--no-optimisation', '--quiet'],
                             capture_output=True, text=True, cwd=scratch)
        experts = json.loads(out.stdout)['experts']
        top = max(e['calibration'] for e in experts)
        if [e['calibration'] for e in experts].count(top) == 1:
            break
    best = max(experts, key=lambda e: e['calibration'])['id']
    shutil.copy(os.path.join(scratch, source + '.rls'), os.path.join(scratch, name + '.rls'))
    with open(os.path.join(scratch, source + '.dtt'), 'rb') as f:
        lines = f.read().split(b'\r\n')
    body = [i for i, line in enumerate(lines) if line.strip() and not line.startswith(b'*')]
    last = max(int(lines[i][15:19]) for i in body)
    for i in body:
        line = lines[i]
        if line[6:14].strip() == best.encode() and int(line[15:19]) == last:
            lines[i] = line[:39] + b'%15.5E %15.5E %15.5E ' % (-999.6, -999.6, -999.6)
    with open(os.path.join(scratch, name + '.dtt'), 'wb') as f:
        f.write(b'\r\n'.join(lines))
    return name


class Checker:
    def __init__(self, cli, schemas):
        self.cli = cli
        self.validators = {}
        self.schemas = schemas
        for name, s in schemas.items():
            jsonschema.Draft202012Validator.check_schema(s)
            self.validators[name] = (jsonschema.Draft202012Validator(s),
                                     jsonschema.Draft202012Validator(strict(s)))
        self.failures = []
        self.documents = 0
        version = subprocess.run([cli, '--version'], capture_output=True, text=True).stdout
        self.version = version.split()[-1]

    def fail(self, label, text):
        self.failures.append('%s: %s' % (label, text))

    def document(self, label, args, cwd, expect_ok=True):
        out = subprocess.run([self.cli] + args, capture_output=True, text=True, cwd=cwd)
        if expect_ok and out.returncode != 0:
            self.fail(label, 'exit %d: %s' % (out.returncode, out.stderr.strip()))
        if not expect_ok and out.returncode == 0:
            self.fail(label, 'expected a refusal')
        try:
            doc = json.loads(out.stdout)
        except ValueError as e:
            self.fail(label, 'not JSON: %s' % e)
            return None
        command = args[0]
        for validator, kind in zip(self.validators[command], ('schema', 'strict schema')):
            for error in validator.iter_errors(doc):
                path = '/'.join(str(p) for p in error.absolute_path)
                self.fail(label, '%s at %s: %s' % (kind, path or '(top)', error.message[:300]))
        wanted = self.schemas[command]['description'].split('(schema ')[1].split(')')[0]
        if doc.get('orvane', {}).get('schema') != wanted:
            self.fail(label, 'schema %r, its schema file says %r' % (doc.get('orvane'), wanted))
        if doc.get('orvane', {}).get('version') != self.version:
            self.fail(label, 'version %r, --version says %r' % (doc.get('orvane'), self.version))
        for f in doc.get('inputs', []):
            path = f['path'] if os.path.isabs(f['path']) else os.path.join(cwd, f['path'])
            with open(path, 'rb') as data:
                bytes_ = data.read()
            if hashlib.sha256(bytes_).hexdigest() != f['sha256'] or len(bytes_) != f['bytes']:
                self.fail(label, 'the hash or size of %s' % f['path'])
        self.unexplained(label, doc)
        self.documents += 1
        return doc

    def unexplained(self, label, node, path='(top)'):
        """An error without a message, anywhere in the document."""
        if isinstance(node, dict):
            if node.get('error') not in (None, 0) and not node.get('message'):
                self.fail(label, 'error %r without a message at %s' % (node['error'], path))
            for key, value in node.items():
                self.unexplained(label, value, path + '/' + key)
        elif isinstance(node, list):
            for i, value in enumerate(node):
                self.unexplained(label, value, '%s/%d' % (path, i))


def main():
    cli, source, scratch = sys.argv[1:4]
    schemas = {}
    for name in COMMANDS:
        with open(os.path.join(source, 'docs', 'schema', name + '.schema.json')) as f:
            schemas[name] = json.load(f)
    checker = Checker(cli, schemas)
    shared = [json.dumps(schemas[n]['$defs'], sort_keys=True) for n in COMMANDS]
    if len(set(shared)) != 1:
        checker.fail('schemas', 'the shared $defs differ between the four schemas')

    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    for ext in ('dtt', 'rls'):
        shutil.copy(os.path.join(source, 'examples', 'reactor.' + ext), scratch)
    cases = ['reactor']
    for seed in range(1, 5):
        name = 'generated%d' % seed
        write_case(os.path.join(scratch, name), 3 + seed, 6 + 2 * seed, seed)
        cases.append(name)
    cases.append(skipped_case(cli, scratch, cases[1:], 'skipped'))

    for case in cases:
        first = 'AHansen' if case == 'reactor' else 'E1'
        runs = [[], ['--weights', 'item'], ['--weights', 'equal'],
                ['--weights', 'user', '--user-weight', first + '=0.4'],
                ['--discrepancy'], ['--bayes'], ['--no-optimisation', '--alpha', '0.01'],
                ['--robustness', 'items'], ['--robustness', 'experts'],
                ['--robustness', 'items', '--leave-out', '2', '--max-splits', '6'],
                ['--robustness', 'experts', '--leave-out', '2', '--max-splits', '6']]
        rows = {}
        for args in runs:
            label = '%s run %s' % (case, ' '.join(args))
            doc = checker.document(label, ['run', case] + args, scratch)
            if doc and doc['robustness']:
                rows[(doc['robustness']['on'], doc['robustness']['leave_out'])] = doc['robustness']
        for on in ('items', 'experts'):
            one, two = rows.get((on, 1)), rows.get((on, 2))
            if one and two:
                if list(one) != list(two) or list(one['rows'][0]) != list(two['rows'][0]):
                    checker.fail(case, 'leave-1-out and leave-2-out on %s differ in layout' % on)
        checker.document(case + ' compare', ['compare', case, '--quiet'], scratch)
        checker.document(case + ' crossval', ['crossval', case, '--quiet', '--max-splits', '20'],
                         scratch)
        checker.document(case + ' crossval sizes',
                         ['crossval', case, '--train', '2..N-1', '--max-splits', '8', '--quiet'],
                         scratch)
        checker.document(case + ' check', ['check', case, '--json'], scratch)

    # Refusals and failures keep the layout.
    checker.document('refused run', ['run', 'reactor', '--weights', 'equal', '--optimisation'],
                     scratch, expect_ok=False)
    checker.document('refused crossval', ['crossval', 'reactor', '--weights', 'equal', '--quiet'],
                     scratch, expect_ok=False)
    checker.document('refused check', ['check', 'reactor', '--json', '--strict'], scratch)
    doc = checker.document('check whose run fails', ['check', 'reactor', '--json',
                                                     '--no-optimisation', '--alpha', '0.9'],
                           scratch, expect_ok=False)
    if doc and (doc['passed'] or not doc['run'] or doc['run']['error'] != -7):
        checker.fail('check whose run fails', 'the run that fails must fail the check')
    with open(os.path.join(scratch, 'reactor.dtt'), 'rb') as f:
        typo = f.read().replace(b'  4.59000E+0000', b'           4,59', 1)
    with open(os.path.join(scratch, 'typo.dtt'), 'wb') as f:
        f.write(typo)
    shutil.copy(os.path.join(scratch, 'reactor.rls'), os.path.join(scratch, 'typo.rls'))
    doc = checker.document('strict check', ['check', 'typo', '--json', '--strict'], scratch,
                           expect_ok=False)
    if doc and (doc['passed'] or not doc['warnings']):
        checker.fail('strict check', 'a warning under --strict must fail the check')
    # A typed level above every expert's training calibration fails splits.
    doc = checker.document('failed splits', ['crossval', 'reactor', '--no-optimisation', '--alpha',
                                             '0.5', '--train', '2', '--quiet'], scratch)
    if doc:
        splits = doc['train_sizes'][0]['splits']
        failed = [s for s in splits if s['error'] != 0]
        good = [s for s in splits if s['error'] == 0]
        if not failed:
            checker.fail('failed splits', 'no split failed')
        elif good and (list(failed[0]) != list(good[0]) or
                       list(failed[0]['performance']) != list(good[0]['performance'])):
            checker.fail('failed splits', 'a failed split has other fields than a good one')

    # A full run that fails in the engine leaves the splits to run.
    doc = checker.document('failed full run', ['crossval', 'reactor', '--no-optimisation',
                                               '--alpha', '0.6', '--train', '8', '--quiet'],
                           scratch)
    if doc and (doc['full_run']['error'] == 0 or not doc['train_sizes']):
        checker.fail('failed full run', 'the full run did not fail, or no split ran')
    doc = checker.document('stopped search', ['run', 'skipped'], scratch)
    if doc and not doc['optimisation_stop']:
        checker.fail('stopped search', 'the optimisation did not stop where the weights fail')

    for f in checker.failures[:60]:
        print(f)
    bad = len(set(f.split(':')[0] for f in checker.failures))
    print('%d passed, %d failed' % (checker.documents - bad, bad))
    sys.exit(1 if checker.failures else 0)


if __name__ == '__main__':
    main()
