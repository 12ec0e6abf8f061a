"""Every refusal is zladder.Error (a ValueError) with one short line, nothing
written; the module's entry points survive random arguments."""
import math
import os
import random
import threading

import numpy as np
import pytest

import zladder

LOWPASS = dict(ripple=0.5, edge=1e6, stopband=2e6, loss=60)

REFUSED = [
    ("design", dict(LOWPASS, colour="red"), "colour"),
    ("design", dict(LOWPASS, ripple="abc"), 'ripple: "abc" is not a number'),
    ("design", dict(ripple=0.5, edge=1e6, order=2.5), 'order: "2.5" is not a whole number'),
    ("design", dict(LOWPASS, edge=None), "edge"),
    ("design", dict(ripple=0.5, stopband=2e6, loss=60), "edge is required"),
    ("approx", dict(ripple=0.5, stopband=2e6, loss=60), "edge is required"),
    ("design", dict(LOWPASS, edge=float("nan")), 'edge: "nanHz" is not a number'),
    ("design", dict(LOWPASS, loss=float("inf")), 'loss: "inf" is not a number'),
    ("design", dict(LOWPASS, impedance=-50), "impedance: -50 is not above 0"),
    ("design", dict(LOWPASS, chebyshev="yes"), "chebyshev"),
    ("design", dict(LOWPASS, edge={"f": 1}), "edge"),
    ("design", dict(LOWPASS, edge=object()), "edge"),
    ("design", dict(LOWPASS, zeros=[[1, 2]]), "zeros"),
    ("design", dict(LOWPASS, netlist="-"), "netlist"),
    ("design", dict(LOWPASS, netlist="a.cir", csv="a.cir"), "same file"),
    ("design", dict(LOWPASS, json=True), "json"),
    ("design", dict(LOWPASS, type="allpass"), "allpass"),
    ("design", dict(LOWPASS, edge="2.4G"), "GHz"),
    ("design", dict(LOWPASS, points=10**30), 'points: "1' + "0" * 30 + '" is not a whole'),
    ("design", dict(LOWPASS, seed=-1), 'seed: "-1" is not a whole number'),
    ("design", dict(LOWPASS, ripple="\ud800"), "ripple"),
    ("approx", dict(LOWPASS, impedance=50), "impedance"),
    ("design", dict(LOWPASS, l_range="1uH,0.5nH"), 'l_range: "1uH,0.5nH" has MIN not below'),
    ("design", dict(LOWPASS, c_range="0.1pF,1u"), "c_range"),
]


@pytest.mark.parametrize("command,options,part", REFUSED, ids=[r[2][:24] for r in REFUSED])
def test_refusals_are_one_line(command, options, part, workdir):
    with pytest.raises(zladder.Error) as e:
        getattr(zladder, command)(**options)
    line = str(e.value)
    assert part in line
    assert "\n" not in line and len(line) <= 160
    assert "--" not in line  # the module's keywords, never the command's options
    assert isinstance(e.value, ValueError)
    assert os.listdir(workdir) == []


@pytest.mark.parametrize("text", ["", "3\r\n", "1\r\n0.5\r\n", "x" * 100, "2\r\n" * 10**4])
def test_refused_data_fil_texts(text, workdir):
    text = text if "\n" in text else text + "\n"
    with pytest.raises(zladder.Error):
        zladder.synth(text)
    with pytest.raises(zladder.Error):
        zladder.synth("no-such-file")
    with pytest.raises(zladder.Error):
        zladder.synth(42)
    assert os.listdir(workdir) == []


def test_a_scalar_frequency_gives_scalars_a_list_arrays(workdir):
    result = zladder.design(**LOWPASS)
    one = zladder.response(result, 14e6)
    many = zladder.response(result, [1e5, 14e6])
    for key in ("frequency_hz", "insertion_loss_db", "return_loss_db", "group_delay_s", "s11", "s21"):
        assert np.ndim(one[key]) == 0, key
        assert len(many[key]) == 2, key
        assert one[key] == many[key][1], key
    assert isinstance(one["s21"], complex)
    assert one["frequency_hz"] == 14e6


def test_refused_frequencies_and_results(workdir):
    result = zladder.design(**LOWPASS)
    for f in ([1e6, 0.0], [-1.0], [math.nan], [math.inf], "abc", [[1e6, 2e6]], [None],
              np.zeros((2, 2)), object()):
        with pytest.raises(zladder.Error):
            zladder.response(result, f)
    for bad in ({}, {"elements": []}, dict(result, source_ohms="x"), dict(result, load_ohms=-1),
                dict(result, elements=[dict(result["elements"][0], to="in")]),
                dict(result, elements=[e for e in result["elements"] if e["to"] == "0"]),
                dict(result, eseries=[]), [result], None):
        with pytest.raises(zladder.Error):
            zladder.response(bad, [1e6])
    huge = [dict(e, value=1e300) for e in result["elements"]]
    with pytest.raises(zladder.Error, match="range of a double"):
        zladder.response(dict(result, elements=huge), [1e6])
    with pytest.raises(zladder.Error):
        zladder.response(result, [1e6], touchstone="-")
    with pytest.raises(zladder.Error):
        zladder.response(result, [], touchstone="t.s2p")
    assert os.listdir(workdir) == []
    # A failed write writes nothing either: a folder is refused.
    os.mkdir("d")
    with pytest.raises(zladder.Error, match="Cannot write"):
        zladder.design(**LOWPASS, netlist="d", csv="ok.csv")
    assert os.listdir(workdir) == ["d"]


