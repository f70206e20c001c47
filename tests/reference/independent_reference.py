#!/usr/bin/python3
"""Independent check of the batch program's scores, weights and decision maker.

This is a second implementation of the scoring rules, written separately in
Python (double precision, rounding to single precision wherever the program
stores a value), with the chi-square tail from mpmath. It generates random
cases, writes them in the case file format, runs `orvane-cli run` on them and
compares calibration scores, information scores, weights, intrinsic ranges,
the optimised significance level and the decision maker's quantiles, with
and without Bayesian updates; also on cases whose best calibrated expert
skipped questions, where the optimisation ends at a level whose weights fail
and keeps the best level below it.

Usage: independent_reference.py ORVANE_CLI SCRATCH_DIR
"""
import json
import math
import os
import random
import struct
import subprocess
import sys

import mpmath as mp
def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]

def read_case(base):
    dtt = open(base + '.dtt', 'rb').read().decode('latin-1').replace('\r', '').split('\n')
    rls = open(base + '.rls', 'rb').read().decode('latin-1').replace('\r', '').split('\n')
    hdr = [l for l in dtt if l.startswith('*')][0]
    i = hdr.index('NQ=')
    nq = int(hdr[i+3:i+7])
    j = hdr.index('QU=') + 3
    levels = [f32(float(hdr[j+4*k:j+4*k+4]) / 100) for k in range(nq)]
    items, order = {}, []
    for l in rls:
        if not l.strip(): continue
        iid = l[6:20].strip(); r = float(l[21:35]); sc = l[36:39].strip().upper()
        items[iid.upper()] = dict(id=iid, r=f32(r), scale=sc, has=(r > -999.5))
        order.append(iid.upper())
    experts, eorder = {}, []
    for l in dtt:
        if not l.strip() or l.startswith('*'): continue
        eid = l[6:14].strip(); iid = l[20:34].strip(); sc = l[35:38].strip().upper()
        vals = [f32(float(l[39+15*k:53+15*k])) for k in range(nq)]
        if eid.upper() not in experts:
            experts[eid.upper()] = dict(id=eid, a={}); eorder.append(eid.upper())
        experts[eid.upper()]['a'][iid.upper()] = vals
        if iid.upper() not in items:
            items[iid.upper()] = dict(id=iid, r=f32(-999.6), scale=sc, has=False); order.append(iid.upper())
    return levels, [items[k] for k in order], [experts[k] for k in eorder]

def nudge(x, vorpx=False):
    if not vorpx and x == round(x):
        return f32(x + x * 1e-5) if x != 0 else f32(1e-5)
    return x

def tol(x, signed):
    if x == 0: return f32(1e-16)
    return f32(1e-9 * (x if signed else abs(x)))

def clearly_greater(x, y): return x > y + tol(x, True)

def valid(vals, item):
    for k, v in enumerate(vals):
        if abs(v + 999.5) <= 0.1: return False
        if v <= 0 and item['scale'] == 'LOG': return False
        if k >= 1 and not v > vals[k-1]: return False
    return True

def chi2_tail(n, s):
    if s <= 0: return 1.0
    return f32(1 - float(mp.gammainc(mp.mpf(n) / 2, 0, mp.mpf(s) / 2, regularized=True)))

