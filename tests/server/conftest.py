"""Starts `zladder serve` on a free loopback port for the tests, and stops it."""
import json
import os
import signal
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import pytest

ZLADDER = os.environ.get("ZLADDER", "")
ARTEFACTS = os.environ.get("ZL_ARTEFACTS", os.path.join(tempfile.gettempdir(), "zladder-server-artefacts"))


class Served:
    """A `zladder serve --port 0` process, its address and its scratch folder."""

    def __init__(self, *extra):
        assert ZLADDER and os.access(ZLADDER, os.X_OK), "ZLADDER must name the built zladder"
        self.tmp = tempfile.TemporaryDirectory(prefix="zladder-serve-")
        self.scratch = os.path.join(self.tmp.name, "tmp")
        self.cwd = os.path.join(self.tmp.name, "cwd")
        os.mkdir(self.scratch)
        os.mkdir(self.cwd)
        env = dict(os.environ, TMPDIR=self.scratch)
        self.proc = subprocess.Popen([ZLADDER, "serve", "--port", "0", *extra], cwd=self.cwd, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.first_line = self.proc.stdout.readline()
        marker = "http://"
        assert marker in self.first_line, (self.first_line, self.proc.stderr.read() if self.proc.poll() is not None else "")
        self.url = self.first_line[self.first_line.index(marker):].split()[0]

    def post(self, path, body, raw=False):
        data = body if raw else json.dumps(body).encode()
        req = urllib.request.Request(self.url.rstrip("/") + path, data=data, method="POST",
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=30) as r:
                return r.status, json.loads(r.read())
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read())

    def get(self, path):
        try:
            with urllib.request.urlopen(self.url.rstrip("/") + path, timeout=30) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def stop(self, sig=signal.SIGTERM):
        """Stops the server with `sig`; its exit status and the rest of its output."""
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        try:
            out, err = self.proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, err = self.proc.communicate()
        return self.proc.returncode, out, err

    def close(self):
        self.stop()
        self.tmp.cleanup()


@pytest.fixture(scope="module")
def served():
    s = Served()
    yield s
    s.close()


def command_json(*args):
    """What `zladder design ... --json` prints, as an object."""
    r = subprocess.run([ZLADDER, *args, "--json"], capture_output=True, text=True, timeout=60,
                       cwd=tempfile.gettempdir())
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)
