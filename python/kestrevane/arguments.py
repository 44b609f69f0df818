"""Arguments written as the board reads them."""

import numbers
import re

from . import board_pins
from .signatures import CHARACTER, FLOAT, INT, PIN, STRING, U16

_WORD = re.compile(r"[A-Za-z0-9_]+", re.ASCII)
_PORT_PIN = re.compile(r"P([0-4])_([0-9]|[12][0-9]|3[01])", re.ASCII)
_BOARD_PINS = set(board_pins.WORDS) | {"NC"}

# The board reads integers as 32-bit signed numbers and clamps anything beyond.
_INT_MIN, _INT_MAX = -(2**31), 2**31 - 1

# The escapes the board's string decoder reads.
_ESCAPES = {'"': '\\"', "\\": "\\\\", "\a": "\\a", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r",
            "\t": "\\t", "\v": "\\v"}


class Pin:
    """A pin word the board knows: p5 to p30, LED1 to LED4, USBTX, USBRX, P0_0 to P4_31, or NC.

    Pin("p21") and the constants Pin.p21, Pin.LED1, ... are alike; a word that names no pin
    raises ValueError (the board itself would quietly take it as NC)."""

    __slots__ = ("word",)

    def __init__(self, word):
        if isinstance(word, Pin):
            word = word.word
        if not isinstance(word, str) or not (word in _BOARD_PINS or _PORT_PIN.fullmatch(word)):
            raise ValueError(f"no pin {word!r}: pins are p5 to p30, LED1 to LED4, USBTX, USBRX, P0_0 to P4_31 or NC")
        self.word = word

    def __str__(self):
        return self.word

    def __repr__(self):
        return f"Pin({self.word!r})"

    def __eq__(self, other):
        return isinstance(other, Pin) and other.word == self.word

    def __hash__(self):
        return hash(self.word)


for _word in sorted(_BOARD_PINS):
    setattr(Pin, _word, Pin(_word))


def quote(text):
    """`text` as a double-quoted string with the board's escapes."""
    out = ['"']
    for c in text:
        if c == "\0":
            raise ValueError("a string for the board cannot hold a NUL character: the board would cut it there")
        if c in _ESCAPES:
            out.append(_ESCAPES[c])
        elif ord(c) < 0x20 or c == "\x7f":
            out.append(f"\\x{ord(c):02x}")
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def encode_argument(value):
    """One argument as text: an int in decimal, a float as repr, a Pin as its word, a str as
    a bare word when it is one (so pin words stay pin words) and quoted otherwise."""
    if isinstance(value, Pin):
        return value.word
    if isinstance(value, str):
        return value if _WORD.fullmatch(value) else quote(value)
    if isinstance(value, numbers.Integral):
        number = int(value)
        if not _INT_MIN <= number <= _INT_MAX:
            raise ValueError(f"{number} is beyond the board's 32-bit integers ({_INT_MIN} to {_INT_MAX})")
        return str(number)
    if isinstance(value, numbers.Real):
        return repr(float(value))
    raise TypeError(f"the board takes ints, floats, strs and Pins as arguments, not {type(value).__name__}")


def command_line(name, method, arguments=()):
    """The line /NAME/METHOD ARG ... with each argument encoded."""
    return "".join([f"/{name}/{method}"] + [" " + encode_argument(a) for a in arguments])


_WHAT = {INT: f"an integer from {_INT_MIN} to {_INT_MAX}", U16: "an integer from 0 to 65535", FLOAT: "a number", CHARACTER: "a character code or one ASCII character",
         STRING: "a str", PIN: "a pin"}


def encode_parameter(value, parameter, where):
    """`value` as the text of an argument of `parameter`'s kind. ValueError, naming `where`,
    for a value the board would read otherwise (it reads no number as 0, no pin as NC)."""
    kind = parameter.kind
    if kind == PIN:
        try:
            return Pin(value).word
        except ValueError as error:
            raise ValueError(f"{where}: {error}") from None
    if kind == STRING and isinstance(value, str):
        return quote(value)
    if kind == CHARACTER and isinstance(value, str) and len(value) == 1 and value.isascii():
        return str(ord(value))
    if kind == FLOAT and isinstance(value, numbers.Real):
        return repr(float(value))
    if kind in (INT, CHARACTER, U16) and isinstance(value, numbers.Integral):
        low, high = (0, 0xFFFF) if kind == U16 else (_INT_MIN, _INT_MAX)
        if low <= int(value) <= high:
            return str(int(value))
    hint = f" ({parameter.hint})" if parameter.hint else ""
    raise ValueError(f"{where}: {value!r} is not {_WHAT[kind]}{hint}")
