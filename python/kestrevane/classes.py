"""The classes a Kestrevane board registers, in the order its listings give them."""

# Base is registered first and so is listed last; it answers "/Base" with its two functions.
CLASSES = ("Serial", "BusInOut", "BusIn", "BusOut", "SPI", "Timer", "PwmOut", "DigitalInOut", "DigitalOut",
           "DigitalIn", "AnalogOut", "AnalogIn", "Base")
BASE_FUNCTIONS = "clear objects"
CONSTRUCTOR_FUNCTIONS = "new"
