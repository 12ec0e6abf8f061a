"""Shared helpers of the module's tests: the built command beside the module,
runs of it with the same digits, and a work folder as the current one."""
import json
import os
import pathlib
import re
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


# The keys that take frequencies: a number given to the module is in hertz.
FREQUENCY_KEYS = {"edge", "stopband", "zeros", "frequencies", "sweep", "q_at"}


def command_args(options):
    """The command's arguments for keyword options, with the digits the module
    types: repr() of a float is its shortest round-trip text too, and a number
    for a frequency is written with Hz."""
    args = []
    for key, value in options.items():
        option = "--" + key.replace("_", "-")
        if isinstance(value, bool):
            if value:
                args.append(option)
            continue
        unit = "Hz" if key in FREQUENCY_KEYS else ""

        def text(v):
            if isinstance(v, (int, float)) and not isinstance(v, bool):
                return (repr(v) if isinstance(v, float) else str(v)) + unit
            return str(v)
        if isinstance(value, (list, tuple)):
            value = ",".join(text(v) for v in value)
        else:
            value = text(value)
        args += [option, value]
    return args


def keyword_spelling(value):
    """The command's object as the module gives it: the options its texts name
    (notes, warnings) spelled as keywords, --terminations as terminations."""
    if isinstance(value, str):
        return re.sub(r"--([a-z][a-z-]*[a-z])", lambda m: m.group(1).replace("-", "_"), value)
    if isinstance(value, list):
        return [keyword_spelling(v) for v in value]
    if isinstance(value, dict):
        return {k: keyword_spelling(v) for k, v in value.items()}
    return value


def run_command(subcommand, options, cwd, extra=()):
    """The command's --json object for the options (and `extra` arguments), in
    the module's spelling."""
    r = subprocess.run([zladder_bin(), subcommand] + command_args(options) + list(extra)
                       + ["--json"], cwd=cwd, capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    return keyword_spelling(json.loads(r.stdout))


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    """An empty current folder: what a call writes lands here."""
    monkeypatch.chdir(tmp_path)
    return tmp_path
