"""200 tests, each with a fresh virtual board of its own: what a test suite pays for a board
per test. Run by fresh_boards.sh on two cores."""

import pytest


@pytest.mark.parametrize("number", range(200))
def test_a_fresh_board(board, number):
    led = board.DigitalOut("LED1", name="led")
    led.write(number % 2)
    assert led.read() == number % 2
