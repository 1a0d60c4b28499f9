"""The monitor as a user would write it in an afternoon with pyserial.

Reads the device named by COM1_DEVICE (else /dev/ttyS0) at 115200 8N1,
decodes every reading the way the monitor does and writes its two lines to
the console and to log_fac.txt, each flushed. Ends with status 1 when the line
hangs up. The benchmark runs it beside the monitor as the reference that needs
no C++.
"""

import os
import struct
import sys

import serial

DEVICE_VARIABLE = "COM1_DEVICE"
DEFAULT_DEVICE = "/dev/ttyS0"
LOG_FILE_NAME = "log_fac.txt"
BITS_PER_SECOND = 115200
MAGNITUDE_MASK = 0x3FFF
DECIMAL_PLACES_SHIFT = 14
DIVISORS = (1.0, 10.0, 100.0, 1000.0)
EXIT_LINE_ENDED = 1


class BoardPort(serial.Serial):
    """pyserial's port, less its flush of the input queue on open.

    The board starts sending the moment its line exists, before this reader
    has it open; pyserial would throw those readings away and the log could
    not be checked against what was sent.
    """

    def _reset_input_buffer(self):
        pass


def decode_temperature(word):
    """magnitude / 10^places in double, rounded once to single precision."""
    value = (word & MAGNITUDE_MASK) / DIVISORS[word >> DECIMAL_PLACES_SHIFT]
    return struct.unpack("f", struct.pack("f", value))[0]


def show(line, log):
    print(line, flush=True)
    log.write(line + "\n")
    log.flush()


def main():
    device = os.environ.get(DEVICE_VARIABLE) or DEFAULT_DEVICE
    with open(LOG_FILE_NAME, "w") as log, BoardPort(device, BITS_PER_SECOND) as port:
        try:
            while True:
                low, high = port.read(2)
                show("%.2f" % decode_temperature(low | high << 8), log)
                (value,) = port.read(1)
                show("%3u" % value, log)
        except serial.SerialException:
            return EXIT_LINE_ENDED


if __name__ == "__main__":
    sys.exit(main())
