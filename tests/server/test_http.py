"""`zladder serve` as a process: its address, its stop on SIGINT and SIGTERM,
its refusals of a bad address, and no file left on its disk by a request."""
import os
import signal
import socket
import subprocess

import pytest

from conftest import ZLADDER, Served, command_json

LOWPASS = {"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60, "impedance": 50}


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM])
def test_serves_on_loopback_and_stops_cleanly_on_a_signal(sig):
    s = Served()
    try:
        assert s.url.startswith("http://127.0.0.1:"), s.url
        status, body = s.get("/")
        assert status == 200 and b'id="design"' in body
        port = int(s.url.rsplit(":", 1)[1].strip("/"))
        code, out, err = s.stop(sig)
        assert code == 0, (code, out, err)
        assert "stopped" in out and err == ""
        with pytest.raises(OSError):
            socket.create_connection(("127.0.0.1", port), timeout=2).close()
    finally:
        s.close()


@pytest.mark.parametrize("args, words", [
    (["--port", "70000"], "--port"),
    (["--port", "http"], "--port"),
    (["--host", "256.1.1.1"], "cannot listen on 256.1.1.1"),
    (["--colour", "red"], "--colour"),
])
def test_bad_address_is_one_line_and_status_1(args, words):
    r = subprocess.run([ZLADDER, "serve", *args], capture_output=True, text=True, timeout=30)
    assert r.returncode == 1
    assert r.stdout == ""
    assert r.stderr.startswith("zladder: ") and r.stderr.count("\n") == 1 and words in r.stderr, r.stderr


def test_a_request_writes_nothing_on_the_servers_disk(served):
    status, j = served.post("/api/design", dict(LOWPASS, q_inductor=80, eseries="E24",
                                                outputs=["plot_svg", "netlist", "csv", "response"]))
    assert status == 200, j
    assert "<svg" in j["outputs"]["plot_svg"] and "</svg>" in j["outputs"]["plot_svg"]
    assert os.listdir(served.scratch) == [] and os.listdir(served.cwd) == []
    plain = {k: v for k, v in j.items() if k != "outputs"}
    assert plain == command_json("design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz",
                                 "--loss", "60", "--impedance", "50", "--q-inductor", "80",
                                 "--eseries", "E24")


def test_the_page_offers_the_commands_own_options(served):
    status, j = served.post("/api/options", {"command": "design",
                                             "keys": ["ripple", "edge", "netlist", "chebyshev", "colour"]})
    assert status == 200
    assert j["kinds"] == {"ripple": "value", "edge": "value", "netlist": "file", "chebyshev": "flag",
                          "colour": None}
    status, j = served.post("/api/options", {"command": "paint", "keys": []})
    assert status == 400 and "paint" in j["error"]
