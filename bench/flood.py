"""The flood: readings that carry every byte value, and the log they must give.

Reading i has the temperature word i mod 65536, so the first 65,536 readings
hold every word (every magnitude with every count of decimal places), and the
value (i * VALUE_STRIDE) mod 256. Both bytes of the word and the value byte
each run through all 256 values.

The expected log is computed apart from the monitor's code: the word decoded
in double, rounded once to single precision, printed as "%.2f"; the value as
"%3u".
"""

import struct

WORD_VALUES = 1 << 16
BYTE_VALUES = 1 << 8
# Odd, so that the value byte goes through all 256 values, in another order
# than the word's low byte.
VALUE_STRIDE = 167
MAGNITUDE_MASK = 0x3FFF
DECIMAL_PLACES_SHIFT = 14
DIVISORS = (1.0, 10.0, 100.0, 1000.0)


def reading(index):
    """The three bytes of reading `index`: word LSB first, then the value."""
    word = index % WORD_VALUES
    value = index * VALUE_STRIDE % BYTE_VALUES
    return bytes((word & 0xFF, word >> 8, value))


def flood_bytes(count):
    return b"".join(reading(i) for i in range(count))


def temperature_text(word):
    value = (word & MAGNITUDE_MASK) / DIVISORS[word >> DECIMAL_PLACES_SHIFT]
    single = struct.unpack("f", struct.pack("f", value))[0]
    return "%.2f" % single


def expected_log(data):
    """The log lines for `data`, a whole number of readings, as bytes."""
    lines = []
    for offset in range(0, len(data), 3):
        lines.append(temperature_text(data[offset] | data[offset + 1] << 8))
        lines.append("%3u" % data[offset + 2])
    return ("\n".join(lines) + "\n").encode("ascii")


def first_difference(actual, expected):
    """The first line where `actual` and `expected` part, as text; None if equal."""
    if actual == expected:
        return None
    actual_lines = actual.split(b"\n")
    expected_lines = expected.split(b"\n")
    for number, (got, wanted) in enumerate(zip(actual_lines, expected_lines), start=1):
        if got != wanted:
            return "line %d: %r, expected %r" % (number, got, wanted)
    return "%d lines, expected %d" % (len(actual_lines) - 1, len(expected_lines) - 1)
