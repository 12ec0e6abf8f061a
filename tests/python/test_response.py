"""zladder.response: the arrays against the command's own CSV and Touchstone
file of the same design and frequencies, and against ngspice's AC analysis of
a deck built here from the result's element list (the standard values and
the Q included)."""
import math
import shutil
import subprocess

import numpy as np
import pytest

import zladder
from conftest import command_args, zladder_bin

CASES = {
    "low-pass": dict(ripple=0.5, edge=1e6, stopband=2e6, loss=60),
    "band-pass, constant Q, E24": dict(type="bandpass", edge=[1.8e9, 2.2e9],
                                       stopband=[1.6e9, 2.5e9], ripple=0.1, loss=40,
                                       q_inductor=80, q_capacitor=300, eseries="E24"),
    "even order, unequal loads, Q at 1 MHz": dict(ripple=0.5, edge=1e6, order=4, stopband=2e6,
                                                  loss=30, impedance=75, q_inductor=50,
                                                  q_at=1e6),
    "low-pass, parasitics, E12, Q at the edge": dict(ripple=0.1, edge=14.35e6, stopband=28e6,
                                                    loss=50, impedance=50, q_inductor=150,
                                                    q_capacitor=1000, q_at=14.35e6,
                                                    eseries="E12", l_srf=300e6, c_esl="1nH",
                                                    c_esr=0.05),
    "high-pass, singly terminated": dict(type="highpass", edge=1e6, stopband=5e5, loss=40,
                                         ripple=0.25, termination="single"),
}


def frequencies(result, n=60):
    assert result["unit"] == "Hz"
    hz = np.atleast_1d(result["edge"]).astype(float)
    return np.geomspace(0.3 * hz.min(), 3 * hz.max(), n)


def csv_and_touchstone(options, f, cwd):
    args = [zladder_bin(), "design"] + command_args(options) + [
        "--csv", "r.csv", "--touchstone", "r.s2p", "--unit", "Hz",
        "--frequencies", ",".join(repr(float(x)) for x in f)]
    r = subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    csv = np.loadtxt(cwd / "r.csv", delimiter=",", skiprows=1)
    rows = []
    version2 = False
    for line in (cwd / "r.s2p").read_text().splitlines():
        version2 |= line.startswith("[Version] 2.0")
        if line and line[0] not in "!#[":
            rows.append([float(x) for x in line.split()])
    ts = np.array(rows)
    if version2:  # 12_21 order: S11 S12 S21 S22
        ts = ts[:, [0, 1, 2, 5, 6, 3, 4, 7, 8]]
    return csv, ts


@pytest.mark.parametrize("name", CASES)
def test_response_is_the_commands_csv_and_touchstone(name, workdir):
    options = CASES[name]
    result = zladder.design(**options)
    f = frequencies(result)
    r = zladder.response(result, f)
    assert sorted(r) == sorted(["frequency_hz", "insertion_loss_db", "return_loss_db",
                                "group_delay_s", "s11", "s21"])
    assert all(isinstance(v, np.ndarray) and v.shape == f.shape for v in r.values())
    assert r["s11"].dtype == np.complex128
    csv, ts = csv_and_touchstone(options, f, workdir)
    np.testing.assert_array_equal(r["frequency_hz"], f)
    # The CSV's 12 digits.
    for k, key in enumerate(["insertion_loss_db", "return_loss_db", "group_delay_s"], 1):
        np.testing.assert_allclose(r[key], csv[:, k], rtol=1e-11, atol=1e-300)
    # The Touchstone file's 15 digits, the same references.
    np.testing.assert_allclose(r["s11"].real, ts[:, 1], rtol=0, atol=1e-14)
    np.testing.assert_allclose(r["s11"].imag, ts[:, 2], rtol=0, atol=1e-14)
    np.testing.assert_allclose(r["s21"].real, ts[:, 3], rtol=0, atol=1e-14)
    np.testing.assert_allclose(r["s21"].imag, ts[:, 4], rtol=0, atol=1e-14)
    # The same file from the module.
    zladder.response(result, f, touchstone="m.s2p")
    rows = [l for l in (workdir / "m.s2p").read_text().splitlines() if l and l[0] not in "!#["]
    assert len(rows) == len(f)
    if result["load_ohms"] is not None:
        # Doubly terminated: the loss is the transducer loss, -20 log10 |S21|.
        np.testing.assert_allclose(-20 * np.log10(np.abs(r["s21"])), r["insertion_loss_db"],
                                   rtol=1e-9, atol=1e-9)


