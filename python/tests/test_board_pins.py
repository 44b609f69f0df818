"""The board description as the package reads it: the pin words and which pins each class's
"new" may take. board_facts.py is checked against the firmware's own tables by the C++ tree's
test board_facts.python; these check what the package answers from it."""

import pytest

from kestrevane import Pin, board_pins


def test_the_pin_words_name_their_port_pins():
    assert board_pins.WORDS[0] == "p5" and board_pins.WORDS[25] == "p30"
    assert board_pins.port_pin("p5") == (0, 9)
    assert board_pins.port_pin("LED1") == (1, 18)
    assert board_pins.port_pin("USBRX") == (0, 3)
    assert board_pins.port_pin("p4") is None
    assert all(Pin(word).word == word for word in board_pins.WORDS)


@pytest.mark.parametrize("class_name, argument, words", [
    ("PwmOut", 0, ("p21", "p22", "p23", "p24", "p25", "p26", "LED1", "LED2", "LED3", "LED4")),
    ("AnalogOut", 0, ("p18",)),
    ("AnalogIn", 0, ("p15", "p16", "p17", "p18", "p19", "p20", "USBTX", "USBRX")),
    ("SPI", 2, ("p7", "p13", "p20", "LED2")),
    ("Serial", 0, ("p9", "p13", "p17", "p26", "p28", "USBTX")),
    ("DigitalOut", 0, board_pins.WORDS),
    ("BusOut", 15, board_pins.WORDS),
    ("BusOut", 16, ()),
    ("Timer", 0, ()),
])
def test_each_argument_of_new_offers_the_pins_with_its_function(class_name, argument, words):
    assert board_pins.words_for(class_name, argument) == words
