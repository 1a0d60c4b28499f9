// Puts a tty into the state a Windows serial port is always in.
#pragma once

#include <termios.h>

// Binary and raw: no canonical mode, echo, signals, CR/NL translation, output
// processing or XON/XOFF; receiver on and modem control ignored (CLOCAL);
// a read waits, with no time-out, for at least one byte.
void makeRaw(termios& settings);
