"""docs/python.md runs as it reads: its >>> sessions in one namespace from top to bottom, its
$ commands in one directory, on each engine (the page shows kestrevane-sim)."""

import doctest
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

from kestrevane import Board
from conftest import HANG_GUARD, REPOSITORY

PAGE = REPOSITORY / "docs" / "python.md"
BLOCK = re.compile(r"^```(pycon|console|python)\n(.*?)^```$", re.M | re.S)
TEST_FILE = re.compile(r"# (test_\w+\.py)\n")
ON_EMU = {"Board.sim(": "Board.emu(", "kestrevane-sim": "kestrevane-emu", "--sim": "--emu"}


def blocks(engine, kind):
    """(line number, text) of each block of `kind`, as it reads for `engine`."""
    page = PAGE.read_text()
    for block in BLOCK.finditer(page):
        if block.group(1) != kind:
            continue
        text = block.group(2)
        if engine == "emu":
            for sim, emu in ON_EMU.items():
                text = text.replace(sim, emu)
        yield page.count("\n", 0, block.start()) + 1, text


def test_the_sessions_run_as_shown(engine, monkeypatch):
    # The page's boards have the default timeout of 2 s; here they get the hang guard, so that
    # a loaded machine cannot fail them.
    start = Board._start.__func__
    monkeypatch.setattr(Board, "_start", classmethod(
        lambda cls, engine, arguments, clock, timeout: start(cls, engine, arguments, clock, HANG_GUARD)))
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    report = []
    namespace = {}
    boards = []
    try:
        for line, text in blocks(engine, "pycon"):
            test = parser.get_doctest(text, namespace, f"{PAGE.name}:{line}", str(PAGE), line)
            runner.run(test, out=report.append, clear_globs=False)
            namespace = test.globs
            boards += [value for value in namespace.values() if isinstance(value, Board)]
    finally:
        for board in boards:
            board.close()
    assert runner.tries > 0 and runner.failures == 0, "".join(report)


def console_steps(text):
    """Each `$ command` with the output shown under it."""
    steps = []
    for line in text.splitlines():
        if line.startswith("$ "):
            steps.append((line[2:], []))
        else:
            steps[-1][1].append(line)
    return [(command, "".join(out + "\n" for out in output)) for command, output in steps]


def test_the_commands_print_what_is_shown(engine, tmp_path):
    environment = dict(os.environ, PYTHONPATH=str(Path(__file__).resolve().parents[1]))
    for line, text in blocks(engine, "console"):
        for command, shown in console_steps(text):
            # Debian's python3, the one with pyserial, whatever python3 the PATH finds first; and
            # the hang guard for the default timeout of 2 s.
            command = re.sub(r"^python3 -m kestrevane ", f"{sys.executable} -m kestrevane --timeout {HANG_GUARD} ",
                             command)
            run = subprocess.run(["bash", "-c", command], cwd=tmp_path, env=environment, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True, timeout=HANG_GUARD)
            assert run.stdout == shown, f"{PAGE.name}:{line}: {command}"


@pytest.mark.parametrize("workers", [[], ["-n", "4"]], ids=["one process", "four workers"])
def test_the_test_file_passes_with_the_plugin(engine, workers, tmp_path):
    files = [(TEST_FILE.match(text), text) for _, text in blocks(engine, "python")]
    files = [(found.group(1), text) for found, text in files if found]
    assert files, "the page shows no test file"
    for name, text in files:
        (tmp_path / name).write_text(text)
    environment = dict(os.environ, PYTHONPATH=str(Path(__file__).resolve().parents[1]))
    run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-p", "kestrevane.pytest_plugin",
                          f"--kestrevane={engine}", f"--kestrevane-timeout={HANG_GUARD}", *workers,
                          *(name for name, _ in files)],
                         cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=HANG_GUARD * 3)
    assert run.returncode == 0 and " passed" in run.stdout and "skipped" not in run.stdout, run.stdout + run.stderr
