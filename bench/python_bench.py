#!/usr/bin/python3
"""zladder from Python against the command and the C++ library call.

  PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py build

prints, for an order-11 elliptic design (0.5 dB, edge 1 MHz, stop band from
1.1 MHz): the median of zladder.design(...) in this interpreter, of the
command `zladder design ... --json` as a process (start, run, JSON parsed by
json.loads), of the C++ library call design_filter and of the keyword run
beside it (bench/python_bench.cpp, run from the build folder); then
zladder.response for 10^5 frequencies against the same in C++; and designs
from 4 threads at once against one after the other (the lock released)."""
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


def median_time(f, repeat, inner=1):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        for _ in range(inner):
            f()
        times.append((time.perf_counter() - t) / inner)
    return statistics.median(times)


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    command = [str(build / "bin" / "zladder"), "design", "--ripple", "0.5", "--edge", "1e6",
               "--order", "11", "--stopband", "1.1e6", "--json"]
    zladder.design(**OPTIONS)
    py = median_time(lambda: zladder.design(**OPTIONS), 21, 20)
    proc = median_time(lambda: json.loads(subprocess.run(command, capture_output=True,
                                                         check=True).stdout), 21, 5)
    f = np.geomspace(1e5, 1e7, 100000)
    result = zladder.design(**OPTIONS)
    resp = median_time(lambda: zladder.response(result, f), 9)

    cpp = {}
    bench = build / "bin" / "python_bench"
    if bench.exists():
        out = subprocess.run([str(bench), "--benchmark_format=json",
                              "--benchmark_min_time=0.5"], capture_output=True, check=True,
                             text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            unit = {"us": 1e-6, "ms": 1e-3, "ns": 1e-9}[b["time_unit"]]
            cpp[b["name"]] = b["real_time"] * unit

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        serial = median_time(lambda: [zladder.design(**OPTIONS) for _ in range(8)], 7)
        parallel = median_time(lambda: list(pool.map(lambda _: zladder.design(**OPTIONS),
                                                     range(8))), 7)

    print("order-11 elliptic design (0.5 dB, edge 1 MHz, stop band from 1.1 MHz):")
    print(f"  zladder.design in Python        {py * 1e6:10.1f} us")
    print(f"  zladder design as a process     {proc * 1e6:10.1f} us  ({proc / py:.1f} x Python)")
    lib = cpp.get("BM_DesignLibraryCall")
    if lib:
        kw = cpp["BM_DesignKeywordRun"]
        print(f"  design_filter in C++            {lib * 1e6:10.1f} us")
        print(f"  keyword run in C++ (+ JSON)     {kw * 1e6:10.1f} us")
        print(f"  Python / C++ library call       {py / lib:10.3f}  (target: at most 1.2)")
        print(f"  Python / C++ keyword run        {py / kw:10.3f}")
    print(f"zladder.response, 10^5 frequencies {resp * 1e3:9.1f} ms"
          + (f"  (C++ {cpp['BM_Response100k'] * 1e3:.1f} ms)" if "BM_Response100k" in cpp else ""))
    print(f"8 designs, 4 threads / one thread  {parallel / serial:9.2f}")


if __name__ == "__main__":
    main()
