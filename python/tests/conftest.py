"""Boards for the tests: every test that takes `board` or `engine` runs on kestrevane-sim and
on kestrevane-emu. Answers may take HANG_GUARD seconds on a loaded machine before a test
counts them as a hang; nothing waits for a fixed time."""

import os
import re
import subprocess
import time
from pathlib import Path

import pytest

from kestrevane import Board, Probe

REPOSITORY = Path(__file__).resolve().parents[2]
ENGINES = ("sim", "emu")
HANG_GUARD = 60.0
IMAGE_NAME = "Kestrevane_I2cLcd.elf"


def pytest_addoption(parser):
    parser.addoption("--bin", default=os.environ.get("KESTREVANE_BIN") or str(REPOSITORY / "build" / "bin"),
                     help="the directory of kestrevane-sim, kestrevane-emu and the image")


@pytest.fixture(scope="session", autouse=True)
def bin_dir(request):
    path = Path(request.config.getoption("--bin")).resolve()
    # Board.sim(), Board.emu() and python -m kestrevane look there by default, as the docs use them.
    os.environ["KESTREVANE_BIN"] = str(path)
    return path


def open_board(engine, **options):
    options.setdefault("timeout", HANG_GUARD)
    options.setdefault("clock", "virtual")
    return Board.sim(**options) if engine == "sim" else Board.emu(**options)


def engine_command(bin_dir, engine):
    """The engine's command line, for tests that start it by hand."""
    if engine == "sim":
        return [str(bin_dir / "kestrevane-sim")]
    return [str(bin_dir / "kestrevane-emu"), str(bin_dir / IMAGE_NAME)]


@pytest.fixture(params=ENGINES)
def engine(request):
    return request.param


@pytest.fixture
def board(engine):
    with open_board(engine) as board:
        yield board


class PtyBoard:
    """An engine run with --pty, as a serial tool meets it: `device` is its console."""

    def __init__(self, command, directory):
        self.probe_path = str(directory / "probe.sock")
        self.process = subprocess.Popen(command + ["--pty", "--clock", "virtual", "--probe", self.probe_path],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        self.probe = None
        try:
            # The engine names its console on standard error before it serves anything.
            line = self.process.stderr.readline()
            found = re.match(r"console: (\S+)", line)
            assert found, f"no console device in {line!r}"
            self.device = found.group(1)
            self._wait_until_serving()
        except BaseException:
            self.close()
            raise

    def _wait_until_serving(self):
        # The probe's socket comes up after the console, and the console runs at 9600 baud
        # until start-up has written the banner: look until both have happened.
        deadline = time.monotonic() + HANG_GUARD
        while time.monotonic() < deadline:
            assert self.process.poll() is None, f"the engine ended: {self.process.stderr.read()}"
            if self.probe is None:
                self.probe = Probe.try_connect(self.probe_path, HANG_GUARD)
            if self.probe is not None and self.probe.uart(0).baud() > 100000:
                return
            time.sleep(0.005)  # between two looks at a board that is still starting
        raise AssertionError("the board did not get ready to take commands")

    def close(self):
        if self.probe is not None:
            self.probe.close()
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=HANG_GUARD)
        self.process.stderr.close()


@pytest.fixture
def pty_board(engine, bin_dir, tmp_path):
    board = PtyBoard(engine_command(bin_dir, engine), tmp_path)
    yield board
    board.close()
