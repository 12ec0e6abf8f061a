"""`zladder serve` as a process: its address, its stop on SIGINT and SIGTERM,
its refusals of a bad address, and no file left on its disk by a request."""
import json
import os
import signal
import socket
import subprocess
import threading
import time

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


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


OVERSIZED = dict(LOWPASS, points=1000000, outputs=["csv", "touchstone", "response"])


def test_oversized_answers_are_refused_before_any_work_and_memory_stays_bounded():
    s = Served()
    try:
        before = vm_hwm_kb(s.proc.pid)
        results = [None] * 4
        def post(k):
            results[k] = s.post("/api/design", OVERSIZED)
        threads = [threading.Thread(target=post, args=(k,)) for k in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        for status, j in results:
            assert status == 413, j
            assert "lower points" in j["error"] and "\n" not in j["error"], j
        # Four such answers made reached 4 GB; refused, they cost nothing.
        assert vm_hwm_kb(s.proc.pid) - before < 16 * 1024
        # The largest answer that is taken stays within the request's bound.
        status, j = s.post("/api/design", dict(OVERSIZED, points=20000))
        assert status == 200, j
        # The log grid's 20000, and 200 over the pass band and over the
        # transition band, less the two frequencies they share with the others.
        assert len(j["outputs"]["response"]["frequency_hz"]) == 20000 + 2 * 200 - 2
        assert vm_hwm_kb(s.proc.pid) - before < 64 * 1024
    finally:
        s.close()


def raw_answer(sock, timeout):
    """Everything the server sends until it closes: (status, head, body), or None when it sent nothing."""
    sock.settimeout(timeout)
    got = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            got += chunk
    except OSError:
        pass
    if not got:
        return None
    head, _, body = got.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    fields = {l.split(":", 1)[0].lower(): l.split(":", 1)[1].strip() for l in lines[1:] if ":" in l}
    assert int(fields["content-length"]) == len(body), (lines[0], fields, len(body))
    return int(lines[0].split()[1]), fields, body


def request_bytes(path, body):
    data = json.dumps(body).encode()
    return (f"POST {path} HTTP/1.1\r\nHost: x\r\nContent-Length: {len(data)}\r\n\r\n").encode() + data


# Some 0.3 s of one worker each (explore of an order-13 design, 720 orders).
EXPLORE = {"ripple": 0.1, "edge": 1000, "stopband": 1100, "order": 13, "threads": 1, "top": 1}


def test_sigterm_with_40_requests_in_flight_answers_every_one():
    s = Served()
    try:
        port = int(s.url.rsplit(":", 1)[1].strip("/"))
        socks = []
        for k in range(40):
            c = socket.create_connection(("127.0.0.1", port), timeout=10)
            if k % 8 == 7:
                c.sendall(request_bytes("/api/explore", EXPLORE)[:-5])  # a body half sent
            else:
                c.sendall(request_bytes("/api/explore", EXPLORE))
            socks.append(c)
        time.sleep(0.2)
        t0 = time.monotonic()
        s.proc.send_signal(signal.SIGTERM)
        answers = [raw_answer(c, 30) for c in socks]
        for c in socks:
            c.close()
        s.proc.wait(20)  # on its own: a second signal would end it at once
        assert time.monotonic() - t0 < 20
        code, out, err = s.stop()
        assert code == 0 and "stopped" in out, (code, out, err)
        assert all(a is not None for a in answers), "an empty connection"
        statuses = [a[0] for a in answers]
        assert set(statuses) <= {200, 503}, statuses
        assert statuses.count(200) >= 1 and statuses.count(503) >= 5, statuses
        for status, fields, body in answers:
            j = json.loads(body)
            if status == 503:
                assert fields["connection"] == "close" and "stopping" in j["error"], (fields, j)
            else:
                assert j["candidates"], j
    finally:
        s.close()


def test_a_second_signal_ends_it_at_once():
    s = Served()
    try:
        port = int(s.url.rsplit(":", 1)[1].strip("/"))
        c = socket.create_connection(("127.0.0.1", port), timeout=10)
        # Some 3 s of work: the first signal waits for it.
        c.sendall(request_bytes("/api/explore", dict(EXPLORE, order=15)))
        time.sleep(0.3)
        s.proc.send_signal(signal.SIGTERM)
        time.sleep(0.3)
        assert s.proc.poll() is None
        t0 = time.monotonic()
        s.proc.send_signal(signal.SIGTERM)
        s.proc.wait(5)
        assert time.monotonic() - t0 < 1
        assert s.proc.returncode == -signal.SIGTERM
        c.close()
    finally:
        s.close()


def test_a_plot_is_answered_while_every_predictable_scratch_name_is_taken(served):
    # Names another user could make in advance: a scratch file of the old
    # kind, zladder-plot.<pid>.<n>.svg, for the first thousand plots.
    taken = set()
    for n in range(1000):
        name = f"zladder-plot.{served.proc.pid}.{n}.svg"
        with open(os.path.join(served.scratch, name), "w") as f:
            f.write("not mine")
        taken.add(name)
    try:
        status, j = served.post("/api/design", dict(LOWPASS, outputs=["plot_svg"]))
        assert status == 200, j
        assert "<svg" in j["outputs"]["plot_svg"] and "</svg>" in j["outputs"]["plot_svg"]
        assert set(os.listdir(served.scratch)) == taken
        for name in taken:
            with open(os.path.join(served.scratch, name)) as f:
                assert f.read() == "not mine"
    finally:
        for name in taken:
            os.unlink(os.path.join(served.scratch, name))
