"""zladder.design, synth, approx and explore give the object that the command's
--json prints for the same options, key for key and value for value, and
write nothing unless a file option names a file."""
import os

import pytest

import zladder
from conftest import ROOT, run_command

DESIGNS = [
    dict(ripple=0.5, edge=1e6, stopband=2e6, loss=60, impedance=50),
    dict(ripple=0.5, edge="1MHz", stopband="2MHz", loss=60, impedance=75.5),
    dict(ripple=0.1, edge=1000.0, order=6, infinity=2, zeros=[2500.0, 4000.0]),
    dict(ripple=1, edge=1e3, stopband=3e3, loss=40, chebyshev=True, precision=113),
    dict(ripple=0.25, edge=1e6, stopband=1.7e6, loss=50, termination="single"),
    dict(ripple=0.5, edge=1e6, stopband=2e6, loss=60, form="tee"),
    dict(type="highpass", edge=1e6, stopband=5e5, loss=40, ripple=0.25),
    dict(type="bandpass", edge=["1.8GHz", "2.2GHz"], stopband="1.6GHz,2.5GHz", ripple=0.1,
         loss=40, q_inductor=80, eseries="E24", tolerance=2, trials=200, seed=7),
    dict(type="bandstop", edge=[1e6, 3e6], stopband=[1.6e6, 1.9e6], ripple=0.5, loss=30,
         q_capacitor=500, q_at="1.5MHz"),
    dict(ripple=0.5, edge=1e6, stopband=2e6, loss=60, removal="2,1", structure=[1, 1, 2]),
    dict(type="bandpass", edge="2.4GHz,2.5GHz", stopband="2.3GHz,2.6GHz", ripple=0.1, loss=40,
         impedance=50, l_range="0.5nH,1uH", c_range="0.1pF,1uF"),
    dict(ripple=0.1, edge="14.35MHz", stopband="28MHz", loss=50, impedance=50, q_inductor=150,
         q_capacitor=1000, eseries="C=E24,L=E12", tolerance="C=2,L=5", trials=100),
    dict(ripple=0.1, edge="14.35MHz", stopband="28MHz", loss=50, impedance=50,
         eseries="C=E12", snap="nearest"),
    dict(ripple=0.1, edge="14.35MHz", stopband="28MHz", loss=50, impedance=50, q_inductor=150,
         q_capacitor=1000, trials=100,
         parts_file=str(ROOT / "examples" / "parts14mhz" / "parts.csv")),
]


@pytest.mark.parametrize("options", DESIGNS, ids=lambda o: ",".join(f"{k}={o[k]}" for k in o))
def test_design_is_the_command_json(options, workdir):
    result = zladder.design(**options)
    assert os.listdir(workdir) == []
    assert result == run_command("design", options, workdir)
    assert isinstance(result["order"], int)
    assert all(isinstance(e["value"], float) for e in result["elements"])


@pytest.mark.parametrize("options", [
    dict(edge=1.0, stopband=2.0, loss=60, response="butterworth"),
    dict(ripple=0.5, edge=1.0, stopband=2.0, loss=40, order=4, terminations="equal"),
    dict(edge=1.0, stopband=3.0, loss=40, response="inverse-chebyshev"),
], ids=["butterworth", "equal-terminations", "inverse-chebyshev"])
def test_approx_of_a_response_no_data_fil_holds_is_the_command_json(options, workdir):
    # No DATA.FIL holds these: the object alone, and output refused as the
    # command refuses it.
    assert zladder.approx(**options) == run_command("approx", options, workdir)
    with pytest.raises(zladder.Error, match="^output: a DATA.FIL holds the equal-ripple"):
        zladder.approx(**options, output=True)


def test_approx_synth_and_files(workdir):
    req = dict(ripple=0.5, edge=1.0, stopband=2.0, loss=60)
    a = zladder.approx(**req)
    assert os.listdir(workdir) == []  # not even DATA.FIL
    assert a == run_command("approx", dict(req, output="ref.fil"), workdir)
    text = zladder.approx(**req, output=True)["files"]["output"]
    assert text == (workdir / "ref.fil").read_bytes().decode()
    (workdir / "ref.fil").unlink()
    zladder.approx(**req, output="DATA.FIL")
    assert (workdir / "DATA.FIL").read_bytes().decode() == text

    options = dict(removal=[2, 1], structure="1,1,2", impedance=50, unit="MHz")
    expected = run_command("synth", options, workdir, extra=["DATA.FIL"])
    assert zladder.synth(text, **options) == expected          # the text
    assert zladder.synth("DATA.FIL", **options) == expected    # a path
    assert zladder.synth(workdir / "DATA.FIL", **options) == expected

    # A file option with a name writes that file; True returns its text.
    r = zladder.design(**req, netlist="f.cir", touchstone=True, csv=True)
    assert sorted(os.listdir(workdir)) == ["DATA.FIL", "f.cir"]
    assert sorted(r["files"]) == ["csv", "touchstone"]
    assert r["files"]["touchstone"].startswith("! zladder design:")
    del r["files"]
    assert r == run_command("design", req, workdir)


def test_explore_is_the_command_json(workdir):
    if not hasattr(zladder, "explore"):
        pytest.skip("this build has no explore")
    options = dict(ripple=0.5, edge=1e6, stopband=2e6, loss=60, top=3)
    assert zladder.explore(**options) == run_command("explore", options, workdir)


@pytest.mark.parametrize("edge, stopband, unit", [
    ("14.35MHz", "28MHz", None),
    (14.35e6, 28e6, None),
    ("14350kHz", 28e6, "GHz"),
    ("14.35", "28", "MHz"),
])
def test_every_frequency_of_a_result_is_hertz_whatever_the_input(edge, stopband, unit):
    options = dict(ripple=0.1, edge=edge, stopband=stopband, loss=40)
    if unit:
        options["unit"] = unit
    r = zladder.design(**options)
    assert (r["edge"], r["unit"], r["stopband_edge"]) == (14.35e6, "Hz", 28e6)
    # The zeros in hertz: their loss is infinite there, so the ladder's
    # response at the reported frequency is a deep null.
    zero = r["zeros"][0]["frequency"]
    assert 28e6 < zero < 40e6
    assert zladder.response(r, zero)["insertion_loss_db"] > 150
    if unit is None:  # approx has no unit of its own
        a = zladder.approx(**options)
        assert (a["edge"], a["stopband_edge"]) == (14.35e6, 28e6)
        assert a["zeros"][0]["frequency"] == pytest.approx(zero, rel=1e-9)


@pytest.mark.parametrize("options", [
    dict(ripple=0.1, edge="14.35MHz", stopband="28MHz", loss=50, eseries="E12"),
    dict(type="bandpass", edge=["1.8GHz", "2.2GHz"], stopband="1.6GHz,2.5GHz", ripple=0.1,
         loss=40, eseries="C=E24,L=E12"),
], ids=["lowpass", "bandpass"])
def test_each_standard_value_names_its_element(options):
    r = zladder.design(**options)
    exact = {e["name"]: e["value"] for e in r["elements"]}
    names = [v["name"] for v in r["eseries"]]
    assert sorted(names) == sorted(exact)
    for v in r["eseries"]:
        assert v["exact"] == exact[v["name"]]
