"""What the package decides by itself, before or after the board: line checks, answer
decoding, argument text, pins, scripts, port discovery, the probe's escapes."""

import pytest

from kestrevane import MAX_LINE_LENGTH, LineRefused, Pin, find_port, KestrevaneError
from kestrevane.arguments import command_line, encode_argument
from kestrevane.probe import c_escape, c_unescape
from kestrevane.answers import Answer
from kestrevane.proxies import check_name
from kestrevane.script import read_script
from kestrevane.text import decode_text, line_bytes


@pytest.mark.parametrize("line, refusal", [
    ("/led/write 1\n", "line feed"),
    ("a\nb", "line feed"),
    ("/" + "x" * MAX_LINE_LENGTH, f"has {MAX_LINE_LENGTH + 1} characters"),
    ("/" + "é" * 127, "has 255 characters"),  # the board counts bytes
])
def test_lines_the_board_would_answer_twice_are_refused(line, refusal):
    with pytest.raises(LineRefused, match=refusal):
        line_bytes(line)


@pytest.mark.parametrize("line", ["", "/x" * (MAX_LINE_LENGTH // 2), "/Timer/new \"é\"", "/a\r"])
def test_lines_the_board_answers_once_pass(line):
    assert line_bytes(line) == line.encode()


@pytest.mark.parametrize("data, text", [
    (b"write read delete", "write read delete"),
    (b"tab\there\r", "tab\there\r"),
    ("naïve ✓".encode(), "naïve ✓"),
    (b"", ""),
    (b"\xff\xfe", None),        # line noise, mostly a baud-rate mismatch
    (b"\xc3", None),            # a cut UTF-8 sequence
    (b"\xed\xa0\x80", None),    # a surrogate
    (b"bell\x07", None),
    (b"del\x7f", None),
    (b"nul\x00", None),
])
def test_answers_are_text_or_refused(data, text):
    assert decode_text(data) == text


@pytest.mark.parametrize("value, text", [
    (7, "7"),
    (-5, "-5"),
    (True, "1"),
    (2**31 - 1, "2147483647"),
    (-(2**31), "-2147483648"),
    (0.25, "0.25"),
    (1e-05, "1e-05"),
    (-2.0, "-2.0"),
    (float("inf"), "inf"),
    ("LED1", "LED1"),
    (Pin.p21, "p21"),
    (Pin("P1_18"), "P1_18"),
    ("led_2", "led_2"),
    ("two words", '"two words"'),
    ("", '""'),
    ('say "hi"', r'"say \"hi\""'),
    ("back\\slash", r'"back\\slash"'),
    ("\a\b\f\n\r\t\v", r'"\a\b\f\n\r\t\v"'),
    ("\x01\x1f\x7f", r'"\x01\x1f\x7f"'),
    ("dé", '"dé"'),
])
def test_arguments_are_written_as_the_board_reads_them(value, text):
    assert encode_argument(value) == text


@pytest.mark.parametrize("value, error", [
    (2**31, ValueError),
    (-(2**31) - 1, ValueError),
    ("nul\0inside", ValueError),
    (None, TypeError),
    (b"bytes", TypeError),
    ([1, 2], TypeError),
])
def test_arguments_the_board_would_read_otherwise_are_refused(value, error):
    with pytest.raises(error):
        encode_argument(value)


def test_a_command_line_joins_its_arguments_with_blanks():
    assert command_line("spi", "format", (16, 3)) == "/spi/format 16 3"
    assert command_line("led", "read") == "/led/read"


@pytest.mark.parametrize("word", ["p5", "p30", "LED1", "LED4", "USBTX", "USBRX", "P0_0", "P4_31", "P2_5", "NC"])
def test_pins_are_the_boards_words(word):
    assert str(Pin(word)) == word
    assert getattr(Pin, word, Pin(word)) == Pin(word)


@pytest.mark.parametrize("word", ["p4", "p31", "LED5", "P5_0", "P4_32", "P0_040", "led1", "", 5])
def test_words_that_name_no_pin_are_refused(word):
    with pytest.raises(ValueError, match="no pin"):
        Pin(word)


@pytest.mark.parametrize("name", ["", "two words", "a/b", "cr\r", "lf\n", "x" * 32, "é" * 16])
def test_names_that_commands_could_not_reach_are_refused(name):
    with pytest.raises(ValueError, match="cannot name"):
        check_name(name)


@pytest.mark.parametrize("text, method, value", [
    ("42", "int", 42),
    ("-1", "int", -1),
    ("0.10000000149011612", "float", 0.10000000149011612),
    ("1", "float", 1.0),
    ("inf", "float", float("inf")),
])
def test_answers_read_as_numbers(text, method, value):
    assert getattr(Answer(text, "/x/read"), method)() == value


@pytest.mark.parametrize("text, method", [("", "int"), ("0.5", "int"), ("led", "float")])
def test_answers_that_are_not_numbers_name_their_line(text, method):
    with pytest.raises(ValueError, match="the answer to '/x/read' is"):
        getattr(Answer(text, "/x/read"), method)()


def test_scripts_skip_comments_and_blank_lines():
    script = '\n'.join([
        "# a comment",
        "/DigitalOut/new LED1 led   # the first LED",
        "",
        "   ",
        '/Timer/new "a # in quotes"',
        '/Timer/new "esc \\" # still quoted"',
        "/led/write 1#not a comment",
        "\t/led/read\r",
    ])
    assert [(line.number, line.text) for line in read_script(script)] == [
        (2, "/DigitalOut/new LED1 led"),
        (5, '/Timer/new "a # in quotes"'),
        (6, '/Timer/new "esc \\" # still quoted"'),
        (7, "/led/write 1#not a comment"),
        (8, "/led/read"),
    ]


@pytest.mark.parametrize("line, kind, text, wait_ms", [
    ("/led/read", "command", "/led/read", 0),
    (".wait 150", "wait", ".wait 150", 150),
    (".wait\t0", "wait", ".wait\t0", 0),
    (".wait", "wait", ".wait", -1),
    (".wait 1.5", "wait", ".wait 1.5", -1),
    (".wait -1", "wait", ".wait -1", -1),
    (".wait 86400001", "wait", ".wait 86400001", -1),   # more than a day
    (".waiting", "probe", "waiting", 0),
    (".level LED1", "probe", "level LED1", 0),
])
def test_script_lines_starting_with_a_dot_are_the_tools(line, kind, text, wait_ms):
    (read,) = read_script(line)
    assert (read.kind, read.text, read.wait_ms) == (kind, text, wait_ms)


@pytest.mark.parametrize("devices, configured, found", [
    (["ttyACM0"], None, "ttyACM0"),
    (["ttyS0", "ttyACM3", "ttyUSB0"], None, "ttyACM3"),
    (["ttyACM0", "ttyACM1"], "/dev/given", "/dev/given"),
    ([], "/dev/given", "/dev/given"),
])
def test_the_port_is_the_one_given_else_the_only_ttyACM(tmp_path, devices, configured, found):
    for device in devices:
        (tmp_path / device).touch()
    expected = found if found.startswith("/") else str(tmp_path / found)
    assert find_port(configured, str(tmp_path)) == expected


@pytest.mark.parametrize("devices, message", [
    ([], "no board found"),
    (["ttyUSB0"], "no board found"),
    (["ttyACM1", "ttyACM0"], "several boards found .*ttyACM0 .*ttyACM1"),
])
def test_no_port_or_several_name_the_way_out(tmp_path, devices, message):
    for device in devices:
        (tmp_path / device).touch()
    with pytest.raises(KestrevaneError, match=message):
        find_port(None, str(tmp_path))


def test_probe_text_escapes_every_byte_both_ways():
    data = bytes(range(256))
    escaped = c_escape(data)
    assert escaped.isascii() and escaped.isprintable()  # one probe line, whatever the bytes
    assert c_unescape(escaped) == data


@pytest.mark.parametrize("text, data", [(r"a\x41\101\n\\", b"aAA\n\\"), (r"\"\'\?\a\0", b"\"'?\a\x00")])
def test_probe_text_reads_c_escapes(text, data):
    assert c_unescape(text) == data
