"""Shared helpers of the module's tests: the built command beside the module,
runs of it with the same digits, and a work folder as the current one."""
import json
import os
import pathlib
import subprocess

import pytest

import zladder

ROOT = pathlib.Path(__file__).resolve().parents[2]


def zladder_bin():
    """The command of the same build as the module (ZLADDER_BIN from ctest)."""
    env = os.environ.get("ZLADDER_BIN")
    if env:
        return str(pathlib.Path(env) / "zladder")
    module = pathlib.Path(zladder.__file__).resolve()
    return str(module.parent.parent / "bin" / "zladder")


def command_args(options):
    """The command's arguments for keyword options, with the digits the module
    types: repr() of a float is its shortest round-trip text too."""
    args = []
    for key, value in options.items():
        option = "--" + key.replace("_", "-")
        if isinstance(value, bool):
            if value:
                args.append(option)
            continue
        if isinstance(value, (list, tuple)):
            value = ",".join(repr(v) if isinstance(v, float) else str(v) for v in value)
        elif isinstance(value, float):
            value = repr(value)
        args += [option, str(value)]
    return args


def run_command(subcommand, options, cwd, extra=()):
    """The command's --json object for the options (and `extra` arguments)."""
    r = subprocess.run([zladder_bin(), subcommand] + command_args(options) + list(extra)
                       + ["--json"], cwd=cwd, capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    """An empty current folder: what a call writes lands here."""
    monkeypatch.chdir(tmp_path)
    return tmp_path
