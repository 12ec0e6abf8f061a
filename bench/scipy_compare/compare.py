#!/usr/bin/python3
"""Requirements -> result in process, side by side on one core: the elliptic
order search and the design of the transfer-function library
(ellipord + ellip, analog, double precision), and its Chebyshev ones
(cheb1ord + cheby1), against zladder's design_filter (order search, zeros,
natural modes, ladder and its check).

Usage: /usr/bin/python3 compare.py DESIGN_PROGRAM [--core N] [--seconds S]
(Debian's interpreter, named explicitly: another python3 may come first on
the PATH.)
DESIGN_PROGRAM is the scipy_compare_design program of a build. The library
must be importable (PYTHONPATH); it is only used here, never by zladder.
Prints the time per run of each side and the ratio zladder / library.
"""
import argparse
import os
import subprocess
import sys
import time

# (response, order, ripple dB, stop-band edge over the edge, least loss dB):
# the loss is one for which both sides find that lowest order.
CASES = [("elliptic", 5, "0.5", "2", "50"), ("elliptic", 19, "0.5", "1.05", "135"),
         ("chebyshev", 25, "0.5", "1.1", "80")]


def time_library(signal, response, ripple, ws, loss, output, seconds):
    rp, wsf, a = float(ripple), float(ws), float(loss)

    def once():
        if response == "chebyshev":
            n, wn = signal.cheb1ord(1.0, wsf, rp, a, analog=True)
            return n, signal.cheby1(n, rp, wn, analog=True, output=output)
        n, wn = signal.ellipord(1.0, wsf, rp, a, analog=True)
        return n, signal.ellip(n, rp, a, wn, analog=True, output=output)

    n, _ = once()
    runs = 0
    start = time.perf_counter()
    while True:
        once()
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return n, elapsed / runs * 1e6


def time_zladder(program, response, ripple, ws, loss, precision, seconds):
    out = subprocess.run([program, ripple, ws, loss, precision, str(seconds), response],
                         check=True, capture_output=True, text=True).stdout
    fields = dict(f.split("=") for f in out.split())
    return int(fields["order"]), int(fields["precision"]), float(fields["us_per_run"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--core", type=int, default=2)
    ap.add_argument("--seconds", type=float, default=1.0)
    args = ap.parse_args()
    # One core for this process and the timing program it starts.
    os.sched_setaffinity(0, {args.core})
    from scipy import signal
    import scipy

    print(f"one core ({args.core}), library {scipy.__version__}, "
          f"{args.seconds} s per figure")
    print(f"{'n':>3} {'side':<42} {'us/run':>10} {'ratio':>7}")
    for response, order, ripple, ws, loss in CASES:
        n_zpk, t_zpk = time_library(signal, response, ripple, ws, loss, "zpk",
                                    args.seconds)
        n_ba, t_ba = time_library(signal, response, ripple, ws, loss, "ba", args.seconds)
        if n_zpk != order:
            sys.exit(f"the library finds order {n_zpk}, not {order}")
        lib = "cheb1ord + cheby1" if response == "chebyshev" else "ellipord + ellip"
        print(f"{order:>3} {lib + ' (zpk)':<42} {t_zpk:>10.1f} {'1.00':>7}")
        print(f"{order:>3} {lib + ' (ba)':<42} {t_ba:>10.1f} "
              f"{t_ba / t_zpk:>7.2f}")
        for precision in ("auto", "56", "113"):
            n, bits, t = time_zladder(args.program, response, ripple, ws, loss,
                                      precision, args.seconds)
            if n != order:
                sys.exit(f"zladder finds order {n}, not {order}")
            side = f"design_filter --precision {precision} ({bits} bits)"
            print(f"{order:>3} {side:<42} {t:>10.1f} {t / t_zpk:>7.2f}")


if __name__ == "__main__":
    main()
