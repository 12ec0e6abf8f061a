#!/usr/bin/python3
"""zladder from Python against the command and the C++ library call.

  PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py build

prints, for an order-11 elliptic design (0.5 dB, edge 1 MHz, stop band from
1.1 MHz): the median of zladder.design(...) in this interpreter, of the
command `zladder design ... --json` as a process (start, run, JSON parsed by
json.loads), of the C++ library call design_filter and of the keyword run
beside it (bench/python_bench.cpp, run from the build folder); then
zladder.response for 10^5 frequencies against the same in C++; and designs
from 4 threads at once against one after the other (the lock released).

The Python and the C++ designs are timed in alternating rounds of about
the same length, so that a change of the machine's load between them falls
on both, and as the CPU time of the thread that runs them (a run is one
thread; the time it waits for a core is left out); the figures are the
medians over the rounds, and the ratios the medians of each round's ratio,
with the lowest and highest round beside them."""
import concurrent.futures
import json
import pathlib
import statistics
import subprocess
import sys
import time

import numpy as np

import zladder

OPTIONS = dict(ripple=0.5, edge=1e6, order=11, stopband=1.1e6)
ROUNDS = 7


def median_time(f, repeat, inner=1, clock=time.perf_counter):
    times = []
    for _ in range(repeat):
        t = clock()
        for _ in range(inner):
            f()
        times.append((clock() - t) / inner)
    return statistics.median(times)


def cpp_times(bench, pattern, min_time, kind="real_time"):
    """The times (kind: real_time or cpu_time) of the benchmarks of
    bench/python_bench.cpp matching pattern, in seconds, by name (none when
    the program is not built)."""
    if not bench.exists():
        return {}
    out = subprocess.run([str(bench), "--benchmark_format=json",
                          f"--benchmark_filter={pattern}",
                          f"--benchmark_min_time={min_time}"], capture_output=True,
                         check=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        unit = {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]]
        times[b["name"]] = b[kind] * unit
    return times


def spread(values):
    return f"(rounds {min(values):.3f} to {max(values):.3f})"


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    command = [str(build / "bin" / "zladder"), "design", "--ripple", "0.5", "--edge", "1e6",
               "--order", "11", "--stopband", "1.1e6", "--json"]
    bench = build / "bin" / "python_bench"
    zladder.design(**OPTIONS)
    rounds = []  # (Python, library call, keyword run) of each round
    for _ in range(ROUNDS):
        py_round = median_time(lambda: zladder.design(**OPTIONS), 15, 40, time.thread_time)
        c = cpp_times(bench, "BM_Design", 0.1, "cpu_time")
        rounds.append((py_round, c.get("BM_DesignLibraryCall"), c.get("BM_DesignKeywordRun")))
    py = statistics.median(r[0] for r in rounds)
    proc = median_time(lambda: json.loads(subprocess.run(command, capture_output=True,
                                                         check=True).stdout), 21, 5)
    f = np.geomspace(1e5, 1e7, 100000)
    result = zladder.design(**OPTIONS)
    resp = median_time(lambda: zladder.response(result, f), 9)
    cpp = cpp_times(bench, "BM_Response100k", 0.5)

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        serial = median_time(lambda: [zladder.design(**OPTIONS) for _ in range(8)], 7)
        parallel = median_time(lambda: list(pool.map(lambda _: zladder.design(**OPTIONS),
                                                     range(8))), 7)

    print("order-11 elliptic design (0.5 dB, edge 1 MHz, stop band from 1.1 MHz):")
    print(f"  zladder.design in Python (CPU)  {py * 1e6:10.1f} us")
    print(f"  zladder design as a process     {proc * 1e6:10.1f} us  (wall; {proc / py:.1f} x Python)")
    if rounds[0][1]:
        lib = statistics.median(r[1] for r in rounds)
        kw = statistics.median(r[2] for r in rounds)
        to_lib = [r[0] / r[1] for r in rounds]
        to_kw = [r[0] / r[2] for r in rounds]
        print(f"  design_filter in C++ (CPU)      {lib * 1e6:10.1f} us")
        print(f"  keyword run in C++ (CPU, +JSON) {kw * 1e6:10.1f} us")
        print(f"  Python / C++ library call       {statistics.median(to_lib):10.3f}"
              f"  {spread(to_lib)}  (target: at most 1.2)")
        print(f"  Python / C++ keyword run        {statistics.median(to_kw):10.3f}"
              f"  {spread(to_kw)}")
    print(f"zladder.response, 10^5 frequencies {resp * 1e3:9.1f} ms"
          + (f"  (C++ {cpp['BM_Response100k'] * 1e3:.1f} ms)" if "BM_Response100k" in cpp else ""))
    print(f"8 designs, 4 threads / one thread  {parallel / serial:9.2f}")


if __name__ == "__main__":
    main()
