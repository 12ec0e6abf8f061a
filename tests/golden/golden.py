#!/usr/bin/python3
"""The golden corpus: commands whose every output byte is recorded.

Each line of commands.txt names one run (see the head of that file). A run
takes place in a new empty folder, with the inputs the line asks for copied
into it and the line's answer file, if any, as its whole standard input.
Recorded per run, under expected/NAME/:
  status        the exit status, in decimal, then a newline
  stdout        standard output, byte for byte
  stderr        standard error, byte for byte
  files/...     every file the run created or changed in its folder

    golden.py record --bin DIR [NAME...]   write expected/ (all or some runs)
    golden.py check  --bin DIR [NAME...]   compare; status 1 on a difference

Record only with the programs of a build whose outputs are known good
(the starting point of a change, or a build whose every change of output
is deliberate and explained). The programs start by their plain names
(argv[0] "zladder", "MODES", ...), so that the "Made by" lines of the files
do not carry a path. Nothing in the outputs is normalised: the commands are
chosen so that no temporary path, date or timing occurs in them, and a
check fails on the first byte that differs.
"""

import argparse
import difflib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
COMMANDS = os.path.join(HERE, "commands.txt")
EXPECTED = os.path.join(HERE, "expected")
PROGRAMS = ("zladder", "MODES", "REALIZ", "APPROX")
# Generous: the slowest run takes well under a second optimized and a few
# seconds under the sanitizers; a hang must fail, not stop the suite.
TIMEOUT_SECONDS = 120


class Run:
    def __init__(self, name, inputs, answers, argv):
        self.name = name
        self.inputs = inputs  # source-relative paths, copied by base name
        self.answers = answers  # source-relative path or None
        self.argv = argv


def read_commands():
    runs = []
    names = set()
    with open(COMMANDS, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = shlex.split(line, comments=True)
            if not words:
                continue
            where = "%s:%d" % (COMMANDS, number)
            name, rest = words[0], words[1:]
            if name in names:
                sys.exit("%s: run %s named twice" % (where, name))
            names.add(name)
            inputs, answers = [], None
            while rest and rest[0][0] in "+<":
                word = rest.pop(0)
                if word[0] == "+":
                    inputs.append(word[1:])
                else:
                    answers = word[1:]
            if not rest or rest[0] not in PROGRAMS:
                sys.exit("%s: no program (one of %s)" % (where, ", ".join(PROGRAMS)))
            runs.append(Run(name, inputs, answers, rest))
    return runs


def folder_files(root):
    """Every regular file under root, as {relative path: bytes}."""
    found = {}
    for folder, _, names in os.walk(root):
        for n in names:
            path = os.path.join(folder, n)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def execute(run, bin_dir):
    """The outputs of one run, as {recorded name: bytes}."""
    with tempfile.TemporaryDirectory(prefix="zladder-golden-") as work:
        for rel in run.inputs:
            shutil.copyfile(os.path.join(SOURCE, rel),
                            os.path.join(work, os.path.basename(rel)))
        before = folder_files(work)
        stdin = b""
        if run.answers:
            with open(os.path.join(SOURCE, run.answers), "rb") as f:
                stdin = f.read()
        env = dict(os.environ)
        env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")
        try:
            p = subprocess.run(run.argv, executable=os.path.join(bin_dir, run.argv[0]),
                               cwd=work, input=stdin, capture_output=True,
                               env=env, timeout=TIMEOUT_SECONDS)
            status = p.returncode if p.returncode >= 0 else 128 - p.returncode
            out, err = p.stdout, p.stderr
        except subprocess.TimeoutExpired as e:
            status, out, err = "timeout", e.stdout or b"", e.stderr or b""
        outputs = {"status": ("%s\n" % status).encode(), "stdout": out, "stderr": err}
        for rel, data in folder_files(work).items():
            if before.get(rel) != data:
                outputs[os.path.join("files", rel)] = data
        return outputs


def recorded(name):
    root = os.path.join(EXPECTED, name)
    return folder_files(root) if os.path.isdir(root) else {}


def describe(name, want, got):
    """A short account of how two recordings of one output differ."""
    if want is None:
        return "%s: written, not recorded (%d bytes)" % (name, len(got))
    if got is None:
        return "%s: recorded, not written" % name
    try:
        a = want.decode("utf-8").splitlines(keepends=True)
        b = got.decode("utf-8").splitlines(keepends=True)
    except UnicodeDecodeError:
        at = next(i for i in range(min(len(want), len(got)) + 1)
                  if i == min(len(want), len(got)) or want[i] != got[i])
        return "%s: binary, differs from byte %d" % (name, at)
    diff = list(difflib.unified_diff(a, b, "recorded", "now", n=1))
    shown = "".join(diff[:40]) + ("...\n" if len(diff) > 40 else "")
    return "%s differs:\n%s" % (name, shown)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("mode", choices=("record", "check"))
    parser.add_argument("--bin", required=True, help="folder of the built programs")
    parser.add_argument("names", nargs="*", help="runs (default: all)")
    args = parser.parse_intermixed_args()
    bin_dir = os.path.abspath(args.bin)
    runs = read_commands()
    known = {r.name for r in runs}
    unknown = [n for n in args.names if n not in known]
    if unknown:
        sys.exit("golden.py: no run named %s" % ", ".join(unknown))
    chosen = [r for r in runs if not args.names or r.name in args.names]

    failed = 0
    for run in chosen:
        got = execute(run, bin_dir)
        if args.mode == "record":
            root = os.path.join(EXPECTED, run.name)
            shutil.rmtree(root, ignore_errors=True)
            for rel, data in got.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "wb") as f:
                    f.write(data)
            print("recorded %s (status %s)" % (run.name, got["status"].decode().strip()))
            continue
        want = recorded(run.name)
        if not want:
            print("%s: nothing recorded (golden.py record --bin DIR %s)" % (run.name, run.name))
            failed += 1
            continue
        problems = [describe(k, want.get(k), got.get(k))
                    for k in sorted(set(want) | set(got)) if want.get(k) != got.get(k)]
        if problems:
            failed += 1
            print("%s: %s" % (run.name, " ".join(shlex.quote(w) for w in run.argv)))
            for p in problems:
                print("  " + p.replace("\n", "\n  ").rstrip())
    if args.mode == "check":
        print("%d of %d runs differ" % (failed, len(chosen)) if failed
              else "%d runs, every byte as recorded" % len(chosen))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
