"""Calls the package refuses before anything is sent, because the board would quietly read
them otherwise (no number as 0, no pin as NC); and the numbers answers become."""

import pytest

from kestrevane import FloatAnswer, IntAnswer
from kestrevane.answers import Answer
from kestrevane.proxies import ClassProxy, ObjectProxy


class SilentBoard:
    """Stands for a board that must not be reached: every line sent is a failure."""
    _generation = 0

    def call(self, line):
        raise AssertionError(f"{line!r} was sent")


def proxy(class_name, methods):
    return ObjectProxy(SilentBoard(), "x", class_name, methods)


@pytest.mark.parametrize("call, message", [
    (lambda: proxy("PwmOut", ["write"]).write("30%"), r"PwmOut.write's value: '30%' is not a number \(a fraction: 0.3 for 30 %\)"),
    (lambda: proxy("PwmOut", ["period"]).period("1ms"), r"PwmOut.period's seconds: '1ms' is not a number \(in seconds"),
    (lambda: proxy("PwmOut", ["period_ms"]).period_ms(1.5), r"PwmOut.period_ms's ms: 1.5 is not an integer"),
    (lambda: proxy("DigitalOut", ["write"]).write("on"), r"DigitalOut.write's value: 'on' is not an integer"),
    (lambda: proxy("DigitalOut", ["write"]).write("1"), r"'1' is not an integer"),
    (lambda: proxy("BusOut", ["write"]).write(2**31), r"2147483648 is not an integer from -2147483648"),
    (lambda: proxy("AnalogOut", ["write_u16"]).write_u16(70000), r"70000 is not an integer from 0 to 65535"),
    (lambda: proxy("Serial", ["putc"]).putc("AB"), r"Serial.putc's character: 'AB' is not a character code"),
    (lambda: proxy("Serial", ["putc"]).putc("é"), r"'é' is not a character code or one ASCII character"),
    (lambda: proxy("Serial", ["puts"]).puts(5), r"Serial.puts's text: 5 is not a str"),
    (lambda: proxy("Serial", ["baud"]).baud("9600 baud"), r"Serial.baud's rate: '9600 baud' is not an integer .* \(in baud\)"),
    (lambda: ClassProxy(SilentBoard(), "DigitalOut")("p99"), r"DigitalOut's pin: no pin 'p99'"),
    (lambda: ClassProxy(SilentBoard(), "DigitalOut")("led1"), r"DigitalOut's pin: no pin 'led1'"),
    (lambda: ClassProxy(SilentBoard(), "DigitalOut")(21), r"DigitalOut's pin: no pin 21"),
    (lambda: ClassProxy(SilentBoard(), "SPI")("p5", "p6", "P7"), r"SPI's sclk: no pin 'P7'"),
    (lambda: ClassProxy(SilentBoard(), "BusOut")("p21", "p22x"), r"BusOut's pin 1: no pin 'p22x'"),
])
def test_values_the_board_would_misread_are_refused_naming_the_argument(call, message):
    with pytest.raises(ValueError, match=message):
        call()


@pytest.mark.parametrize("call, message", [
    (lambda: proxy("DigitalOut", ["write"]).write(), r"DigitalOut.write\(\) takes 1 argument \(value\), 0 given"),
    (lambda: proxy("SPI", ["format"]).format(8), r"SPI.format\(\) takes 2 arguments \(bits, mode\), 1 given"),
    (lambda: proxy("Timer", ["start"]).start(1), r"Timer.start\(\) takes 0 arguments, 1 given"),
    (lambda: ClassProxy(SilentBoard(), "Serial")("p9"), r"Serial\(\) takes 2 arguments \(tx, rx\), 1 given"),
    (lambda: ClassProxy(SilentBoard(), "BusIn")(*["p5"] * 17), r"BusIn\(\) takes 1 to 16 pins, 17 given"),
])
def test_a_wrong_number_of_arguments_is_refused(call, message):
    with pytest.raises(TypeError, match=message):
        call()


@pytest.mark.parametrize("kind, text, value", [(IntAnswer, "42", 42), (IntAnswer, "-1", -1), (FloatAnswer, "0.25", 0.25),
                                               (FloatAnswer, "1", 1.0), (FloatAnswer, "inf", float("inf"))])
def test_number_answers_are_numbers_that_keep_their_text(kind, text, value):
    number = kind(Answer(text, "/x/read"))
    assert number == value and type(number).__mro__[1] in (int, float)
    assert (number.text, number.line) == (text, "/x/read")


def test_a_number_answer_that_is_none_names_the_line():
    with pytest.raises(ValueError, match=r"the answer to '/x/read' is '', not an integer \(the board answers so when"):
        IntAnswer(Answer("", "/x/read"))


class RecordingBoard(SilentBoard):
    """Stands for a board that takes every line and makes an object of each "new"."""

    def __init__(self):
        self.lines = []

    def call(self, line):
        self.lines.append(line)
        return "made"

    def _proxy(self, name, class_name):
        return name


@pytest.mark.parametrize("class_name, pins, message", [
    ("PwmOut", ["p5"], r"PwmOut's pin: p5 has no pwm function, and the board would stop at it .*pins with it: "
                       r"p21 p22 p23 p24 p25 p26 LED1 LED2 LED3 LED4 \(force=True sends it anyway\)"),
    ("AnalogIn", ["p5"], r"AnalogIn's pin: p5 has no adc function"),
    ("AnalogOut", ["P0_25"], r"AnalogOut's pin: P0_25 has no dac function.*pins with it: p18 "),
    ("SPI", ["p5", "p6", "p8"], r"SPI's sclk: p8 has no sck function"),
    ("Serial", ["p10", "p9"], r"Serial's tx: p10 has no tx function"),
])
def test_a_pin_without_the_classs_function_is_refused_before_the_board_stops(class_name, pins, message):
    with pytest.raises(ValueError, match=message):
        ClassProxy(SilentBoard(), class_name)(*pins)
    forced = RecordingBoard()
    ClassProxy(forced, class_name)(*pins, force=True)
    assert forced.lines == [f"/{class_name}/new {' '.join(pins)}"]


@pytest.mark.parametrize("class_name, pins", [
    ("PwmOut", ["LED1"]), ("PwmOut", ["P2_0"]), ("AnalogOut", ["p18"]), ("AnalogIn", ["NC"]),
    ("SPI", ["p11", "p12", "p13"]), ("Serial", ["USBTX", "USBRX"]), ("DigitalOut", ["p5"]), ("BusOut", ["p5", "p30"]),
])
def test_pins_with_the_classs_function_pass(class_name, pins):
    board = RecordingBoard()
    ClassProxy(board, class_name)(*pins)
    assert board.lines == [f"/{class_name}/new {' '.join(pins)}"]