class Model:
    def __init__(self, levels, items, experts, k=0.1, power=1.0, bayes=False):
        self.q = levels; self.n = len(levels); self.items = items; self.experts = experts
        self.k = k; self.power = power
        m = [levels[0]] + [f32(levels[i] - levels[i-1]) for i in range(1, self.n)] + [f32(1 - levels[-1])]
        self.p = m
        self.seed = [it['has'] and it['r'] > -999.5 for it in items]
        self.check()
        self.ranges()
        if bayes:
            # The ranges stay those of the quantiles before the update.
            self.bayes_update()
            self.check()
        for e in experts:
            e['info'] = {}
            for j, it in enumerate(items):
                key = it['id'].upper()
                if key in e['a']:
                    e['info'][key] = self.item_info(e['a'][key], e['valid'][key], j)

    def check(self):
        items = self.items
        for e in self.experts:
            e['valid'] = {it['id'].upper(): valid(e['a'][it['id'].upper()], it) for it in items if it['id'].upper() in e['a']}
            e['seeds'] = sum(1 for j, it in enumerate(items) if self.seed[j] and e['valid'].get(it['id'].upper()))
            e['validcount'] = sum(1 for v in e['valid'].values() if v)
        self.nmin = min(e['seeds'] for e in self.experts)

    def bayes_update(self):
        """Bayesian updates: the bin probabilities (c_k + 1) / (N + 1/p_k),
        normalised, re-quantiled on the breakpoints L, the quantiles, U (values
        themselves, also for LOG items), each level searched from the bin where
        the previous one started."""
        n = self.n
        for e in self.experts:
            c = [0] * (n + 1)
            for j, it in enumerate(self.items):
                key = it['id'].upper()
                if not self.seed[j] or not e['valid'].get(key): continue
                kk = 0
                while kk < n and not it['r'] <= nudge(e['a'][key][kk]): kk += 1
                c[kk] += 1
            N = e['seeds']
            p = [f32((c[kk] + 1) / (N + 1 / self.p[kk])) for kk in range(n + 1)]
            S = 0.0
            for v in p: S = f32(S + v)
            p = [f32(v / S) for v in p]
            for it in self.items:
                key = it['id'].upper()
                if key not in e['a'] or not e['valid'][key]: continue
                X = [it['L']] + [nudge(v) for v in e['a'][key]] + [it['U']]
                out = []; cum = 0.0; i = 0
                for m in range(n):
                    level = self.q[m]
                    while True:
                        kept = (cum, i)
                        i += 1; cum = f32(cum + p[i - 1])
                        if cum > level or i == n + 1: break
                    out.append(f32(X[i] - (cum - level) / (p[i - 1] / (X[i] - X[i - 1]))))
                    cum, i = kept
                e['a'][key] = out

    def ranges(self):
        for j, it in enumerate(self.items):
            key = it['id'].upper(); log = it['scale'] == 'LOG'
            lo = hi = None
            for e in self.experts:
                if key in e['a'] and e['valid'][key]:
                    v1 = nudge(e['a'][key][0]); vn = nudge(e['a'][key][-1])
                    if lo is None or v1 < lo: lo = max(f32(1e-13), v1) if log else v1
                    if hi is None or vn > hi: hi = vn
            if self.seed[j]:
                r = it['r']
                if r < lo: lo = r
                if r > hi: hi = r
            if log:
                if abs(lo) < 1e-13: lo = f32(1e-13)
                lo = f32(math.log(lo)); hi = f32(math.log(hi))
            w = f32((hi - lo) * f32(self.k)); L = f32(lo - w); U = f32(hi + w)
            if log: L = f32(math.exp(L)); U = f32(math.exp(U))
            it['L'], it['U'] = L, U

    def ws(self, x, log):  # working scale
        x = nudge(x)
        return math.log(max(1e-13, x)) if log else x

    def item_info(self, vals, ok, j):
        if not ok: return 0.0
        it = self.items[j]; log = it['scale'] == 'LOG'
        xs = [it['L']] + list(vals) + [it['U']]
        width = lambda i, m: f32(self.ws(xs[i], log) - self.ws(xs[m], log))
        I = f32(math.log(width(self.n + 1, 0)))
        for kk in range(1, self.n + 2):
            d = max(1e-13, width(kk, kk - 1)); t = f32(self.p[kk-1] / d)
            I = f32(I + self.p[kk-1] * math.log(t))
        return I

    def empirical(self, e, vals_of, valid_of, seeds):
        c = [0] * (self.n + 1)
        for j, it in enumerate(self.items):
            key = it['id'].upper()
            if not (it['r'] > -999.5) or not valid_of.get(key): continue
            r = it['r']; kk = 0
            while kk < self.n and clearly_greater(r, nudge(vals_of[key][kk])): kk += 1
            c[kk] += 1
        I = 0.0
        for kk in range(self.n + 1):
            if c[kk] > 0:
                I = f32(I + (c[kk] / seeds) * math.log(c[kk] / (seeds * self.p[kk])))
        return I

    def calibration(self, vals_of, valid_of, seeds, nmin):
        I = self.empirical(None, vals_of, valid_of, seeds)
        S = f32(2 * self.power * nmin * I)
        return chi2_tail(self.n, S)

    def mean_info(self, info, seeds, validcount):
        allsum = 0.0; sd = 0.0
        for j, it in enumerate(self.items):
            key = it['id'].upper()
            if key not in info: continue
            allsum = f32(allsum + info[key])
            if it['r'] > -999.5: sd = f32(sd + info[key])
        return (f32(sd / seeds) if seeds else 0.0), (f32(allsum / validcount) if validcount else 0.0)

    def run(self, alpha):
        # global weights at level alpha, then the DM
        tot = 0.0
        for e in self.experts:
            e['C'] = self.calibration(e['a'], e['valid'], e['seeds'], self.nmin)
            e['CW'] = e['C'] if e['C'] >= alpha else 0.0
            e['mr'], e['mt'] = self.mean_info(e['info'], e['seeds'], e['validcount'])
            e['unnorm'] = f32(e['CW'] * e['mr']); tot = f32(tot + e['unnorm'])
        for e in self.experts: e['w'] = f32(e['unnorm'] / tot)
        dm = self.combine()
        return dm

    def combine(self):
        dm = {}
        sole = [e for e in self.experts if abs(e['w'] - 1) < 1e-9]
        if sole:
            for it in self.items:
                key = it['id'].upper()
                dm[key] = list(sole[-1]['a'][key])
            return dm
        for j, it in enumerate(self.items):
            key = it['id'].upper(); log = it['scale'] == 'LOG'
            pts = set(); W = 0.0
            for e in self.experts:
                if key in e['a'] and e['valid'][key]:
                    pts.update(nudge(v) for v in e['a'][key]); W = W + e['w']
            B = sorted(pts)
            X = [it['L']] + B + [it['U']]
            Xw = [f32(math.log(x)) if log else x for x in X]
            dens = [0.0] * (len(X) - 1)
            for e in self.experts:
                if not (key in e['a'] and e['valid'][key]): continue
                v = e['w'] / W
                Y = [Xw[0]] + [f32(math.log(max(1e-13, nudge(x)))) if log else nudge(x) for x in e['a'][key]] + [Xw[-1]]
                for kk in range(1, self.n + 2):
                    D = f32(v * self.p[kk-1] / (Y[kk] - Y[kk-1]))
                    for t in range(len(dens)):
                        if Xw[t] >= Y[kk-1] - 1e-12 * max(1, abs(Y[kk-1])) and Xw[t+1] <= Y[kk] + 1e-12 * max(1, abs(Y[kk])):
                            dens[t] += D
            cum = 0.0; i = 0; out = []
            for jq, qq in enumerate(self.q):
                while cum <= qq and i < len(dens):
                    i += 1; cum = cum + (Xw[i] - Xw[i-1]) * dens[i-1]
                if cum > qq:
                    val = Xw[i] - (cum - qq) / dens[i-1]
                else:
                    prev = out[-1] if out else Xw[0]
                    val = (prev + Xw[i]) / 2
                out.append(val)
            if log: out = [math.exp(nudge(f32(v))) for v in out]
            dm[key] = out
        return dm

