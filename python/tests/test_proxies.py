"""Objects as proxies, built from the board's own listings."""

import re

import pytest

from kestrevane import KestrevaneError, Pin
from kestrevane.classes import CLASSES as IMAGE_CLASSES

CLASSES = list(IMAGE_CLASSES)


def forbid_sending(monkeypatch, board):
    def refuse(line):
        raise AssertionError(f"{line!r} was sent")
    monkeypatch.setattr(board, "call", refuse)


def test_the_classes_are_the_boards_listing(board):
    board.Timer(name="t")  # objects come first in the full listing; classes() leaves them out
    assert board.classes() == CLASSES


@pytest.mark.parametrize("make, methods", [
    (lambda b: b.DigitalOut("LED1"), ["write", "read", "delete"]),
    (lambda b: b.DigitalIn("p5"), ["read", "delete"]),
    (lambda b: b.Timer(), ["start", "stop", "reset", "read", "read_ms", "read_us", "delete"]),
    (lambda b: b.Serial("p9", "p10"), ["baud", "readable", "writeable", "putc", "getc", "puts", "delete"]),
    (lambda b: b.BusIn("p21", "p22"), ["read"]),
    (lambda b: b.SPI("p5", "p6", "p7"), ["format", "frequency", "write", "delete"]),
])
def test_a_proxy_has_the_methods_its_object_lists(board, make, methods):
    proxy = make(board)
    assert list(proxy.methods) == methods
    assert set(methods) <= set(dir(proxy))


def test_a_proxy_drives_its_object(board):
    led = board.DigitalOut("LED1", name="led")
    assert led.name == "led"
    assert repr(led) == "<DigitalOut led>"
    assert led.write(1) == ""
    assert board.probe.level("LED1") == 1
    assert led.read() == 1 and led.read().text == "1"
    led.call("write", 0)
    assert board.probe.level("LED1") == 0


def test_without_a_name_the_board_makes_one_up(board):
    timer = board.Timer()
    assert re.fullmatch(r"obj[0-9A-F]{8}", timer.name)
    assert timer.read_us() == 0
    assert board.objects() == [timer.name]


def test_objects_are_listed_newest_first_and_leave_with_delete_and_clear(board):
    a = board.Timer(name="a")
    b = board.Timer(name="b")
    bus = board.BusIn("p21", name="bus")  # a BusIn has no delete; clear removes it
    assert board.objects() == ["bus", "b", "a"]
    assert a.delete() == ""
    assert board.objects() == ["bus", "b"]
    board.clear()
    assert board.objects() == []
    for gone in (a, b, bus):
        with pytest.raises(KestrevaneError, match="has been deleted"):
            gone.read()
    assert board.classes() == CLASSES  # the board still works, its classes unchanged
    assert board.Timer(name="a").read_us() == 0


def test_a_method_the_object_does_not_list_is_refused_before_anything_is_sent(board, monkeypatch):
    led = board.DigitalOut("LED1", name="led")
    bus = board.BusIn("p21", name="bus")
    forbid_sending(monkeypatch, board)
    with pytest.raises(AttributeError, match="led \\(DigitalOut\\) has no method 'nosuch'; it lists: write read delete"):
        led.nosuch(1)
    with pytest.raises(AttributeError, match="has no method 'delete'"):
        bus.delete()
    with pytest.raises(AttributeError, match="has no method 'write'"):
        bus.call("write", 1)


def test_a_class_the_board_does_not_list_is_an_attribute_error(board, monkeypatch):
    forbid_sending(monkeypatch, board)
    with pytest.raises(AttributeError, match="no attribute 'Stream', and the board lists no such class \\(its classes: .* Base\\)"):
        board.Stream()
    with pytest.raises(AttributeError):
        board.digitalout


def test_base_makes_no_objects(board):
    with pytest.raises(ValueError, match="'/Base/new' made no object \\(empty answer\\): Base makes none"):
        board.Base()


@pytest.mark.parametrize("name", ["two words", "a/b", "x" * 32])
def test_a_name_commands_could_not_reach_is_refused_before_anything_is_sent(board, monkeypatch, name):
    forbid_sending(monkeypatch, board)
    with pytest.raises(ValueError, match="cannot name an object"):
        board.Timer(name=name)


def test_an_empty_answer_to_new_is_a_value_error(board):
    # An object named like a class hides the class: its "new" then matches nothing.
    board.Timer(name="DigitalOut")
    with pytest.raises(ValueError, match="'/DigitalOut/new LED1' made no object .* an object named DigitalOut hides"):
        board.DigitalOut(Pin.LED1)
    assert board.objects() == ["DigitalOut"]


def test_a_bus_takes_its_pins_and_a_name(board):
    # A bare word after the pins would be read as one more pin: the name goes quoted.
    bus = board.BusOut("p21", "p22", "p23", name="leds")
    assert bus.name == "leds"
    bus.write(5)
    assert [board.probe.level(pin) for pin in ("p21", "p22", "p23")] == [1, 0, 1]
    assert bus.read() == 5
