"""What the board's classes take and give: the arguments of "new" and of each method, and
what each method answers. Calls are checked against it before anything is sent."""

import collections

# Argument kinds.
PIN = "pin"
INT = "int"              # 32-bit signed
U16 = "u16"              # 0 to 65535
FLOAT = "float"
CHARACTER = "character"  # an int, or one ASCII character (a str), sent as its code
STRING = "string"

Parameter = collections.namedtuple("Parameter", "name kind hint", defaults=("",))
# `answer` is INT, FLOAT or None (the answer is empty, or a text the table does not know).
Method = collections.namedtuple("Method", "parameters answer")
# `new` is the constructor's pins; a bus has none named but `pin_range`, the least and most it takes.
Signature = collections.namedtuple("Signature", "new pin_range methods")

_FRACTION = "a fraction: 0.3 for 30 %"
_DELETE = {"delete": Method((), None)}
_STREAM = {
    "putc": Method((Parameter("character", CHARACTER),), INT),
    "getc": Method((), INT),
    "puts": Method((Parameter("text", STRING),), INT),
}


def _digital(*methods):
    return {"write": Method((Parameter("value", INT),), None), "read": Method((), INT), **dict(methods)}


def _pins(*names):
    return tuple(Parameter(name, PIN) for name in names)


SIGNATURES = {
    "Serial": Signature(_pins("tx", "rx"), None, {
        "baud": Method((Parameter("rate", INT, "in baud"),), None),
        "readable": Method((), INT),
        "writeable": Method((), INT),
        **_STREAM, **_DELETE}),
    "BusInOut": Signature(None, (1, 16), {**_digital(), **_DELETE}),
    "BusIn": Signature(None, (1, 16), {"read": Method((), INT)}),
    "BusOut": Signature(None, (1, 16), {**_digital(), **_DELETE}),
    "SPI": Signature(_pins("mosi", "miso", "sclk"), None, {
        "format": Method((Parameter("bits", INT), Parameter("mode", INT)), None),
        "frequency": Method((Parameter("hz", INT, "in hertz"),), None),
        "write": Method((Parameter("value", INT),), INT),
        **_DELETE}),
    "Timer": Signature((), None, {
        "start": Method((), None),
        "stop": Method((), None),
        "reset": Method((), None),
        "read": Method((), FLOAT),
        "read_ms": Method((), INT),
        "read_us": Method((), INT),
        **_DELETE}),
    "PwmOut": Signature(_pins("pin"), None, {
        "read": Method((), FLOAT),
        "write": Method((Parameter("value", FLOAT, _FRACTION),), None),
        "period": Method((Parameter("seconds", FLOAT, "in seconds: 0.001 for 1 ms"),), None),
        "period_ms": Method((Parameter("ms", INT, "in whole milliseconds"),), None),
        "pulsewidth": Method((Parameter("seconds", FLOAT, "in seconds: 0.001 for 1 ms"),), None),
        "pulsewidth_ms": Method((Parameter("ms", INT, "in whole milliseconds"),), None),
        **_DELETE}),
    "DigitalInOut": Signature(_pins("pin"), None, {
        **_digital(("input", Method((), None)), ("output", Method((), None))), **_DELETE}),
    "DigitalOut": Signature(_pins("pin"), None, {**_digital(), **_DELETE}),
    "DigitalIn": Signature(_pins("pin"), None, {"read": Method((), INT), **_DELETE}),
    "AnalogOut": Signature(_pins("pin"), None, {
        "read": Method((), FLOAT),
        "write": Method((Parameter("value", FLOAT, _FRACTION),), None),
        "write_u16": Method((Parameter("value", U16),), None),
        **_DELETE}),
    "AnalogIn": Signature(_pins("pin"), None, {
        "read": Method((), FLOAT),
        "read_u16": Method((), INT),
        **_DELETE}),
}
