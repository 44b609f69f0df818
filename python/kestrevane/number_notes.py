"""The note on a numeric argument the board reads otherwise than typed ("30%", "1ms", "on"), as
the C++ tool gives it: each word is read the way the firmware's codecs read it."""

import math
import re
import struct

WHOLE, U16, FRACTION, SECONDS, CHARACTER = "whole", "u16", "fraction", "seconds", "character"

_WANTED = {
    WHOLE: "a whole number",
    U16: "a whole number from 0 to 65535",
    FRACTION: "a fraction from 0 to 1: 0.3 for 30 %",
    SECONDS: "seconds: 0.001 for 1 ms",
    CHARACTER: "a character's code, or the character in single quotes: 'A'",
}
_KINDS = {"period": [SECONDS], "pulsewidth": [SECONDS], "period_ms": [WHOLE], "pulsewidth_ms": [WHOLE],
          "write_u16": [U16], "baud": [WHOLE], "frequency": [WHOLE], "format": [WHOLE, WHOLE],
          "putc": [CHARACTER]}
_SEPARATOR = re.compile(r" *[,?]? *")
_WORD_END = re.compile(r"[ ,?\r\n]|$")
_INT_MIN, _INT_MAX = -(2**31), 2**31 - 1
_SPACE = " \t\n\v\f\r"
_FLOAT = re.compile(r"[+-]?(?:(?:inf(?:inity)?|nan(?:\([0-9A-Za-z_]*\))?)"
                    r"|0x(?:[0-9a-f]+(?:\.[0-9a-f]*)?|\.[0-9a-f]+)(?:p[+-]?[0-9]+)?"
                    r"|(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:e[+-]?[0-9]+)?)", re.IGNORECASE)
_ESCAPES = {"a": 7, "b": 8, "f": 12, "n": 10, "r": 13, "t": 9, "v": 11}


def number_arguments(methods, method):
    """The numeric arguments of METHOD on an object that lists `methods`. The object's other
    methods tell a PwmOut's or an AnalogOut's "write" (a fraction) from the others' (whole)."""
    if method == "write":
        return [FRACTION if "period" in methods or "write_u16" in methods else WHOLE]
    return _KINDS.get(method, [])


def _digits(text, at, base):
    run = re.match("[0-9a-fA-F]*" if base == 16 else "[0-7]*" if base == 8 else "[0-9]*", text[at:]).group()
    return run


def _read_char(text, at):
    """parse_char: (code, position behind it)."""
    if at >= len(text):
        return 0, at + 1
    if text[at] != "\\":
        return ord(text[at]) & 0xFF, at + 1
    escape = text[at + 1:at + 2]
    if escape in _ESCAPES:
        return _ESCAPES[escape], at + 2
    if escape in ("x", *"0123456789"):
        field = text[at + 2:at + 4] if escape == "x" else text[at + 1:at + 4]
        digits = _digits(field, 0, 16 if escape == "x" else 8)
        return (int(digits, 16 if escape == "x" else 8) if digits else 0) & 0xFF, at + 4
    return (ord(escape) & 0xFF if escape else 0), at + 2


def _read_whole(text, unsigned):
    """parse_arg<int> (strtol base 0, clamped to 32 bits) or parse_arg<unsigned short>
    (strtoul base 0, cut to 16 bits): (value, characters read)."""
    if text.startswith("'"):
        value, behind = _read_char(text, 1)
        return value, min(behind + 1, len(text))
    at = len(text) - len(text.lstrip(_SPACE))
    sign = -1 if text[at:at + 1] == "-" else 1
    at += text[at:at + 1] in ("+", "-")
    base = 10
    if text[at:at + 2].lower() == "0x" and _digits(text, at + 2, 16):
        base, at = 16, at + 2
    elif text[at:at + 1] == "0":
        base = 8
    digits = _digits(text, at, base)
    if not digits:
        return 0, 0
    value = sign * int(digits, base)
    if unsigned:
        return value & 0xFFFF, at + len(digits)
    return max(_INT_MIN, min(_INT_MAX, value)), at + len(digits)


def _read_float(text):
    """parse_arg<float> (strtof): (value, characters read)."""
    at = len(text) - len(text.lstrip(_SPACE))
    found = _FLOAT.match(text, at)
    if found is None:
        return 0.0, 0
    word = found.group()
    number = float.fromhex(word) if "x" in word.lower() else float(word.split("(")[0])
    try:
        number = struct.unpack("f", struct.pack("f", number))[0]
    except OverflowError:
        number = math.copysign(math.inf, number)
    return number, found.end()


def _number_text(value):
    return f"{value:g}"


def number_note(method, arguments, kinds):
    """A note on the first argument that the board's codecs read as something other than what
    was typed, or "" when each reads as typed (or is left out: the board takes 0)."""
    at = 0
    for kind in kinds:
        at = _SEPARATOR.match(arguments, at).end()
        word = arguments[at:_WORD_END.search(arguments, at).start()]
        if not word:
            return ""
        rest = arguments[at:]
        value, read = _read_float(rest) if kind in (FRACTION, SECONDS) else _read_whole(rest, kind == U16)
        takes = f"; {method} takes {_WANTED[kind]}"
        if read == 0:
            return f'"{word}" is no number: the board reads it as 0{takes}'
        if read < len(word):
            return f'"{word}": the board reads {_number_text(value)} and ignores "{word[read:]}"{takes}'
        if kind == FRACTION and value > 1:
            return f'"{word}" is more than 1: the board takes it as 1{takes}'
        at += read
    return ""
