"""zladder.response without frequencies: those of the result's own CSV (the
command's --csv of the same design), so that a narrow band is seen in as many
points as the deck's bench gives it: at least 200 inside each pass band."""
import csv
import io
import subprocess

import numpy as np
import pytest

import zladder
from conftest import command_args, zladder_bin

DESIGNS = [
    ("2.45 GHz band-pass", {"type": "bandpass", "ripple": 0.1, "edge": "2.4GHz,2.5GHz",
                            "stopband": "2.3GHz,2.6GHz", "loss": 30}, [(2.4e9, 2.5e9)]),
    ("band-stop", {"type": "bandstop", "ripple": 0.5, "edge": "70MHz,135MHz",
                   "stopband": "80MHz,120MHz", "loss": 30}, [(0, 70e6), (135e6, 1.35e9)]),
    ("narrow low-pass", {"ripple": 0.1, "edge": "14.35MHz", "stopband": "14.6MHz",
                         "loss": 40}, [(0, 14.35e6)]),
    ("high-pass in hertz", {"type": "highpass", "ripple": 0.5, "edge": 1e6, "stopband": 5e5,
                            "loss": 40}, [(1e6, 1e7)]),
]


def csv_frequencies(options):
    r = subprocess.run([zladder_bin(), "design"] + command_args(options) + ["--csv", "-"],
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    rows = list(csv.reader(io.StringIO(r.stdout)))
    return np.array([float(row[0]) for row in rows[1:]])


@pytest.mark.parametrize("name,options,bands", DESIGNS, ids=[d[0] for d in DESIGNS])
def test_default_frequencies_are_the_csvs(name, options, bands):
    result = zladder.design(**options)
    s = zladder.response(result)
    f = s["frequency_hz"]
    want = csv_frequencies(options)
    assert f.shape == want.shape
    np.testing.assert_allclose(f, want, rtol=1e-11)  # the CSV's 12 digits
    assert np.all(np.diff(f) > 0)
    for lo, hi in bands:
        assert np.count_nonzero((f >= lo) & (f <= hi)) >= 200, (lo, hi)
    # The same responses as at those frequencies given.
    np.testing.assert_array_equal(s["insertion_loss_db"],
                                  zladder.response(result, f)["insertion_loss_db"])


def test_a_result_without_its_edges_is_refused():
    result = zladder.design(ripple=0.5, edge="1MHz", stopband="2MHz", loss=40)
    del result["stopband_edge"]
    with pytest.raises(zladder.Error, match="stopband_edge"):
        zladder.response(result)
