"""Objects on the board as Python objects, built from the board's own listings."""

from . import board_pins
from .answers import typed_answer
from .arguments import command_line, encode_argument, encode_parameter, quote
from .command_words import split_command
from .errors import KestrevaneError
from .signatures import PIN, SIGNATURES, Parameter

# A command's name is at most 31 characters.
MAX_NAME_LENGTH = 31


def check_name(name):
    """ValueError for a name by which the object could not be reached afterwards."""
    if not isinstance(name, str):
        raise TypeError(f"an object's name is a str, not {type(name).__name__}")
    # Reachable: a command line naming it reads it back whole.
    if not name or split_command(f"/{name}/delete").name != name or len(name.encode("utf-8")) > MAX_NAME_LENGTH:
        raise ValueError(f"cannot name an object {name!r}: commands reach only names of 1 to {MAX_NAME_LENGTH} "
                         "characters without blanks or slashes")


def _port_pin(word):
    """(port, bit) of a pin word (a board word or P<port>_<bit>), or None for NC and other words."""
    found = board_pins.port_pin(word)
    if found is None and word.startswith("P") and "_" in word:
        port, _, bit = word[1:].partition("_")
        found = (int(port), int(bit)) if port.isdigit() and bit.isdigit() else None
    return found


def check_count(what, parameters, arguments):
    if len(arguments) != len(parameters):
        names = ", ".join(p.name for p in parameters)
        raise TypeError(f"{what} takes {len(parameters)} argument{'s' * (len(parameters) != 1)}"
                        f"{f' ({names})' if names else ''}, {len(arguments)} given")


class ClassProxy:
    """A class the board lists; calling it makes an object ("new")."""

    def __init__(self, board, name):
        self._board = board
        self.name = name

    def __call__(self, *arguments, name=None, force=False):
        """Makes an object from `arguments` (and `name`, else the board makes one up) and
        returns its proxy. A pin without the function the class needs is a ValueError, since
        the board would stop at it; force=True sends the line anyway."""
        words = self._arguments(arguments)
        if not force:
            self._check_functions(words)
        line = f"/{self.name}/new" + "".join(" " + word for word in words)
        if name is not None:
            check_name(name)
            # Quoted: a pin bus would take a bare word for one more pin.
            line += " " + quote(name)
        made = self._board.call(line)
        if not made:
            raise ValueError(f"{line!r} made no object (empty answer): {self.name} makes none, "
                             f"or an object named {self.name} hides the class")
        return self._board._proxy(made, self.name)

    def _arguments(self, arguments):
        """The words of "new"'s arguments: checked as the class takes them, when it is known."""
        signature = SIGNATURES.get(self.name)
        if signature is None:
            return [encode_argument(a) for a in arguments]
        if signature.new is None:
            least, most = signature.pin_range
            if not least <= len(arguments) <= most:
                raise TypeError(f"{self.name}() takes {least} to {most} pins, {len(arguments)} given")
            parameters = [Parameter(f"pin {i}", PIN) for i in range(len(arguments))]
        else:
            parameters = signature.new
            check_count(f"{self.name}()", parameters, arguments)
        return [encode_parameter(a, p, f"{self.name}'s {p.name}") for a, p in zip(arguments, parameters)]

    def _check_functions(self, words):
        # Pins of two different blocks (a Serial's tx of one UART, rx of another) stop the board
        # as well; that is the firmware's own message to give.
        for argument, (word, kind) in enumerate(zip(words, board_pins.roles_of_new(self.name))):
            pin = _port_pin(word)
            if pin is not None and not board_pins.carries(*pin, kind):
                fitting = " ".join(board_pins.words_for(self.name, argument))
                raise ValueError(f"{self.name}'s {self._parameter_name(argument)}: {word} has no {kind} function, and "
                                 f"the board would stop at it (pinmap not found for peripheral); pins with it: "
                                 f"{fitting} (force=True sends it anyway)")

    def _parameter_name(self, argument):
        signature = SIGNATURES.get(self.name)
        return signature.new[argument].name if signature and signature.new else f"pin {argument}"

    def __repr__(self):
        return f"<class {self.name}>"


class ObjectProxy:
    """An object on the board; its methods are the ones it lists. A method that gives a number
    returns it (an IntAnswer or a FloatAnswer, whose `text` is the answer as sent); others
    return the answer as an Answer (a str)."""

    def __init__(self, board, name, class_name, methods):
        self._board = board
        self._name = name
        self._class_name = class_name
        self._methods = tuple(methods)
        self._generation = board._generation
        self._deleted = False

    @property
    def name(self):
        return self._name

    @property
    def methods(self):
        return self._methods

    def call(self, method, *arguments):
        """Calls `method` with `arguments`: what obj.method(*arguments) does."""
        if method not in self._methods:
            raise self._no_method(method)
        if self._deleted or self._generation != self._board._generation:
            raise KestrevaneError(f"{self._name} has been deleted")
        signature = SIGNATURES.get(self._class_name)
        known = signature.methods.get(method) if signature else None
        if known is None:
            answer = self._board.call(command_line(self._name, method, arguments))
        else:
            where = f"{self._class_name}.{method}"
            check_count(f"{where}()", known.parameters, arguments)
            words = [encode_parameter(a, p, f"{where}'s {p.name}") for a, p in zip(arguments, known.parameters)]
            answer = self._board.call("".join([f"/{self._name}/{method}"] + [" " + w for w in words]))
        if method == "delete":
            self._deleted = True
        return typed_answer(answer, known.answer if known else None)

    def __getattr__(self, method):
        # Only for names that are not attributes of the proxy itself.
        if method.startswith("__") or "_methods" not in self.__dict__:
            raise AttributeError(method)
        if method not in self._methods:
            raise self._no_method(method)
        return lambda *arguments: self.call(method, *arguments)

    def _no_method(self, method):
        return AttributeError(f"{self._name} ({self._class_name}) has no method {method!r}; "
                              f"it lists: {' '.join(self._methods)}")

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self._methods))

    def __repr__(self):
        return f"<{self._class_name} {self._name}>"
