#!/usr/bin/env python3
"""Compares BM_OutputResponse with scipy.signal.sosfreqz on the same work.

Usage: compare_scipy.py <build dir>

bench_curve --dump-sections gives the 512 grid frequencies and the 39
sections (31 bands, two order-8 crossover filters) of the benchmarked output,
plus the response it computed. This script times sosfreqz over those
sections and frequencies, times BM_OutputResponse in the same run, and checks
the computed response against scipy's per-section magnitudes.
Exits 1 when the speed-up is below 30 or the levels differ by more than 1e-6 dB.
"""
import json
import os
import subprocess
import sys
import time
import timeit

try:
    import numpy as np
    from scipy import signal
except ImportError:
    # A user-level python (pyenv, venv) may shadow the system one that has scipy.
    system_python = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system_python) and os.path.exists(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    print("compare_scipy: scipy is not installed (Debian: python3-scipy)", file=sys.stderr)
    sys.exit(1)

TARGET_RATIO = 30.0
FLOOR_POWER = 1e-8
FLOOR_DB = -400.0
FS = 48000.0


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    bench = os.path.join(sys.argv[1], "bench", "curve", "bench_curve")
    if not os.access(bench, os.X_OK):
        print(f"compare_scipy: {bench} not built", file=sys.stderr)
        return 1

    dump = json.loads(subprocess.run([bench, "--dump-sections"], check=True, capture_output=True, text=True).stdout)
    freqs = np.array(dump["freqs"])
    sos = np.array(dump["sos"])
    ours_db = np.array(dump["total_db"])

    # Accuracy: each section on its own, floored, summed.
    expected = np.zeros_like(freqs)
    for row in sos:
        _, h = signal.sosfreqz(row[np.newaxis, :], worN=freqs, fs=FS)
        power = np.abs(h) ** 2
        expected += np.where(power <= FLOOR_POWER, FLOOR_DB, 10.0 * np.log10(np.maximum(power, 1e-300)))
    worst_db = float(np.max(np.abs(expected - ours_db)))

    # Speed: process CPU time on both sides (the machine may be shared, and
    # wall time then measures the neighbours), best of several repetitions.
    loops = 200
    scipy_us = min(timeit.repeat(lambda: signal.sosfreqz(sos, worN=freqs, fs=FS), number=loops, repeat=7,
                                 timer=time.process_time)) / loops * 1e6
    run = subprocess.run([bench, "--benchmark_filter=^BM_OutputResponse$", "--benchmark_repetitions=7",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True)
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}
    times = [b["cpu_time"] * scale[b["time_unit"]] for b in json.loads(run.stdout)["benchmarks"]
             if b.get("run_type") == "iteration"]
    ours_us = min(times)
    ratio = scipy_us / ours_us

    print(f"sections: {len(sos)}, frequencies: {len(freqs)}")
    print(f"scipy.signal.sosfreqz: {scipy_us:10.1f} us CPU")
    print(f"BM_OutputResponse:     {ours_us:10.1f} us CPU")
    print(f"speed-up: {ratio:.1f}x (target {TARGET_RATIO:.0f}x)")
    print(f"largest difference from scipy per-section levels: {worst_db:.3g} dB")
    ok = ratio >= TARGET_RATIO and worst_db <= 1e-6
    print("compare_scipy: " + ("PASS" if ok else "FAIL"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
