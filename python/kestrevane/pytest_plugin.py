"""A pytest plugin for tests that drive a Kestrevane board: `-p kestrevane.pytest_plugin`
(or found by its entry point once the package is installed).

The `board` fixture is a fresh virtual board for each test (--kestrevane=sim, the default, or
emu; with the virtual clock), or the one real board on a port or URL, cleared with
/Base/clear before each test. Tests marked `needs_probe` are skipped on a real board. A
failing test's report shows the last lines exchanged with its board."""

import pytest

from .board import Board

_ENGINES = ("sim", "emu")
_REAL_BOARD = pytest.StashKey()
_BOARD_OF_TEST = pytest.StashKey()


def pytest_addoption(parser):
    group = parser.getgroup("kestrevane", "Kestrevane boards")
    group.addoption("--kestrevane", default="sim", metavar="BOARD",
                    help="the board for the `board` fixture: sim (default) or emu, a fresh virtual board per test; "
                         "or a real board's port (/dev/ttyACM0) or URL (rfc2217://HOST:PORT, socket://HOST:PORT)")
    group.addoption("--kestrevane-timeout", type=float, default=10.0, metavar="S",
                    help="seconds to wait for each answer (default 10)")


def pytest_configure(config):
    config.addinivalue_line("markers", "needs_probe: the test looks at the board through the probe of a virtual "
                                       "board; skipped on a real one")
    # pytest-xdist's workers would take turns on one real board in the middle of their tests.
    if not _is_virtual(config) and getattr(config.option, "numprocesses", None):
        raise pytest.UsageError("a real board serves one test at a time: run it without -n")


def _is_virtual(config):
    return config.getoption("--kestrevane") in _ENGINES


def pytest_runtest_setup(item):
    if item.get_closest_marker("needs_probe") and not _is_virtual(item.config):
        pytest.skip("needs the probe of a virtual board (--kestrevane=sim or emu)")


def _real_board(config):
    """The one real board, opened once per session."""
    board = config.stash.get(_REAL_BOARD, None)
    if board is None:
        board = Board(config.getoption("--kestrevane"), timeout=config.getoption("--kestrevane-timeout"))
        config.stash[_REAL_BOARD] = board
    return board


def pytest_unconfigure(config):
    board = config.stash.get(_REAL_BOARD, None)
    if board is not None:
        board.close()


@pytest.fixture
def board(request):
    """A Kestrevane board with no objects on it."""
    config = request.config
    timeout = config.getoption("--kestrevane-timeout")
    if _is_virtual(config):
        engine = config.getoption("--kestrevane")
        start = Board.sim if engine == "sim" else Board.emu
        with start(clock="virtual", timeout=timeout) as virtual:
            request.node.stash[_BOARD_OF_TEST] = virtual
            yield virtual
        return
    real = _real_board(config)
    real.clear()
    request.node.stash[_BOARD_OF_TEST] = real
    yield real


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    board = item.stash.get(_BOARD_OF_TEST, None)
    if report.failed and board is not None:
        report.sections.append(("kestrevane: the last lines exchanged", "\n".join(board.transcript)))
