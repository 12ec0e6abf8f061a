"""The documented keys and result fields (docs/api.schema.json) against the
command's own option tables and against real results of the module."""
import copy
import json
import re
import subprocess

import jsonschema
import pytest

import zladder
from conftest import ROOT, run_command, zladder_bin

SCHEMA = json.loads((ROOT / "docs" / "api.schema.json").read_text())
jsonschema.Draft202012Validator.check_schema(SCHEMA)


def validator(name):
    return jsonschema.Draft202012Validator({"$ref": "#/$defs/" + name, "$defs": SCHEMA["$defs"]})


def command_keys(subcommand):
    """The keys of the subcommand's long options, read from its --help."""
    r = subprocess.run([zladder_bin(), subcommand, "--help"], capture_output=True, text=True,
                       timeout=30)
    assert r.returncode == 0, r.stderr
    options = set(re.findall(r"--([a-z][a-z-]*)", r.stdout)) - {"json", "help"}
    return {o.replace("-", "_") for o in options}


@pytest.mark.parametrize("subcommand", ["design", "synth", "approx", "explore"])
def test_every_option_of_the_command_is_a_documented_key(subcommand):
    documented = set(SCHEMA["$defs"][subcommand + "_request"]["properties"])
    # data_fil: the FILE argument of synth and explore, as a text.
    assert documented - {"data_fil"} == command_keys(subcommand)


LOWPASS = dict(ripple=0.5, edge=1e6, stopband=2e6, loss=60)
DESIGNS = [
    LOWPASS,
    dict(LOWPASS, q_inductor=80, eseries="E24", tolerance=2, trials=50, seed=3),
    dict(LOWPASS, q_inductor=50, q_at=1e6, form="tee", termination="single"),
    dict(LOWPASS, q_inductor=80, l_srf=20e6, c_esl="2nH", c_esr=0.1, eseries="E12"),
    dict(ripple=0.1, edge=1000, order=6, infinity=2, zeros=[2500, 4000], terminations="unequal"),
    dict(type="bandpass", edge=["1MHz", "2MHz"], stopband=["0.8MHz", "2.6MHz"], ripple=0.2, loss=40),
    dict(type="bandstop", edge=[1e6, 2e6], stopband=[1.2e6, 1.8e6], ripple=0.5, loss=30),
    dict(type="highpass", edge=1e6, stopband=5e5, loss=40, response="butterworth"),
    dict(edge=1e6, stopband=3e6, loss=40, response="inverse-chebyshev"),
    dict(edge=1e6, stopband=5e6, loss=20, response="bessel", load=75, form="tee"),
    dict(ripple=0.5, edge=1e6, stopband=2e6, loss=60, precision=113, netlist=True, csv=True),
    dict(type="bandpass", edge="2.4GHz,2.5GHz", stopband="2.3GHz,2.6GHz", ripple=0.1, loss=40,
         impedance=50, l_range="0.5nH,1uH", c_range="0.1pF,1uF"),
    dict(type="bandpass", edge="95MHz,105MHz", stopband="85MHz,115MHz", ripple=0.1, loss=30,
         response="chebyshev", form="coupled-c", resonator_inductance="20nH"),
    # One series for every element: the standard values' plain layout.
    dict(LOWPASS, eseries="E12", snap="nearest"),
    dict(ripple=0.1, edge="1MHz", stop=["1.2MHz..1.3MHz:60", "1.3MHz..:30"]),
]


@pytest.mark.parametrize("options", DESIGNS, ids=lambda o: ",".join(sorted(o)))
def test_design_results_are_as_documented(options, workdir):
    validator("design_request").validate(options)
    result = zladder.design(**options)
    validator("design_result").validate(result)
    validator("design_result").validate(run_command(
        "design", {k: v for k, v in options.items() if v is not True}, workdir))


def test_approx_synth_and_explore_results_are_as_documented(workdir):
    a = dict(ripple=0.5, edge=1.0, stopband=2.0, loss=60)
    validator("approx_request").validate(a)
    validator("approx_result").validate(zladder.approx(**a))
    text = zladder.approx(**a, output=True)["files"]["output"]
    validator("synth_result").validate(zladder.synth(text, removal=[2, 1]))
    flat = dict(edge=1.0, stopband=2.0, loss=60, response="butterworth")
    validator("approx_response_result").validate(zladder.approx(**flat))
    validator("approx_response_result").validate(
        zladder.approx(ripple=0.5, edge=1, stopband=2, order=4, loss=40, terminations="equal"))
    explored = zladder.explore(**LOWPASS, top=0)
    validator("explore_result").validate(explored)
    validator("explore_result").validate(zladder.explore(**LOWPASS, tolerance=1, trials=20,
                                                         rank="yield"))
    # An all-pole band-pass: its candidates include the coupled forms.
    coupled = zladder.explore(type="bandpass", response="chebyshev", ripple=0.1,
                              edge="2.3GHz,2.6GHz", order=4)
    assert {"coupled-c", "coupled-l"} <= {c["form"] for c in coupled["candidates"]}
    validator("explore_result").validate(coupled)


def test_the_schema_refuses_what_no_result_holds():
    good = zladder.design(**LOWPASS)
    faults = [
        lambda r: r.pop("elements"),
        lambda r: r.update(colour="red"),
        lambda r: r["elements"][0].update(kind="R"),
        lambda r: r.update(order=5.5),
        lambda r: r["analysis"].pop("agrees_with_design"),
        lambda r: r.update(precision=64),
    ]
    for fault in faults:
        bad = copy.deepcopy(good)
        fault(bad)
        assert not validator("design_result").is_valid(bad), bad
    assert not validator("design_request").is_valid(dict(LOWPASS, colour="red"))
    assert not validator("design_request").is_valid(dict(LOWPASS, chebyshev="yes"))