def dm_score(m, dm):
    vals = dm
    validd = {it['id'].upper(): valid(dm[it['id'].upper()], it) for it in m.items}
    seeds = sum(1 for j, it in enumerate(m.items) if m.seed[j] and validd[it['id'].upper()])
    nmin = min(m.nmin, seeds)
    C = m.calibration(vals, validd, seeds, nmin)
    info = {it['id'].upper(): m.item_info(dm[it['id'].upper()], validd[it['id'].upper()], j) for j, it in enumerate(m.items)}
    mr, mt = m.mean_info(info, seeds, sum(1 for v in validd.values() if v))
    return f32(C * mr), C

def weights_fail(m, alpha):
    """Global weights at level alpha fail: all are 0, or an item that an
    expert assessed has no valid assessment by an expert with weight."""
    weight = {}
    for e in m.experts:
        c = m.calibration(e['a'], e['valid'], e['seeds'], m.nmin)
        mr, _ = m.mean_info(e['info'], e['seeds'], e['validcount'])
        weight[e['id']] = f32((c if c >= alpha else 0.0) * mr)
    if sum(weight.values()) == 0:
        return True
    for it in m.items:
        key = it['id'].upper()
        assessors = [e for e in m.experts if key in e['a']]
        if assessors and sum(weight[e['id']] for e in assessors if e['valid'][key]) == 0:
            return True
    return False


