"""help(zladder.design) and the others list every keyword of the command's
option table with its kind, unit and default: checked against the
command's --help (the options and the defaults it shows) and the units of
the docs' option tables."""
import re
import subprocess

import pytest

import zladder
from conftest import ROOT, zladder_bin

COMMANDS = ["design", "synth", "approx", "explore"]


def help_defaults(subcommand):
    """{key: the default --help shows, or None} of every long option."""
    r = subprocess.run([zladder_bin(), subcommand, "--help"], capture_output=True, text=True,
                       timeout=30)
    assert r.returncode == 0, r.stderr
    options = {}
    for m in re.finditer(r"^ +--([a-z][a-z-]*)(?: [A-Z]+(?:=(\S+))?)?", r.stdout, re.M):
        key = m.group(1).replace("-", "_")
        if key != "json":
            options[key] = m.group(2)
    return options


def documented(function):
    """{keyword: [kind, unit..., default ..., required]} of the docstring."""
    return {m.group(1): [p.strip() for p in m.group(2).split(",")]
            for m in re.finditer(r"^    ([a-z_]+) \(([^)]*)\): \S", function.__doc__, re.M)}


def docs_units():
    """{key: the unit column's first word} of the docs' option tables, where
    it names one."""
    units = {}
    for page in ["design", "synth", "approx", "explore"]:
        for m in re.finditer(r"^\| `--([a-z-]+)` \| ([^|]+) \|", (ROOT / "docs" / (page + ".md"))
                             .read_text(), re.M):
            word = m.group(2).split()[0]
            if word not in ("—", "file"):
                units[m.group(1).replace("-", "_")] = word
    return units


@pytest.mark.parametrize("subcommand", COMMANDS)
def test_every_keyword_with_its_default(subcommand):
    doc = documented(getattr(zladder, subcommand))
    shown = help_defaults(subcommand)
    assert set(doc) - {"data_fil"} == set(shown)
    for key, default in shown.items():
        defaults = [p for p in doc[key] if p.startswith("default ")]
        assert defaults == ([f"default {default}"] if default else []), key


@pytest.mark.parametrize("subcommand", COMMANDS)
def test_every_keyword_with_its_unit(subcommand):
    doc = documented(getattr(zladder, subcommand))
    units = docs_units()
    for key, parts in doc.items():
        if key in units:
            assert any(p.startswith(units[key]) for p in parts), (key, parts, units[key])


def test_the_keys_a_help_names_are_spelled_as_keywords():
    doc = zladder.design.__doc__
    assert "--" not in doc.replace("'-'", "")
    assert "in place of ripple" in doc
