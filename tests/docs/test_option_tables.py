"""The option tables of docs/ against the command's own --help.

A table follows a line `<!-- options of: CMD CMD ... -->` and has the columns
option, unit, default, meaning; its rows are options of each command named.
For every subcommand, the rows of all its tables together are exactly the
options and positionals its --help lists (none missing, none invented, none
twice), and every default agrees: a default the help shows (`--type
TEXT=lowpass`) is the row's, in backticks; a row's value in backticks that the
help does not show must be named in its help text beside "default"; a row
without a value ("—", "off") claims none."""
import glob
import os
import re
import subprocess
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOCS = os.path.join(ROOT, "docs")
DOCS_SOURCE = DOCS
ZLADDER = os.path.join(os.environ.get("ZLADDER_BIN", os.path.join(ROOT, "build", "bin")), "zladder")
MARK = re.compile(r"^<!-- options of: ([a-z ]+) -->\s*$")


def subcommands():
    text = subprocess.run([ZLADDER, "--help"], capture_output=True, text=True, check=True).stdout
    part = text.split("Subcommands:", 1)[1]
    return [m.group(1) for m in re.finditer(r"^  ([a-z]+)\s{2,}", part, re.M)]


def help_options(command):
    """{name: (shown default or None, help text)} of `zladder COMMAND --help`."""
    text = subprocess.run([ZLADDER, command, "--help"], capture_output=True, text=True,
                          check=True).stdout
    lines = text.splitlines()
    out = {}
    i = 0
    while i < len(lines):
        m = re.match(r"^  (--[a-z0-9-]+|[A-Z]+)((?: \S.*?)?)(?:\s{2,}(\S.*))?$", lines[i])
        if m and not lines[i].startswith("  -h,"):
            name, kind, words = m.group(1), (m.group(2) or "").strip(), m.group(3)
            if words is None:
                if i + 1 < len(lines) and lines[i + 1].startswith(" " * 30):
                    i += 1  # a long type: the text on the next line
                    words = lines[i].strip()
                else:  # a long name: the text one blank after its type
                    kind, _, words = kind.partition(" ")
            kind = kind.replace(" REQUIRED", "")
            shown = re.search(r"=(\S+)$", kind)
            out[name] = (shown.group(1) if shown else None, words)
        i += 1
    return out


def doc_tables():
    """[(file, line, commands, {option: default})] of every marked table."""
    tables = []
    for path in sorted(glob.glob(os.path.join(DOCS, "*.md"))):
        lines = open(path, encoding="utf-8").read().splitlines()
        for n, line in enumerate(lines):
            m = MARK.match(line)
            if not m:
                continue
            rows = {}
            body = [l for l in lines[n + 1:n + 4] if l.strip()]
            assert body and body[0].replace(" ", "") == "|option|unit|default|meaning|", (
                f"{path}:{n + 1}: the table after the mark has the columns option, unit, default, meaning")
            k = lines.index(body[0], n) + 2
            while k < len(lines) and lines[k].startswith("|"):
                cells = [c.strip() for c in lines[k].strip().strip("|").split("|")]
                assert len(cells) == 4, f"{path}:{k + 1}: a row of four cells"
                option = cells[0].strip("`")
                assert option not in rows, f"{path}:{k + 1}: {option} twice in one table"
                rows[option] = cells[2]
                k += 1
            tables.append((os.path.relpath(path, ROOT), n + 1, m.group(1).split(), rows))
    return tables


def test_every_subcommand_has_its_tables():
    names = {c for _, _, cmds, _ in doc_tables() for c in cmds}
    assert set(subcommands()) <= names


@pytest.mark.parametrize("command", subcommands())
def test_rows_are_the_options_of_the_help(command):
    shown = help_options(command)
    rows = {}
    for path, line, cmds, table in doc_tables():
        if command not in cmds:
            continue
        for option, default in table.items():
            assert option not in rows, f"{path}:{line}: {option} of {command} in two tables"
            rows[option] = (default, f"{path}:{line}")
    missing = sorted(set(shown) - set(rows))
    invented = sorted(set(rows) - set(shown))
    assert not missing, f"options of `zladder {command} --help` without a row in docs/: {missing}"
    assert not invented, f"rows in docs/ for no option of `zladder {command}`: {invented}"
    for option, (default, where) in rows.items():
        help_default, words = shown[option]
        value = re.fullmatch(r"`([^`]+)`", default)
        if help_default is not None:
            assert value and value.group(1) == help_default, (
                f"{where}: {command} {option}: the default is `{help_default}`, the row says {default}")
        elif value:
            assert "default" in words and value.group(1) in words, (
                f"{where}: {command} {option}: the row's default {default} is not the help's ({words})")
        elif not (default.startswith("—") or default == "off"):
            assert "default" in words, (
                f"{where}: {command} {option}: the row names a default ({default}), the help none")


def test_the_check_finds_a_drifted_row(tmp_path, monkeypatch):
    # Copies of the docs with a default changed, a row dropped, a row
    # invented: each is a finding.
    def planted(change):
        for path in glob.glob(os.path.join(DOCS, "*.md")):
            text = change(open(path, encoding="utf-8").read())
            (tmp_path / os.path.basename(path)).write_text(text, encoding="utf-8")
    monkeypatch.setattr(sys.modules[__name__], "DOCS", str(tmp_path))
    cases = [
        (lambda t: t.replace("| `--impedance` | ohm | `50` |", "| `--impedance` | ohm | `75` |"),
         "the default is `50`, the row says `75`"),
        (lambda t: re.sub(r"^\| `--seed` .*\n", "", t, flags=re.M),
         r"without a row in docs/: \['--seed'\]"),
        (lambda t: t.replace("| `--trials` |", "| `--sead` | — | — | none |\n| `--trials` |"), r"for no option of `zladder design`: \['--sead'\]"),
        (lambda t: t.replace("| `--ripple` | dB | — |", "| `--ripple` | dB | 0.5 dB |"),
         "the row names a default"),
    ]
    for change, finding in cases:
        monkeypatch.setattr(sys.modules[__name__], "DOCS", DOCS_SOURCE)
        planted(change)
        monkeypatch.setattr(sys.modules[__name__], "DOCS", str(tmp_path))
        with pytest.raises(AssertionError, match=finding):
            test_rows_are_the_options_of_the_help("design")
