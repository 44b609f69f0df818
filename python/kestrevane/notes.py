"""What the board leaves silent, explained from its own listings, as the C++ tool's notes do: a
line that does not start with '/', a name that is no object or class, a method the object or
class does not have, a pin word of "new" that the board reads as NC, a listing cut at the 255
characters of an answer. The board still gets the line and its answer stands."""

import re

from . import board_pins
from .command_words import split_command
from .number_notes import number_arguments, number_note
from .signatures import SIGNATURES
from .text import split_listing

_BUS_PINS = 16
_TYPOS = 2
_WORD = re.compile(r"[A-Za-z0-9_]*", re.ASCII)
_SEPARATOR = re.compile(r" *[,?]? *")
_CHANGING = ("new", "delete", "clear")


class Listings:
    """The board's own listings, asked once and kept until a command may have changed them
    ("new", "delete", "clear")."""

    def __init__(self, board):
        self._board = board
        self._kept = {}

    def listing(self, line):
        if line not in self._kept:
            self._kept[line] = split_listing(self._board.call(line))
        return self._kept[line]

    def objects(self):
        return self.listing("/Base/objects")

    def objects_cut(self):
        """Whether the objects' names fill a whole answer, so that older ones may go unlisted."""
        return bool(self.objects()) and self.listing("") == self.objects()

    def names(self):
        return self.objects() + self._board.classes()

    def methods(self, name):
        """What /NAME lists (an object's methods, a class's functions), which no number of
        objects can cut short; nothing for a name that is neither."""
        return self.listing("/" + name)

    def is_class(self, name):
        # An object of that name would hide the class, and no object lists only these.
        functions = self.methods(name)
        return functions == ["new"] or (name == "Base" and functions == ["clear", "objects"])

    def sent(self, line):
        if split_command(line).method in _CHANGING:
            self._kept.clear()


def _distance(a, b):
    """Edits (insertions, deletions, changes of one character) from `a` to `b`."""
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, start=1):
        diagonal, row[0] = row[0], i
        for j, y in enumerate(b, start=1):
            diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, diagonal + (x != y))
    return row[-1]


def _hint(word, names):
    """' (did you mean "DigitalOut"?)' for a word that differs from one of `names` in case only,
    else in one or two typed characters."""
    for name in names:
        if name.lower() == word.lower():
            return f' (did you mean "{name}"?)'
    for name in names:
        if len(name) > _TYPOS and _distance(name.lower(), word.lower()) <= _TYPOS:
            return f' (did you mean "{name}"?)'
    return ""


def _pin_count(class_name):
    signature = SIGNATURES.get(class_name)
    if signature is None:
        return 0
    return _BUS_PINS if signature.new is None else len(signature.new)


def _pin_words(arguments, count):
    """(word, text from the word on) of each pin "new" reads from `arguments`, up to `count`."""
    words, at = [], 0
    for _ in range(count):
        at = _SEPARATOR.match(arguments, at).end()
        word = _WORD.match(arguments, at).group()
        if not word:
            break
        words.append((word, arguments[at:]))
        at += len(word)
    return words


# The board's other words (LED<n>, USB<TX|RX>) as the codec tells them apart: by their first
# character and their fourth alone.
_LETTERED_WORDS = {}
for _word in board_pins.WORDS:
    if not _word.startswith("p"):
        _LETTERED_WORDS.setdefault(_word[0], {})[_word[3:4]] = _word


def _firmware_pin(text):
    """(port, bit) of the port pin the firmware's pin codec reads at `text`, or None for NC. It
    looks at fixed positions, whether or not they still belong to the word (so p05 is p5, and
    P0_40 is P1_8)."""
    def at(i):
        return ord(text[i]) if i < len(text) else 0

    def digit(i):
        return chr(at(i)).isdigit() and at(i) < 128

    first = text[:1]
    if first == "P":
        index = 32 * (at(1) - 48) + (10 * (at(3) - 48) + (at(4) - 48) if digit(4) else at(3) - 48)
        return divmod(index, 32) if 0 <= index < 5 * 32 else None
    if first == "p":
        number = 10 * (at(1) - 48) + (at(2) - 48) if digit(2) else at(1) - 48
        return board_pins.port_pin(f"p{number}") if 5 <= number <= 30 else None
    word = _LETTERED_WORDS.get(first, {}).get(text[3:4])
    return board_pins.port_pin(word) if word else None


class Notes:
    def __init__(self, listings):
        self._listings = listings

    def on(self, line):
        """One line about `line`, asked before it is sent, or "" when nothing looks amiss."""
        if not line:
            return ""
        if not line.startswith("/"):
            return "a command starts with '/': the board answers this line with its full listing"
        words = split_command(line)
        if not words.name:
            return ""
        unknown = self._on_name(words.name)
        if unknown or not words.method:
            return unknown
        is_class = self._listings.is_class(words.name)
        methods = self._listings.methods(words.name)
        if words.method not in methods:
            return (f"{words.name} has no {'function' if is_class else 'method'} \"{words.method}\""
                    f"{_hint(words.method, methods)}; it has: {' '.join(methods)}")
        if not is_class:
            return number_note(words.method, words.arguments, number_arguments(methods, words.method))
        if words.method != "new":
            return ""
        count = _pin_count(words.name)
        for word, text in _pin_words(words.arguments, count):
            if word != "NC" and _firmware_pin(text) is None:
                bus = "; a bus takes its name as the 17th word, or in double quotes" if count == _BUS_PINS else ""
                return f'"{word}" names no pin: the board reads it as NC (docs/pins.md){bus}'
        return ""

    def stopping(self, line):
        """One line about a "new" that names a pin without the signal its place needs, at which
        the board would stop; "" when it names none."""
        words = split_command(line)
        if words.method != "new" or not self._listings.is_class(words.name):
            return ""
        roles = board_pins.roles_of_new(words.name)
        for argument, (word, text) in enumerate(_pin_words(words.arguments, len(roles))):
            pin = _firmware_pin(text)
            if pin is not None and not board_pins.carries(*pin, roles[argument]):
                fitting = " ".join(board_pins.words_for(words.name, argument))
                return (f'"{word}" has no {roles[argument]} signal, so the board would stop at this line and lose every '
                        f"object; {words.name} takes {fitting} there (docs/pins.md)")
        return ""

    def _on_name(self, name):
        if self._listings.methods(name):
            return ""
        return f'the board has no object or class "{name}"{_hint(name, self._listings.names())}'

    def on_answer(self, line):
        """One line about the answer to `line`: a listing the board cut at 255 characters."""
        words = split_command(line)
        full_listing = not words.name
        if not full_listing and (words.name, words.method) != ("Base", "objects"):
            return ""
        if not self._listings.objects_cut():
            return ""
        classes = " and none of the classes" if full_listing else ""
        return (f"the answer stops at 255 characters: it names the newest {len(self._listings.objects())} "
                f"objects on the board{classes}; older ones may not be listed")
