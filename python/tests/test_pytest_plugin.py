"""The pytest plugin as its users meet it: test files run by pytest in a directory of their own."""

import os
import subprocess
import sys
from pathlib import Path

from conftest import HANG_GUARD

PYTHON_DIR = Path(__file__).resolve().parents[1]

SOME_TESTS = '''
import pytest

def test_makes_objects(board):
    board.DigitalOut("LED1", name="led").write(1)
    board.Timer(name="t")

def test_starts_with_none(board):
    assert board.objects() == []

@pytest.mark.needs_probe
def test_looks_through_the_probe(board):
    assert board.probe.function("LED1") == "gpio-in"  # as at reset: not the earlier test's output
'''


def run_pytest(directory, tests, *options):
    (directory / "test_user.py").write_text(tests)
    environment = dict(os.environ, PYTHONPATH=str(PYTHON_DIR))
    return subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-p", "kestrevane.pytest_plugin",
                           f"--kestrevane-timeout={HANG_GUARD}", *options, "test_user.py"],
                          cwd=directory, env=environment, capture_output=True, text=True, timeout=HANG_GUARD * 3)


def test_each_test_gets_a_fresh_virtual_board_with_its_probe(engine, tmp_path):
    run = run_pytest(tmp_path, SOME_TESTS, f"--kestrevane={engine}")
    assert run.returncode == 0 and "3 passed" in run.stdout, run.stdout + run.stderr


def test_the_real_board_is_cleared_between_tests_and_probe_tests_are_skipped(pty_board, tmp_path):
    run = run_pytest(tmp_path, SOME_TESTS, f"--kestrevane={pty_board.device}", "-rs")
    assert run.returncode == 0 and "2 passed, 1 skipped" in run.stdout, run.stdout + run.stderr
    assert "needs the probe of a virtual board" in run.stdout


def test_a_real_board_refuses_workers(tmp_path):
    run = run_pytest(tmp_path, SOME_TESTS, "--kestrevane=/dev/ttyACM0", "-n", "2")
    assert run.returncode != 0 and "a real board serves one test at a time: run it without -n" in run.stderr


def test_a_failure_shows_the_last_lines_exchanged(tmp_path):
    failing = '''
def test_fails(board):
    led = board.DigitalOut("LED1", name="led")
    assert led.read() == 1
'''
    run = run_pytest(tmp_path, failing)
    assert run.returncode == 1
    report = run.stdout[run.stdout.index("kestrevane: the last lines exchanged"):]
    assert "> /DigitalOut/new LED1 \"led\"\n< led\n> /led\n< write read delete\n> /led/read\n< 0" in report
