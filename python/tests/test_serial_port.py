"""A real pyserial connection: to an engine's console on a pseudo-terminal, as to a board's
USB serial port, and to devices that are not Kestrevane boards."""

import os
import select
import threading

import pytest

from kestrevane import Board, BoardStopped, GarbledAnswer, KestrevaneError, NoAnswer, NotKestrevane
from conftest import HANG_GUARD


def test_a_board_on_a_serial_port(pty_board):
    with Board(port=pty_board.device, timeout=HANG_GUARD) as board:
        assert board.port_name == pty_board.device
        assert board.classes()[-1] == "Base"
        led = board.DigitalOut("LED1", name="led")
        led.write(1)
        assert pty_board.probe.level("LED1") == 1
        assert led.read().int() == 1
        with pytest.raises(KestrevaneError, match="only a virtual board"):
            board.probe


def test_a_board_whose_objects_fill_the_full_listing_connects(pty_board):
    # Objects outlive a connection; forty generated names fill more than one answer holds.
    with Board(port=pty_board.device, timeout=HANG_GUARD) as board:
        classes = board.classes()
        made = [board.Timer().name for _ in range(40)]
    with Board(port=pty_board.device, timeout=HANG_GUARD) as board:
        assert board.classes() == classes
        listed = board.objects()
        assert not listed.complete and listed == made[::-1][:len(listed)]
        assert board.DigitalOut("LED1", name="led").write(1) == ""
        assert pty_board.probe.level("LED1") == 1
        board.clear()
        assert board.objects() == [] and board.objects().complete


def test_the_port_comes_from_kestrevane_port(pty_board, monkeypatch):
    monkeypatch.setenv("KESTREVANE_PORT", pty_board.device)
    with Board(timeout=HANG_GUARD) as board:
        assert board.port_name == pty_board.device
        assert board.objects() == []


def test_a_fatal_stop_on_a_serial_port_raises_board_stopped(pty_board):
    with Board(port=pty_board.device, timeout=HANG_GUARD) as board:
        with pytest.raises(BoardStopped, match="has gone \\(board unplugged or reset\\?\\)") as stop:
            board.AnalogIn("p5")
        # The engine closes its pseudo-terminal as it ends, which may cut off what was not read
        # yet: what arrived is the start of the message.
        assert "pinmap not found for peripheral".startswith(stop.value.message)


def test_a_port_that_cannot_be_opened_says_why(tmp_path):
    not_a_terminal = tmp_path / "ttyACM0"
    not_a_terminal.touch()
    with pytest.raises(KestrevaneError, match=f"cannot open {tmp_path / 'missing'}: No such file"):
        Board(port=str(tmp_path / "missing"))
    with pytest.raises(KestrevaneError, match=f"cannot open {not_a_terminal}"):
        Board(port=str(not_a_terminal))


class FakeDevice:
    """A pseudo-terminal whose far end answers the lines it receives with `answers` in turn
    (the last one again for every further line; None says nothing)."""

    def __init__(self, *answers):
        # The far end keeps its own hold on the device, so that its side never sees a hang-up.
        self._master, self._slave = os.openpty()
        self.device = os.ttyname(self._slave)
        self._answers = list(answers)
        self._stop_read, self._stop_write = os.pipe()
        self._thread = threading.Thread(target=self._serve)
        self._thread.start()

    def _serve(self):
        while True:
            ready, _, _ = select.select([self._master, self._stop_read], [], [])
            if self._stop_read in ready:
                return
            for _ in range(os.read(self._master, 1024).count(b"\n")):
                answer = self._answers.pop(0) if len(self._answers) > 1 else self._answers[0]
                if answer is not None:
                    os.write(self._master, answer)

    def close(self):
        os.write(self._stop_write, b"x")
        self._thread.join()
        for fd in (self._master, self._slave, self._stop_read, self._stop_write):
            os.close(fd)


@pytest.mark.parametrize("answer, message", [
    (b"OK\r\n", "is not a Kestrevane board: it answered 'OK\\\\r' to a lone line feed"),
    (b"\xff\xfe\xfd\n", "is not a Kestrevane board, or not at this speed: the answer .* is not text"),
    (None, "is not a Kestrevane board: no answer to a lone line feed within 0.5 s"),
])
def test_a_device_that_is_no_kestrevane_board_is_refused_on_open(answer, message):
    device = FakeDevice(answer)
    try:
        with pytest.raises(NotKestrevane, match=message):
            Board(port=device.device, timeout=0.5 if answer is None else HANG_GUARD)
    finally:
        device.close()


LISTING = b"Serial BusInOut BusIn BusOut SPI Timer PwmOut DigitalInOut DigitalOut DigitalIn AnalogOut AnalogIn Base\n"


@pytest.mark.parametrize("answer, error, message", [
    (b"\x80\x81garbled\n", GarbledAnswer, "is not text: most likely a baud-rate mismatch \\(this end runs at 115200"),
    (b"\xf0\xf1", GarbledAnswer, "is not text"),  # noise without a line end
    (None, NoAnswer, "no answer to '/led/read' from .* within 0.5 s"),
])
def test_a_board_that_stops_making_sense_midway(answer, error, message):
    # The listing for the lone line feed, no objects, then the answer under test.
    device = FakeDevice(LISTING, b"\n", answer)
    try:
        with Board(port=device.device, timeout=HANG_GUARD) as board:
            board.timeout = 0.5  # what does come, comes at once
            with pytest.raises(error, match=message):
                board.call("/led/read")
    finally:
        device.close()