def spice_deck(result):
    """The result's ladder for ngspice: every element with its standard value
    and its loss resistor (wL/Q in series, Q/(wC) in parallel; w the fixed
    frequency's or, for a constant Q, the swept one), and the parts'
    parasitics: an inductor's own capacitance 1/((2 pi SRF)^2 L) across it
    and its loss resistor, a capacitor's ESL and ESR in series with it inside
    its loss resistor."""
    values = [e["value"] for e in result["elements"]]
    if "eseries" in result:
        values = [v["standard"] for v in result["eseries"]]
    q = result.get("analysis", {}).get("q")
    p = result.get("analysis", {}).get("parasitics") or {}
    srf, esl, esr = p.get("l_srf_hz"), p.get("c_esl_h"), p.get("c_esr_ohm")
    lines = ["response check", ".subckt lad in out"]
    for e, v in zip(result["elements"], values):
        a, b, name = e["from"], e["to"], e["name"]
        qv = q and q["q_inductor" if e["kind"] == "L" else "q_capacitor"]
        w = None
        if qv is not None:
            w = (f"{2 * math.pi * q['q_at_hz']!r}" if q["q_at_hz"] is not None
                 else "(2*pi*max(hertz,1))")
        if e["kind"] == "L":
            if srf:
                lines.append(f"CP{name} {a} {b} {1 / ((2 * math.pi * srf) ** 2 * v)!r}")
            if w is None:
                lines.append(f"{name} {a} {b} {v!r}")
            else:
                lines.append(f"{name} {a} q_{name} {v!r}")
                lines.append(f"R{name} q_{name} {b} r={{{w}*{v!r}/{qv!r}}}")
        else:
            at = a
            if esl:
                lines.append(f"LS{name} {at} ls_{name} {esl!r}")
                at = f"ls_{name}"
            if esr:
                lines.append(f"RS{name} {at} rs_{name} {esr!r}")
                at = f"rs_{name}"
            lines.append(f"{name} {at} {b} {v!r}")
            if w is not None:
                lines.append(f"R{name} {a} {b} r={{{qv!r}/({w}*{v!r})}}")
    lines.append(".ends")
    return lines


@pytest.mark.skipif(shutil.which("ngspice") is None, reason="ngspice is not installed")
@pytest.mark.parametrize("name", [n for n in CASES if "singly" not in n])
def test_response_against_ngspice(name, workdir):
    result = zladder.design(**CASES[name])
    rs, rl = result["source_ohms"], result["load_ohms"]
    f = frequencies(result, 2)
    lines = spice_deck(result) + [
        "V1 src 0 dc 0 ac 1", f"RS src in {rs!r}", "X1 in out lad", f"RL out 0 {rl!r}",
        ".control", "set wr_singlescale", "option numdgt=15",
        f"ac dec 25 {f[0]!r} {f[-1]!r}", "wrdata sp.txt v(in) v(out)", "quit 0", ".endc", ".end"]
    (workdir / "deck.cir").write_text("\n".join(lines) + "\n")
    run = subprocess.run(["ngspice", "-b", "deck.cir"], cwd=workdir, capture_output=True,
                         text=True, timeout=120)
    assert run.returncode == 0, run.stdout + run.stderr
    data = np.loadtxt(workdir / "sp.txt")
    hz = data[:, 0]
    v_in = data[:, 1] + 1j * data[:, 2]
    v_out = data[:, 3] + 1j * data[:, 4]
    r = zladder.response(result, hz)
    s21 = 2 * v_out * math.sqrt(rs / rl)
    s11 = 2 * v_in - 1
    for got, want in [(r["s21"], s21), (r["s11"], s11)]:
        np.testing.assert_allclose(got.real, want.real, rtol=0, atol=1e-9)
        np.testing.assert_allclose(got.imag, want.imag, rtol=0, atol=1e-9)
    np.testing.assert_allclose(r["insertion_loss_db"], -20 * np.log10(np.abs(s21)),
                               rtol=1e-8, atol=1e-8)


def test_response_keeps_the_results_q_and_standard_values():
    plain = zladder.design(**CASES["low-pass"])
    lossy = zladder.design(**CASES["low-pass"], q_inductor=40)
    standard = zladder.design(**CASES["low-pass"], eseries="E6")
    f = np.array([1e5, 5e5, 9e5])
    base = zladder.response(plain, f)["insertion_loss_db"]
    assert np.all(zladder.response(lossy, f)["insertion_loss_db"] > base + 1e-3)
    assert np.max(np.abs(zladder.response(standard, f)["insertion_loss_db"] - base)) > 1e-3
    # The lossy figures of the result itself: its edge loss (at 113 bits the
    # ladder's edge is 1 MHz; at 56 REALIZ's pi moves it by some 1e-6).
    exact = zladder.design(**CASES["low-pass"], q_inductor=40, precision=113)
    edge = zladder.response(exact, np.array([1e6]))["insertion_loss_db"][0]
    assert edge == pytest.approx(exact["analysis"]["q"]["edge_loss_db"], rel=1e-9)
