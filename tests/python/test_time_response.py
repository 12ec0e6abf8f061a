"""zladder.time_response: the step of a third-order Butterworth against its
closed form, the command's own step table of an equalized design, a
band-pass's envelope, numbers in and numbers out, and the refusals."""
import math

import numpy as np
import pytest

import zladder


def butterworth3_step(t, edge_hz):
    """The step of 1/(p^3 + 2p^2 + 2p + 1), p = s / (2 pi edge): partial
    fractions of its poles -1 and -1/2 +- j sqrt(3)/2."""
    x = 2 * math.pi * edge_hz * np.asarray(t, dtype=float)
    return (1 - np.exp(-x) - 2 / math.sqrt(3) * np.exp(-x / 2) * np.sin(math.sqrt(3) / 2 * x))


def test_butterworth_step_against_its_closed_form():
    r = zladder.design(response="butterworth", edge=1000, order=3)
    t = np.linspace(0, 5e-3, 201)
    got = zladder.time_response(r, t)
    assert got["shown"] == "step"
    assert isinstance(got["response"], np.ndarray)
    np.testing.assert_allclose(got["time_s"], t)
    np.testing.assert_allclose(got["response"], butterworth3_step(t, 1000), rtol=0, atol=1e-9)


def test_a_number_a_list_and_an_array_agree():
    r = zladder.design(response="bessel", edge=1000, order=5)
    one = zladder.time_response(r, 4e-4)
    assert isinstance(one["response"], float) and isinstance(one["time_s"], float)
    listed = zladder.time_response(r, [1e-4, 4e-4])
    arrayed = zladder.time_response(r, np.array([1e-4, 4e-4]))
    assert listed["response"][1] == one["response"]
    np.testing.assert_array_equal(listed["response"], arrayed["response"])


def test_equalized_design_follows_the_commands_step_table():
    r = zladder.design(ripple=0.1, edge=1000, stopband=1500, order=7, equalize=3, step=True,
                       points=41)
    rows = [line.split(",") for line in r["files"]["step"].splitlines()[1:]]
    t = np.array([float(a) for a, _ in rows])
    table = np.array([float(b) for _, b in rows])
    got = zladder.time_response(r, t)
    np.testing.assert_allclose(got["response"], table, rtol=0, atol=1e-11)
    # Without its equalizer the ladder responds sooner.
    bare = dict(r)
    del bare["equalizer"]
    early = zladder.time_response(bare, t)["response"]
    assert np.max(np.abs(early - table)) > 0.1


def test_band_pass_gives_the_carriers_envelope_settling_to_one():
    r = zladder.design(type="bandpass", ripple=0.1, edge=[9e6, 11e6], stopband=[8e6, 12.5e6],
                       order=5)
    got = zladder.time_response(r, [0.0, 1e-4])
    assert got["shown"] == "envelope"
    # The envelope starts near 0 (the carrier's terms at twice its frequency
    # are not part of it) and has settled 100 us later.
    assert got["response"][0] < 1e-2
    assert got["response"][1] == pytest.approx(1, abs=1e-6)


@pytest.mark.parametrize("t, words", [
    (-1e-3, "time"),
    (float("nan"), "time"),
    ([[1e-3]], "one-dimensional"),
    ("soon", "not an array"),
])
def test_bad_times_are_refused(t, words):
    r = zladder.design(response="butterworth", edge=1000, order=3)
    with pytest.raises(zladder.Error, match=words):
        zladder.time_response(r, t)


def test_a_result_without_its_edge_is_refused():
    r = zladder.design(response="butterworth", edge=1000, order=3)
    del r["edge"]
    with pytest.raises(zladder.Error, match="edge"):
        zladder.time_response(r, 1e-3)
