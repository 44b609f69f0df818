"""The argument encoding checked against what the board decodes: each value goes through a
method whose effect the board shows back (a read-back, the probe, or the new object's name)."""

import pytest

from kestrevane import Pin

# p11 to p26: sixteen pins, clear of the Serial on p9/p10 used below.
BUS_PINS = [f"p{n}" for n in range(11, 27)]


@pytest.mark.parametrize("value, read_back", [
    (0, 0),
    (5, 5),
    (0xFFFF, 0xFFFF),
    (0x12345, 0x2345),                # a bus of 16 pins keeps the low 16 bits
    (-1, 0xFFFF),
    (-2, 0xFFFE),
    (2**31 - 1, 0xFFFF),
    (-(2**31), 0),
    (True, 1),
])
def test_ints_reach_the_board_as_given(board, value, read_back):
    bus = board.BusOut(*BUS_PINS, name="bus")
    bus.write(value)
    assert bus.read() == read_back


@pytest.mark.parametrize("duty, read_back", [
    (0.25, "0.25"),
    (0.1, "0.10000000149011612"),     # the single-precision value nearest 0.1
    (1.0, "1"),
    (0.0, "0"),
    (-0.5, "0"),                      # negative: clamped, where a lost sign would give 0.5
    (float("inf"), "1"),
])
def test_floats_reach_the_board_as_given(board, duty, read_back):
    pwm = board.PwmOut("p21")
    pwm.write(duty)
    assert pwm.read().text == read_back


@pytest.mark.parametrize("seconds, ticks", [(1e-05, 240), (0.001, 24000)])
def test_floats_in_exponent_form_reach_the_board(board, seconds, ticks):
    pwm = board.PwmOut("p21")  # counter ticks at 24 MHz
    pwm.pulsewidth(seconds)
    board.probe.time_advance(20000)  # the pulse takes effect as the period under way ends
    assert board.probe.pwm()[6] == ticks


@pytest.mark.parametrize("text, sent", [
    ("hello", b"hello"),
    ("12abc", b"12abc"),
    ("-5", b"-5"),
    ("two words", b"two words"),
    ('say "hi"', b'say "hi"'),
    ("back\\slash", b"back\\slash"),
    ("tab\there", b"tab\there"),
    ("line\nfeed\r", b"line\nfeed\r"),
    ("\a\b\f\v\x01\x1f\x7f", b"\a\b\f\v\x01\x1f\x7f"),
    ("naïve ✓", "naïve ✓".encode()),
    ("", b""),                        # the board takes "" as no string: nothing is written
])
def test_strings_reach_the_board_as_given(board, text, sent):
    serial = board.Serial("p9", "p10", name="ser")  # UART3
    assert serial.puts(text) == 0
    assert board.probe.uart(3).sent() == sent


@pytest.mark.parametrize("pin, probed", [
    ("LED2", "LED2"),
    (Pin.LED3, "LED3"),
    (Pin("P1_23"), "LED4"),
    ("p21", "p21"),
    (Pin.p22, "p22"),
    ("P2_3", "p23"),
])
def test_pins_reach_the_board_as_given(board, pin, probed):
    assert board.probe.function(probed) != "gpio-out"
    board.DigitalOut(pin)
    assert board.probe.function(probed) == "gpio-out"


@pytest.mark.parametrize("name", ["led", "LED1", "a.b-c", 'q"uote', "back\\slash", "tab\tin", "dé", "x" * 31])
def test_names_reach_the_board_as_given(board, name):
    timer = board.Timer(name=name)
    assert timer.name == name
    assert board.objects() == [name]
    assert timer.read_us() == 0     # and the name reaches the object
