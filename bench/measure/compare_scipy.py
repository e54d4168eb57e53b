#!/usr/bin/env python3
"""Compares the automatic EQ fit with scipy.optimize.least_squares on the same case.

Usage: compare_scipy.py <build dir>

bench_autoeq --dump-case gives the benchmarked problem: the range
frequencies, the levels to correct (measurement + crossover - target), the
dip points, the weights and limits, and both fits' band values. This script
rebuilds the same residuals (checked by re-computing the fits' RMS errors
from their band values), solves them with scipy's bounded least squares
('trf', 2-point Jacobian, default tolerances), and times both sides:
  graphic:    31 fixed third-octave bands, gains only, scipy from 0 dB;
  parametric: 10 bands (log2 f, ln Q, gain), scipy from bands spread evenly
              over the range at Q 2 and 0 dB.
Errors are RMS dB over the range outside the dips, as the panel reports them;
scipy's solution is also put on the amplifier's steps (whole Hz, 0.01 Q,
0.1 dB) and compared with ours on steps.
Exits 1 when our error is worse than scipy's (by more than 0.001 dB) or the
speed-up is below 10.
"""
import json
import os
import subprocess
import sys
import time

try:
    import numpy as np
    from scipy import optimize
except ImportError:
    # A user-level python (pyenv, venv) may shadow the system one that has scipy.
    system_python = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system_python) and os.path.exists(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    print("compare_scipy: scipy is not installed (Debian: python3-scipy)", file=sys.stderr)
    sys.exit(1)

TARGET_RATIO = 10.0
SLACK_DB = 1e-3
FS = 48000.0


def peaking_db(hz, f0, gain, q):
    """Each band's level in dB (one row per band), from the panel's peaking
    coefficients; all bands at once, so scipy's side is plain numpy work."""
    f0, gain, q = (np.atleast_1d(np.asarray(a, dtype=float))[:, np.newaxis] for a in (f0, gain, q))
    v = 10.0 ** (gain / 20.0)
    w0 = 2.0 * np.pi * f0 / FS
    s, c = np.sin(w0), np.cos(w0)
    wl = (np.sqrt(4.0 * q * q + 1.0) - 1.0) * w0 / (2.0 * q)
    t = np.sin(wl) * s / (2.0 * (np.cos(wl) - c))
    t = np.where(v < 1.0, t * v, t)
    d = 2.0 * t + s
    a1 = -4.0 * t * c / d
    a2 = (2.0 * t - s) / d
    b0 = (2.0 * t + v * s) / d
    b2 = (2.0 * t - v * s) / d
    z1 = np.exp(-1j * 2.0 * np.pi * hz / FS)[np.newaxis, :]
    h = (b0 + a1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1)
    return 10.0 * np.log10(np.abs(h) ** 2)


class Problem:
    def __init__(self, case):
        self.hz = np.array(case["hz"])
        self.base = np.array(case["base"])
        self.dip = np.array(case["dip"]) > 0.5
        self.case = case

    def eq(self, bands):
        f, q, g = (np.array(col) for col in zip(*bands))
        return peaking_db(self.hz, f, g, q).sum(axis=0)

    def residuals(self, bands):
        c = self.case
        eq = self.eq(bands)
        main = np.where(self.dip, c["dip_weight"] * np.maximum(0.0, eq), self.base + eq)
        cap = c["cap_weight"] * np.maximum(0.0, eq - c["max_boost"])
        pull = c["gain_pull"] * np.array([g for _, _, g in bands])
        return np.concatenate([main, cap, pull])

    def rms(self, bands):
        e = (self.base + self.eq(bands))[~self.dip]
        return float(np.sqrt(np.mean(e * e)))


def on_steps(case, bands):
    return [(float(np.clip(round(f), 20, 20000)), float(np.clip(round(q * 100) / 100, case["min_q"], case["max_q"])),
             float(np.clip(round(g * 10) / 10, case["min_gain"], case["max_boost"]))) for f, q, g in bands]


def best_cpu(fn, repeat):
    best, result = None, None
    for _ in range(repeat):
        t0 = time.process_time()
        result = fn()
        dt = time.process_time() - t0
        best = dt if best is None else min(best, dt)
    return best, result


def graphic(problem, ours):
    case = problem.case
    freqs, qs = ours["freqs"], ours["qs"]
    n = len(freqs)

    def fun(x):
        return problem.residuals(list(zip(freqs, qs, x)))

    lower = np.full(n, case["min_gain"])
    upper = np.full(n, case["max_boost"])
    secs, sol = best_cpu(lambda: optimize.least_squares(fun, np.zeros(n), bounds=(lower, upper), method="trf"), 3)
    return secs, list(zip(freqs, qs, sol.x))


def parametric(problem):
    case = problem.case
    n = case["parametric_bands"]
    lo, hi = np.log2(max(problem.hz[0], 20.0)), np.log2(min(problem.hz[-1], 20000.0))

    def bands_of(x):
        return [(2.0 ** x[3 * i], np.exp(x[3 * i + 1]), x[3 * i + 2]) for i in range(n)]

    def fun(x):
        return problem.residuals(bands_of(x))

    x0 = []
    for i in range(n):
        x0 += [lo + (hi - lo) * (i + 0.5) / n, np.log(2.0), 0.0]
    lower = np.array([lo, np.log(case["min_q"]), case["min_gain"]] * n)
    upper = np.array([hi, np.log(case["max_q"]), case["max_boost"]] * n)
    secs, sol = best_cpu(lambda: optimize.least_squares(fun, np.array(x0), bounds=(lower, upper), method="trf"), 1)
    return secs, bands_of(sol.x)


def our_times(bench):
    run = subprocess.run([bench, "--benchmark_filter=^BM_(GraphicFit|ParametricFit10)$", "--benchmark_repetitions=5",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    times = {}
    for b in json.loads(run.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        t = b["cpu_time"] * scale[b["time_unit"]]
        name = b["run_name"]
        times[name] = min(times.get(name, t), t)
    return times["BM_GraphicFit"], times["BM_ParametricFit10"]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    bench = os.path.join(sys.argv[1], "bench", "measure", "bench_autoeq")
    if not os.access(bench, os.X_OK):
        print(f"compare_scipy: {bench} not built", file=sys.stderr)
        return 1
    case = json.loads(subprocess.run([bench, "--dump-case"], check=True, capture_output=True, text=True).stdout)
    problem = Problem(case)
    ok = True

    # The residuals here are the fit's own: its reported error must come out again.
    for name in ("graphic", "parametric"):
        ours = case[name]
        bands = list(zip(ours["freqs"], ours["qs"], ours["gains"]))
        if name == "parametric":
            bands = bands[:case["parametric_bands"]]
        again = problem.rms(bands)
        if abs(again - ours["rms_after"]) > 1e-6:
            print(f"compare_scipy: the {name} fit's error {ours['rms_after']:.6f} dB comes out here as {again:.6f} dB")
            ok = False

    ours_geq_s, ours_peq_s = our_times(bench)
    scipy_geq_s, scipy_geq = graphic(problem, case["graphic"])
    scipy_peq_s, scipy_peq = parametric(problem)

    print(f"range points: {len(problem.hz)}, in dips: {int(problem.dip.sum())}")
    print(f"{'':12} {'ours ms':>9} {'scipy ms':>9} {'speed-up':>9} {'ours dB':>8} {'scipy dB':>8}"
          f" {'ours/steps':>10} {'scipy/steps':>11}")
    rows = [("graphic", ours_geq_s, scipy_geq_s, case["graphic"], scipy_geq),
            ("parametric", ours_peq_s, scipy_peq_s, case["parametric"], scipy_peq)]
    for name, ours_s, scipy_s, ours, sol in rows:
        ratio = scipy_s / ours_s
        scipy_rms = problem.rms(sol)
        scipy_steps = problem.rms(on_steps(case, sol))
        print(f"{name:12} {ours_s * 1e3:9.2f} {scipy_s * 1e3:9.1f} {ratio:8.1f}x {ours['rms_exact']:8.4f} {scipy_rms:8.4f}"
              f" {ours['rms_after']:10.4f} {scipy_steps:11.4f}")
        if ratio < TARGET_RATIO or ours["rms_exact"] > scipy_rms + SLACK_DB or ours["rms_after"] > scipy_steps + SLACK_DB:
            ok = False
    print("compare_scipy: " + ("PASS" if ok else "FAIL"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
