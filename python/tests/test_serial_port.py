"""A real pyserial connection: to an engine's console on a pseudo-terminal, as to a board's
USB serial port, and to devices that are not Kestrevane boards."""

import os
import select
import threading

import pytest

from kestrevane import Board, BoardStopped, KestrevaneError, NotKestrevane


def test_a_board_on_a_serial_port(pty_board):
    with Board(port=pty_board.device, timeout=60) as board:
        assert board.port_name == pty_board.device
        assert board.classes()[-1] == "Base"
        led = board.DigitalOut("LED1", name="led")
        led.write(1)
        assert pty_board.probe.level("LED1") == 1
        assert led.read().int() == 1
        with pytest.raises(KestrevaneError, match="only a virtual board"):
            board.probe


def test_the_port_comes_from_kestrevane_port(pty_board, monkeypatch):
    monkeypatch.setenv("KESTREVANE_PORT", pty_board.device)
    with Board(timeout=60) as board:
        assert board.port_name == pty_board.device
        assert board.objects() == []


def test_a_fatal_stop_on_a_serial_port_raises_board_stopped(pty_board):
    with Board(port=pty_board.device, timeout=60) as board:
        with pytest.raises(BoardStopped, match="has gone \\(board unplugged or reset\\?\\)") as stop:
            board.AnalogIn("p5")
        assert stop.value.message == "pinmap not found for peripheral"


def test_a_port_that_cannot_be_opened_says_why(tmp_path):
    not_a_terminal = tmp_path / "ttyACM0"
    not_a_terminal.touch()
    with pytest.raises(KestrevaneError, match=f"cannot open {tmp_path / 'missing'}: No such file"):
        Board(port=str(tmp_path / "missing"))
    with pytest.raises(KestrevaneError, match=f"cannot open {not_a_terminal}"):
        Board(port=str(not_a_terminal))


class FakeDevice:
    """A pseudo-terminal whose far end answers each line it receives with `answer`."""

    def __init__(self, answer):
        # The far end keeps its own hold on the device, so that its side never sees a hang-up.
        self._master, self._slave = os.openpty()
        self.device = os.ttyname(self._slave)
        self._answer = answer
        self._stop_read, self._stop_write = os.pipe()
        self._thread = threading.Thread(target=self._serve)
        self._thread.start()

    def _serve(self):
        while True:
            ready, _, _ = select.select([self._master, self._stop_read], [], [])
            if self._stop_read in ready:
                return
            received = os.read(self._master, 1024)
            if self._answer is not None:
                os.write(self._master, self._answer * received.count(b"\n"))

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
            Board(port=device.device, timeout=0.5 if answer is None else 60)
    finally:
        device.close()
