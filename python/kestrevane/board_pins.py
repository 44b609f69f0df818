"""The board's pin words and which pins carry which function, from the board description.

board_facts holds the description as the firmware has it (chip/board.h); this module answers
the questions a caller asks of it: which words name pins, and which pins a class's "new" may
take (a PwmOut only a pin with a PWM function, a Serial's tx only a UART transmitter, ...)."""

from . import board_facts

# The board's pin words in the board's order: p5 to p30, the LEDs, the console's pins.
WORDS = tuple(word for word, _port, _bit, _kind in board_facts.BOARD_PINS)

_PORT_PINS = {word: (port, bit) for word, port, bit, _kind in board_facts.BOARD_PINS}
_KINDS = {}
for _port, _bit, _function, _block, _signal, _kind, _unit in board_facts.PIN_FUNCTIONS:
    _KINDS.setdefault((_port, _bit), set()).add(_kind)


def port_pin(word):
    """(port, bit) of a board pin word, or None for a word that is not one."""
    return _PORT_PINS.get(word)


def carries(port, bit, kind):
    """True when port pin P<port>_<bit> can take `kind`: "gpio" (any pin) or a signal kind
    of board_facts.PIN_FUNCTIONS ("pwm", "adc", "dac", "tx", "rx", "mosi", "miso", "sck", ...)."""
    return kind == "gpio" or kind in _KINDS.get((port, bit), ())


def roles_of_new(class_name):
    """The kind each pin argument of the class's "new" needs, in order; () for a class
    without pins or not known here."""
    return board_facts.CLASS_PINS.get(class_name, ())


def words_for(class_name, argument):
    """The board's pin words that argument `argument` (0-based) of the class's "new" may name."""
    roles = roles_of_new(class_name)
    if not 0 <= argument < len(roles):
        return ()
    return tuple(word for word in WORDS if carries(*_PORT_PINS[word], roles[argument]))
