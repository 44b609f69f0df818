"""A real pyserial connection: to an engine's console on a pseudo-terminal, as to a board's
USB serial port, and to devices that are not Kestrevane boards."""

import pytest

from kestrevane import Board, BoardStopped, GarbledAnswer, KestrevaneError, NoAnswer, NotKestrevane
from conftest import HANG_GUARD
from fake_device import LISTING, FakeDevice


def test_a_board_on_a_serial_port(pty_board):
    with Board(port=pty_board.device, timeout=HANG_GUARD) as board:
        assert board.port_name == pty_board.device
        assert board.classes()[-1] == "Base"
        led = board.DigitalOut("LED1", name="led")
        led.write(1)
        assert pty_board.probe.level("LED1") == 1
        assert led.read() == 1
        assert board.probe is None  # a real board has none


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
            board.AnalogIn("p5", force=True)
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


@pytest.mark.parametrize("stream, error, message", [
    ((b"x" * 64, 0.001), GarbledAnswer, "longer than the board's 255 characters"),
    ((b"\x1b", 0.001), GarbledAnswer, "is not text"),
    ((b"x", 0.02), NoAnswer, "no answer to '/led/read' .* within 0.5 s"),
])
def test_a_device_that_streams_without_a_line_end_is_given_up(stream, error, message):
    device = FakeDevice(LISTING, b"\n", None, stream=stream)
    try:
        with Board(port=device.device, timeout=HANG_GUARD) as board:
            board.timeout = 0.5
            with pytest.raises(error, match=message):
                board.call("/led/read")
            assert len(board._received) <= 256  # one answer's worth, however much came at once
    finally:
        device.close()


def test_a_late_answer_on_a_serial_port_is_dropped(pty_board):
    with Board(port=pty_board.device, timeout=HANG_GUARD) as board:
        serial = board.Serial("p9", "p10", name="ser")
        board.timeout = 0.2
        with pytest.raises(NoAnswer):
            serial.getc()
        pty_board.probe.uart(3).send("x")
        board.timeout = HANG_GUARD
        assert board.objects() == ["ser"]
