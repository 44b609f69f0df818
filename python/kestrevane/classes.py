"""The classes a Kestrevane board registers, in the order its listings give them."""

from .board_facts import CLASSES  # noqa: F401 (from the firmware's own list, Base last)

# Base is registered first and so is listed last; it answers "/Base" with its two functions.
BASE_FUNCTIONS = "clear objects"
CONSTRUCTOR_FUNCTIONS = "new"
