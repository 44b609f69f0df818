"""Errors as Python exceptions, on both engines."""

import os
import signal
import stat
import threading

import pytest

from kestrevane import Board, BoardStopped, KestrevaneError, LineRefused, ProbeError
from conftest import HANG_GUARD, open_board


@pytest.mark.parametrize("make, message", [
    (lambda b: b.AnalogIn("p5", force=True), "pinmap not found for peripheral"),
    (lambda b: b.Serial("p9", "p14"), "pinmap mis-match"),
    (lambda b: b.SPI("p5", "p6", "p7").frequency(1000), "Couldn't setup requested SPI frequency"),
])
def test_a_fatal_stop_raises_board_stopped_with_its_message(engine, board, make, message):
    board.DigitalOut("LED1", name="led")
    with pytest.raises(BoardStopped) as stop:
        make(board)
    assert stop.value.message == message
    assert str(stop.value) == f"kestrevane-{engine} stopped (status 1): {message}"
    with pytest.raises(BoardStopped):  # and it stays gone
        board.call("/led/read")


def test_a_pin_without_the_function_is_refused_and_force_sends_it(board):
    with pytest.raises(ValueError, match="p5 has no pwm function"):
        board.PwmOut("p5")
    assert board.DigitalOut("LED1").write(1) == ""  # nothing was sent: the board still runs
    with pytest.raises(BoardStopped, match="pinmap not found for peripheral"):
        board.PwmOut("p5", force=True)


def test_no_answer_in_time_is_a_timeout_error_naming_the_line(engine, board):
    serial = board.Serial("p9", "p10", name="ser")
    board.timeout = 0.2
    with pytest.raises(TimeoutError, match=f"no answer to '/ser/getc' from kestrevane-{engine} within 0.2 s "
                                           "\\(the board may still be busy with it\\)"):
        serial.getc()  # the board waits for a character on UART3
    board.probe.uart(3).send("x")  # lets it go on, so it can be closed


def test_a_late_answer_does_not_shift_the_conversation(board):
    serial = board.Serial("p9", "p10", name="ser")
    led = board.DigitalOut("LED1", name="led")
    board.timeout = 0.2
    with pytest.raises(TimeoutError):
        serial.getc()
    for _ in range(3):
        with pytest.raises(TimeoutError, match="still busy with an earlier line"):
            board.objects()  # the board still waits for its character
    board.probe.uart(3).send("x")
    board.timeout = HANG_GUARD
    assert board.objects() == ["led", "ser"]  # not getc's late 120
    assert led.read() == 0
    assert board.call("/Base") == "clear objects"  # the marker's own line, once in step
    # One marker, however often the board was found busy: its 16-byte receive FIFO lost nothing.
    assert board.probe.request("uart 0 lost") == "0"


def test_a_wait_given_up_with_ctrl_c_keeps_the_board_in_step(board):
    serial = board.Serial("p9", "p10", name="ser")
    # Ctrl-C while the board waits for a character on UART3.
    threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT)).start()
    with pytest.raises(KeyboardInterrupt):
        serial.getc()
    board.probe.uart(3).send("x")
    assert board.objects() == ["ser"]  # not getc's late 120


@pytest.mark.parametrize("line, refusal", [
    ("/led/write 1\n/led/write 0", "cannot hold a line feed"),
    ("/Timer/new " + "x" * 244, "the line has 255 characters; the board takes at most 254"),
])
def test_lines_the_board_would_answer_twice_are_refused_and_not_sent(board, line, refusal):
    led = board.DigitalOut("LED1", name="led")
    with pytest.raises(LineRefused, match=refusal):
        board.call(line)
    assert board.objects() == ["led"]  # nothing reached the board, and it is still in step
    assert led.read() == 0


def test_an_argument_that_makes_the_line_too_long_is_refused(board):
    serial = board.Serial("p9", "p10", name="ser")
    with pytest.raises(LineRefused):
        serial.puts("x" * 250)
    assert board.probe.uart(3).sent() == b""


def test_a_closed_board_refuses_calls(engine):
    board = open_board(engine)
    board.close()
    board.close()  # twice does no harm
    with pytest.raises(KestrevaneError, match="is closed"):
        board.call("")


def test_the_probe_names_what_it_refuses(board):
    with pytest.raises(ProbeError, match="probe request 'level p99': bad pin"):
        board.probe.level("p99")
    with pytest.raises(LineRefused):
        board.probe.request("level p5\nlevel p6")
    with pytest.raises(ValueError):
        board.probe.drive("p5", 2)
    with pytest.raises(ValueError):
        board.probe.spi(0).reply([0x10000])


@pytest.mark.parametrize("start, message", [
    (lambda tmp: Board.sim(engine=tmp / "missing"), "cannot start .*missing: No such file or directory"),
    (lambda tmp: Board.emu(image=tmp / "missing.elf"), "no image .*missing.elf"),
    (lambda tmp: Board.sim(clock="fast"), "clock is 'real' or 'virtual'"),
])
def test_a_virtual_board_that_cannot_start_says_why(tmp_path, start, message):
    with pytest.raises((KestrevaneError, ValueError), match=message):
        start(tmp_path)


def engine_script(tmp_path, body):
    script = tmp_path / "engine"
    script.write_text("#!/bin/sh\n" + body + "\n")
    script.chmod(script.stat().st_mode | stat.S_IXUSR)
    return script


def test_an_engine_that_ends_at_once_raises_board_stopped_with_its_complaint(tmp_path):
    engine = engine_script(tmp_path, "echo 'engine: cannot go on' >&2; exit 3")
    with pytest.raises(BoardStopped, match="engine stopped \\(status 3\\): engine: cannot go on"):
        Board.sim(engine=engine, timeout=HANG_GUARD)


def test_what_an_engine_says_reaches_the_message_with_its_control_characters_escaped(tmp_path):
    engine = engine_script(tmp_path, r"printf '\033]0;title\007\033[2Jgone\r\302\233' >&2; exit 3")
    with pytest.raises(BoardStopped) as stop:
        Board.sim(engine=engine, timeout=HANG_GUARD)
    assert str(stop.value) == r"engine stopped (status 3): \x1b]0;title\x07\x1b[2Jgone\r\x9b"


def test_an_engine_that_never_serves_is_given_up_and_ended(tmp_path):
    marker = tmp_path / "running"
    # Stands for a board that never gets ready; it says where it runs, and ends when killed.
    engine = engine_script(tmp_path, f"echo $$ > {marker}; exec sleep 600")
    with pytest.raises(KestrevaneError, match="engine did not get ready to take commands in time"):
        Board.sim(engine=engine, timeout=0.5)
    if marker.exists():  # else it was ended before it got that far
        with pytest.raises(ProcessLookupError):
            os.kill(int(marker.read_text()), 0)  # ended and reaped: nothing is left behind
