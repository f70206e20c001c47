#!/usr/bin/python3
"""The small Bayesian-updates fixture of tests/run/BayesianRunTest.cpp and
tests/cli/RunCommandTest.cpp worked
through in double precision: the intrinsic ranges before the update, each
expert's revised bin probabilities, the re-quantiled assessments and the
calibration and information scores a run then gives (5/50/95 %, overshoot
0.1, power 1, no whole-number quantiles; only two range ends are nudged)."""
import math

levels = [0.05, 0.5, 0.95]
mass = [0.05, 0.45, 0.45, 0.05]
items = [('S1', 15.0), ('S2', 25.0), ('T1', None)]
experts = {
    'A': {'S1': [10.5, 15.5, 20.5], 'S2': [20.5, 27.5, 30.5], 'T1': [1.5, 2.5, 3.5]},
    'B': {'S1': [12.5, 16.5, 22.5], 'S2': [18.5, 24.5, 33.5], 'T1': [1.25, 2.75, 4.25]},
}

def bin_of(r, q):
    k = 0
    while k < len(q) and not r <= q[k]:
        k += 1
    return k

ranges = {}
for iid, r in items:
    lo = min(experts[e][iid][0] for e in experts)
    hi = max(experts[e][iid][-1] for e in experts)
    if r is not None:
        lo, hi = min(lo, r), max(hi, r)
    w = (hi - lo) * 0.1
    ranges[iid] = (lo - w, hi + w)
    print('range', iid, ranges[iid])

updated = {}
for e, a in experts.items():
    c = [0] * 4
    seeds = 0
    for iid, r in items:
        if r is not None:
            c[bin_of(r, a[iid])] += 1
            seeds += 1
    p = [(c[k] + 1) / (seeds + 1 / mass[k]) for k in range(4)]
    s = sum(p)
    p = [v / s for v in p]
    print('expert', e, 'counts', c, 'revised bins', ['%.7f' % v for v in p])
    updated[e] = {}
    for iid, _ in items:
        x = [ranges[iid][0]] + a[iid] + [ranges[iid][1]]
        out = []
        cum, i = 0.0, 0
        for level in levels:
            while True:
                kept = (cum, i)
                i += 1
                cum += p[i - 1]
                if cum > level:
                    break
            out.append(x[i] - (cum - level) / (p[i - 1] / (x[i] - x[i - 1])))
            cum, i = kept
        updated[e][iid] = out
        print('  ', iid, ['%.6f' % v for v in out])

def tail3(s):
    # chi-square tail, 3 degrees of freedom
    return math.erfc(math.sqrt(s / 2)) + math.sqrt(2 * s / math.pi) * math.exp(-s / 2)

def nudge(x):
    # Whole numbers (here the ends 17 and 35 of S2's range) move up by 1e-5.
    return x + x * 1e-5 if x == round(x) else x

def information(iid, q):
    low, high = ranges[iid]
    x = [nudge(v) for v in [low] + q + [high]]
    low, high = x[0], x[-1]
    return math.log(high - low) + sum(
        mass[k] * math.log(mass[k] / (x[k + 1] - x[k])) for k in range(4))

for e, a in updated.items():
    c = [0] * 4
    for iid, r in items:
        if r is not None:
            c[bin_of(r, a[iid])] += 1
    n = sum(c)
    emp = sum((ck / n) * math.log(ck / (n * mass[k])) for k, ck in enumerate(c) if ck)
    infos = {iid: information(iid, a[iid]) for iid, _ in items}
    realiz = sum(infos[iid] for iid, r in items if r is not None) / n
    total = sum(infos.values()) / len(infos)
    print('expert', e, 'counts after', c, 'C %.7g' % tail3(2 * n * emp),
          'mean info realization %.7g total %.7g' % (realiz, total))
