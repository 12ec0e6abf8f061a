"""The layering check (layers.py): the source tree keeps its layers, and a
small tree with planted includes and links that run up or across fails on
each of them, and on nothing else."""

import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layers  # noqa: E402


def test_the_source_tree_keeps_its_layers():
    findings = layers.check(layers.SOURCE_ROOT)
    assert findings == [], "\n".join(findings)


def test_each_planted_fault_of_the_fixture_is_found_and_nothing_else():
    assert layers.check(os.path.join(HERE, "fixture")) == [
        'high/high.cpp:3: includes "tests/helper.h": high may not include tests',
        'high/high.cpp:4: includes "vendor/thing.h": vendor/ is no part of the layers',
        'high/main.cpp:3: includes "side/side.h": high/main.cpp may not include side',
        'low/low.h:2: includes "high/high.h": low may not include high',
        'side/side.h:3: includes "mid/mid.h": side may not include mid',
        "stray/: sources of no part of the layers (stray/stray.h)",
        "CMakeLists.txt: zl_mid links zl_high: mid may not include high",
        "CMakeLists.txt: lone includes low/ but does not link zl_low",
    ]


def test_the_command_fails_on_a_finding():
    run = subprocess.run([sys.executable, os.path.join(HERE, "layers.py"),
                          os.path.join(HERE, "fixture")], capture_output=True, text=True)
    assert run.returncode == 1
    assert 'low/low.h:2: includes "high/high.h": low may not include high\n' in run.stdout


@pytest.mark.parametrize("block, says", [
    ("a: b\nb: a\n", "a cycle: a -> b -> a"),
    ("a: c\n", "a may include c: no such part"),
    ("a:\na: \n", "layers line 2: a twice"),
    ("just words\n", "layers line 1: not PART: PARTS"),
])
def test_a_graph_that_is_no_layering_is_refused(block, says):
    with pytest.raises(ValueError) as e:
        layers.parse_graph("```layers\n" + block + "```\n")
    assert str(e.value) == says


@pytest.mark.parametrize("path, include, finding", [
    ("server/planted.cpp", "cli/option_table.h", "server may not include cli"),
    ("python/planted.cpp", "cli/zladder_app.h", "python may not include cli"),
    ("api/planted.cpp", "cli/option_spelling.h", "api may not include cli"),
    ("api/planted.h", "server/api.h", "api may not include server"),
])
def test_the_front_ends_below_the_command_may_not_include_it(tmp_path, path, include, finding):
    """The tree's own graph: python/, server/ and api/ reach the core through
    api/ alone; an include of cli/ (or of server/ from api/) is a finding."""
    (tmp_path / "ARCHITECTURE.md").write_text(
        open(os.path.join(layers.SOURCE_ROOT, "ARCHITECTURE.md")).read())
    for part in ("api", "cli", "python", "server"):
        (tmp_path / part).mkdir()
        (tmp_path / part / "x.h").write_text("\n")
    (tmp_path / path).write_text('#include "%s"\n' % include)
    assert layers.check(str(tmp_path)) == ['%s:1: includes "%s": %s' % (path, include, finding)]