def optimise(m):
    """The best tried level; a level whose weights fail ends the search (the
    best level below it stands), and at level 0 it is the run's error (None).
    Also whether the search ended so."""
    cands = sorted(set(m.calibration(e['a'], e['valid'], e['seeds'], m.nmin) for e in m.experts))
    best, bestlev = None, 0.0
    for i, a in enumerate([0.0] + cands[1:]):
        if weights_fail(m, a):
            return (None, False) if i == 0 else (bestlev, True)
        dm = m.run(a); x, _ = dm_score(m, dm)
        if best is None or x > best: best, bestlev = x, a
    return bestlev, False


def sci(v):
    """A value in the 14-character scientific form of the case files."""
    s = '%.5E' % v
    mant, ex = s.split('E')
    e = int(ex)
    sign = '-' if mant.startswith('-') else ' '
    return '%s%sE%s%04d' % (sign, mant.lstrip('-'), '+' if e >= 0 else '-', abs(e))


def write_case(base, ne, ni, nseed, seed, skipped=()):
    """A random case: experts with their own bias and spread, UNI and LOG items;
    `skipped` holds the (expert, item) numbers, from 0, of questions left
    without an answer (every value missing)."""
    rnd = random.Random(seed)
    items = []
    for i in range(ni):
        log = rnd.random() < 0.4
        truth = 10 ** rnd.uniform(-2, 3) if log else rnd.uniform(1, 100)
        items.append(('I%d' % (i + 1), 'LOG' if log else 'UNI', truth, i < nseed))
    with open(base + '.rls', 'wb') as f:
        for i, (iid, sc, t, s) in enumerate(items):
            line = ' %4d %14s %s %s %s' % (i + 1, iid, sci(t if s else -999.6), sc, ' ' * 173)
            f.write((line + '\r\n').encode())
    with open(base + '.dtt', 'wb') as f:
        f.write(b'* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95\r\n')
        for e in range(ne):
            bias = rnd.uniform(-0.5, 0.5)
            spread = rnd.uniform(0.05, 1.0)
            for i, (iid, sc, t, s) in enumerate(items):
                if sc == 'LOG':
                    c = math.log(t) + bias * 2 + rnd.gauss(0, spread)
                    vals = [math.exp(c - 3.29 * spread), math.exp(c), math.exp(c + 3.29 * spread)]
                else:
                    c = t * (1 + bias) + rnd.gauss(0, spread * 20)
                    vals = [c - 32.9 * spread, c, c + 32.9 * spread]
                if (e, i) in skipped:
                    vals = [-999.6] * 3
                line = ' %4d %8s %4d %14s %s ' % (e + 1, 'E%d' % (e + 1), i + 1, iid, sc)
                line += ''.join(sci(v) + ' ' for v in vals)
                f.write((line + '\r\n').encode())