def test_rebuilt_ladders_of_crafted_element_lists():
    base = zladder.design(**LOWPASS)
    f = np.array([1e5, 1e6])

    def chain(n):
        # n series inductors from "in" to "out" through n1, n2, ...
        nodes = ["in"] + [f"n{k}" for k in range(1, n)] + ["out"]
        return [dict(name=f"L{k}", kind="L", branch="series", value=1e-6,
                     **{"from": nodes[k], "to": nodes[k + 1]}) for k in range(n)]

    # One series arm of 256 inductors: 256 uH between equal loads.
    r = zladder.response(dict(base, elements=chain(256), load_ohms=50.0), f)
    w = 2 * math.pi * f
    np.testing.assert_allclose(r["s21"], 100 / (100 + 1j * w * 256e-6), rtol=1e-12)
    with pytest.raises(zladder.Error, match="256"):
        zladder.response(dict(base, elements=chain(257)), f)
    # A bridge (two paths from in to out through different nodes) is no ladder.
    bridge = chain(2) + [dict(name="C9", kind="C", branch="series", value=1e-9,
                              **{"from": "in", "to": "n9"}),
                         dict(name="C8", kind="C", branch="shunt", value=1e-9,
                              **{"from": "n9", "to": "n1"}),
                         dict(name="C7", kind="C", branch="shunt", value=1e-9,
                              **{"from": "n9", "to": "0"})]
    with pytest.raises(zladder.Error, match="no ladder|branches"):
        zladder.response(dict(base, elements=bridge), f)


def test_designs_from_several_threads_at_once(tmp_path):
    jobs = [dict(LOWPASS, impedance=50 + k) for k in range(6)] + [
        dict(type="bandpass", edge=[1e6, 2e6], stopband=[8e5, 2.6e6], ripple=0.2, loss=40,
             tolerance=1, trials=100, seed=k) for k in range(3)]
    expected = [zladder.design(**o) for o in jobs]
    got = [None] * (len(jobs) * 4)
    errors = []

    def work(i):
        try:
            got[i] = zladder.design(**jobs[i % len(jobs)], netlist=str(tmp_path / f"{i}.cir"))
            zladder.response(got[i], np.geomspace(1e5, 1e7, 1000),
                             touchstone=tmp_path / f"{i}.s2p")
        except Exception as e:  # pragma: no cover - reported below
            errors.append(e)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(got))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    for i, r in enumerate(got):
        assert r == expected[i % len(jobs)]
    # Every file whole: the circuits of one design's decks alike (the
    # command lines and data files differ), each Touchstone file complete.
    decks = {}
    for i in range(len(got)):
        text = (tmp_path / f"{i}.cir").read_text()
        assert text.rstrip().endswith(".end")
        circuit = text[text.index(".subckt"):text.index(".ends")]
        decks.setdefault(i % len(jobs), set()).add(circuit)
        assert (tmp_path / f"{i}.s2p").read_text().count("\n") > 1000
    assert all(len(v) == 1 for v in decks.values())


KEYS = ["ripple", "edge", "stopband", "loss", "order", "impedance", "type", "q_inductor",
        "eseries", "termination", "form", "zeros", "chebyshev", "unit", "precision",
        "removal", "structure", "points", "frequencies", "infinity", "nonsense", "json", ""]
VALUES = [None, True, False, 0, 1, 2, 5, -3, 2**70, 0.5, 1e6, -1e6, 1e300, math.nan, math.inf,
          "", "1MHz", "abc", "1,2", "\x00", "é", "2.4 GHz", "lowpass", "bandpass", "E24",
          [], [1e6, 2e6], [[1]], ["a", 3], {"a": 1}, b"bytes", (1, 2), np.float64(0.5),
          np.int64(3), np.array([1.0, 2.0]), object(), 1j]


def test_random_arguments_never_crash(workdir):
    rng = random.Random(20)
    base = [LOWPASS, dict(type="bandpass", edge=[1e6, 2e6], stopband=[8e5, 2.6e6], ripple=0.2,
                          loss=40), {}]
    outcomes = {"result": 0, "refused": 0}
    for _ in range(2000):
        options = dict(rng.choice(base))
        for _ in range(rng.randint(1, 4)):
            options[rng.choice(KEYS)] = rng.choice(VALUES)
        command = rng.choice(["design", "approx", "synth", "response"])
        try:
            if command == "synth":
                zladder.synth(rng.choice(["1\r\n", "0\r\n1\r\n0.5\r\n1\r\n", rng.choice(VALUES)]),
                              **options)
            elif command == "response":
                zladder.response(rng.choice([options, zladder.design(**LOWPASS)]),
                                 rng.choice([[1e6], [0.0], "x", np.array([1e5, 1e7]), None]))
            else:
                getattr(zladder, command)(**options)
            outcomes["result"] += 1
        except zladder.Error as e:
            assert "\n" not in str(e)
            outcomes["refused"] += 1
    assert outcomes["result"] > 0 and outcomes["refused"] > 0
    assert os.listdir(workdir) == []
