"""Objects on the board as Python objects, built from the board's own listings."""

from .arguments import command_line, quote
from .errors import KestrevaneError

# A command's name is at most 31 characters and ends at a blank, a slash, CR or LF.
MAX_NAME_LENGTH = 31
_NAME_STOPS = " /\r\n\0"


class Answer(str):
    """An answer line as the board sent it; int() and float() read it as the number a method
    returned, with an error that names the line."""

    def __new__(cls, text, line):
        answer = super().__new__(cls, text)
        answer.line = line
        return answer

    def int(self):
        return self._number(int, "an integer")

    def float(self):
        return self._number(float, "a number")

    def _number(self, kind, what):
        try:
            return kind(str(self))
        except ValueError:
            raise ValueError(f"the answer to {self.line!r} is {str(self)!r}, not {what}") from None


def check_name(name):
    """ValueError for a name by which the object could not be reached afterwards."""
    if not isinstance(name, str):
        raise TypeError(f"an object's name is a str, not {type(name).__name__}")
    if not name or any(c in _NAME_STOPS for c in name) or len(name.encode("utf-8")) > MAX_NAME_LENGTH:
        raise ValueError(f"cannot name an object {name!r}: commands reach only names of 1 to {MAX_NAME_LENGTH} "
                         "characters without blanks or slashes")


class ClassProxy:
    """A class the board lists; calling it makes an object ("new")."""

    def __init__(self, board, name):
        self._board = board
        self.name = name

    def __call__(self, *arguments, name=None):
        """Makes an object from `arguments` (and `name`, else the board makes one up) and
        returns its proxy."""
        line = command_line(self.name, "new", arguments)
        if name is not None:
            check_name(name)
            # Quoted: a pin bus would take a bare word for one more pin.
            line += " " + quote(name)
        made = self._board.call(line)
        if not made:
            raise ValueError(f"{line!r} made no object (empty answer): {self.name} makes none, "
                             f"or an object named {self.name} hides the class")
        return self._board._proxy(made, self.name)

    def __repr__(self):
        return f"<class {self.name}>"


class ObjectProxy:
    """An object on the board; its methods are the ones it lists. Each call returns the
    answer as an Answer (a str)."""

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
        answer = self._board.call(command_line(self._name, method, arguments))
        if method == "delete":
            self._deleted = True
        return answer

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