def compare(got, ref, label):
    """Differences beyond the rounding that single precision allows."""
    bad = []
    if abs(got['significance_level'] - ref['alpha']) > 1e-6 * max(1e-6, ref['alpha']):
        bad.append('%s: level %r, expected %r' % (label, got['significance_level'], ref['alpha']))
    for x, y in zip(got['experts'], ref['experts']):
        for k1, k2, floor in [('calibration', 'calibration', 1e-9),
                              ('mean_info_realization', 'mean_info_realization', 0),
                              ('mean_info_total', 'mean_info_total', 0),
                              ('normalized_weight_without_dm', 'w', 1e-9)]:
            # Tail probabilities below 1e-9 carry the continued fraction's
            # own tolerance; they weigh nothing.
            if abs(y[k2]) < floor:
                continue
            if abs(x[k1] - y[k2]) > 1e-4 * abs(y[k2]) + 1e-7:
                bad.append('%s: expert %s %s %r, expected %r' % (label, x['id'], k1, x[k1], y[k2]))
    ranges = {r['item']: r for r in ref['ranges']}
    for it in got['items']:
        r = ranges[it['id']]
        for k1, k2 in [('intrinsic_low', 'L'), ('intrinsic_high', 'U')]:
            if abs(it[k1] - r[k2]) > 1e-5 * max(1, abs(r[k2])):
                bad.append('%s: item %s %s %r, expected %r' % (label, it['id'], k1, it[k1], r[k2]))
    for q, r in zip(got['decision_maker']['quantiles'], ref['dm']):
        width = ranges[r['item']]['U'] - ranges[r['item']]['L']
        for u, v in zip(q['values'], r['values']):
            if abs(u - v) > 1e-5 * width:
                bad.append('%s: DM %s quantile %r, expected %r' % (label, r['item'], u, v))
    return bad


def main():
    cli, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    failures = []
    runs = 0
    stopped = 0
    for seed in range(1, 13):
        size = (seed - 1) % 8 + 1
        ne, ni = 4 + size, 10 + 4 * size
        base = os.path.join(scratch, 'random%d' % seed)
        write_case(base, ne, ni, ni // 2, seed)
        if seed > 8:
            # The best calibrated expert skipped a target question and a seed
            # question: at its level nobody with weight answered the target.
            levels, items, experts = read_case(base)
            model = Model(levels, items, experts)
            cal = [model.calibration(e['a'], e['valid'], e['seeds'], model.nmin) for e in experts]
            best = cal.index(max(cal))
            write_case(base, ne, ni, ni // 2, seed, {(best, ni - 1), (best, seed % 3)})
        for label, args, alpha in [('optimised', [], -1), ('alpha 0', ['--no-optimisation', '--alpha', '0'], 0.0),
                                   ('bayes optimised', ['--bayes'], -1)]:
            levels, items, experts = read_case(base)
            model = Model(levels, items, experts, bayes='--bayes' in args)
            level, stop = optimise(model) if alpha < 0 else (alpha, False)
            stopped += stop
            if level is None:
                failures.append('seed %d %s: the model refuses the run' % (seed, label))
                continue
            dm = model.run(level)
            ref = dict(alpha=level,
                       experts=[dict(id=e['id'], calibration=e['C'], mean_info_realization=e['mr'],
                                     mean_info_total=e['mt'], w=e['w']) for e in experts],
                       dm=[dict(item=it['id'], values=dm[it['id'].upper()]) for it in items],
                       ranges=[dict(item=it['id'], L=it['L'], U=it['U']) for it in items])
            out = subprocess.run([cli, 'run', base] + args, capture_output=True, text=True, cwd=scratch)
            if out.returncode != 0:
                failures.append('seed %d %s: exit %d %s' % (seed, label, out.returncode, out.stderr))
                continue
            failures += compare(json.loads(out.stdout), ref, 'seed %d %s' % (seed, label))
            runs += 1
    if stopped < 3:
        failures.append('only %d optimisations ended at a level whose weights fail' % stopped)
    for f in failures:
        print(f)
    print('%d passed, %d failed' % (runs - len(set(f.split(':')[0] for f in failures)), len(set(f.split(':')[0] for f in failures))))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
