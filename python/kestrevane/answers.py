"""Answers as the board sent them, and as the numbers a method gives."""

from .signatures import FLOAT, INT


class Answer(str):
    """An answer line as the board sent it (what board.call() returns, and a method's answer
    that holds no number); int() and float() read it as a number, with an error that names
    the line."""

    def __new__(cls, text, line):
        answer = super().__new__(cls, text)
        answer.line = line
        return answer

    @property
    def text(self):
        return str(self)

    def int(self):
        return self._number(int, "an integer")

    def float(self):
        return self._number(float, "a number")

    def _number(self, kind, what):
        try:
            return kind(str(self))
        except ValueError:
            # An empty answer is what the board gives a line that matched nothing.
            why = " (the board answers so when the object or the method is gone)" if not self else ""
            raise ValueError(f"the answer to {self.line!r} is {str(self)!r}, not {what}{why}") from None


class IntAnswer(int):
    """A method's whole-number answer; `text` is the answer as the board sent it."""

    def __new__(cls, answer):
        number = super().__new__(cls, answer.int())
        number.text, number.line = str(answer), answer.line
        return number


class FloatAnswer(float):
    """A method's fractional answer; `text` is the answer as the board sent it."""

    def __new__(cls, answer):
        number = super().__new__(cls, answer.float())
        number.text, number.line = str(answer), answer.line
        return number


def typed_answer(answer, kind):
    """`answer` (an Answer) as the number a method of `kind` gives, or itself when it gives none."""
    return {INT: IntAnswer, FLOAT: FloatAnswer}.get(kind, lambda same: same)(answer)
