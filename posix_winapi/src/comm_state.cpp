// GetCommState and SetCommState: a DCB to and from the tty's termios settings
// and its DTR/RTS lines.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>

#include "baud_rates.h"
#include "last_error.h"
#include "line_settings.h"
#include "modem_lines.h"
#include "serial_handle.h"

namespace {

struct CharacterSize {
    BYTE bits;
    tcflag_t flag;
};
constexpr CharacterSize kCharacterSizes[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};

void setFlag(tcflag_t& flags, tcflag_t flag, bool on)
{
    flags = on ? (flags | flag) : (flags & ~flag);
}

BYTE byteSizeOf(const termios& settings)
{
    for (const CharacterSize& size : kCharacterSizes) {
        if ((settings.c_cflag & CSIZE) == size.flag) {
            return size.bits;
        }
    }
    return 0;
}

BYTE parityOf(const termios& settings)
{
    if ((settings.c_cflag & PARENB) == 0) {
        return NOPARITY;
    }
    return (settings.c_cflag & PARODD) != 0 ? ODDPARITY : EVENPARITY;
}

// Each of these writes one group of DCB fields into `settings`; false when
// the DCB asks for something this platform cannot do.

bool putCharacterFormat(const DCB& dcb, termios& settings)
{
    const CharacterSize* size = nullptr;
    for (const CharacterSize& candidate : kCharacterSizes) {
        if (candidate.bits == dcb.ByteSize) {
            size = &candidate;
        }
    }
    if (size == nullptr) {
        return false;
    }
    settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | size->flag;

    switch (dcb.Parity) {
    case NOPARITY:
        setFlag(settings.c_cflag, PARENB | PARODD, false);
        break;
    case ODDPARITY:
        setFlag(settings.c_cflag, PARENB | PARODD, true);
        break;
    case EVENPARITY:
        setFlag(settings.c_cflag, PARENB, true);
        setFlag(settings.c_cflag, PARODD, false);
        break;
    default:  // mark and space parity have no POSIX form
        return false;
    }
    setFlag(settings.c_iflag, INPCK, dcb.fParity != 0);

    switch (dcb.StopBits) {
    case ONESTOPBIT:
        setFlag(settings.c_cflag, CSTOPB, false);
        return true;
    case TWOSTOPBITS:
        setFlag(settings.c_cflag, CSTOPB, true);
        return true;
    default:  // one and a half stop bits have no POSIX form
        return false;
    }
}

bool putSpeed(const DCB& dcb, termios& settings)
{
    std::optional<speed_t> code = speedCodeFor(dcb.BaudRate);
    return code && cfsetispeed(&settings, *code) == 0 && cfsetospeed(&settings, *code) == 0;
}

// CTS flow control is CRTSCTS, which also drives RTS from the receive side:
// RTS handshaking exists only together with it.
bool putFlowControl(const DCB& dcb, termios& settings)
{
    bool ctsFlow = dcb.fOutxCtsFlow != 0;
    bool rtsHandshake = dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
    if (rtsHandshake && !ctsFlow) {
        return false;
    }
    if (dcb.fRtsControl == RTS_CONTROL_TOGGLE || dcb.fDtrControl == DTR_CONTROL_HANDSHAKE) {
        return false;
    }
    if (dcb.fOutxDsrFlow != 0 || dcb.fDsrSensitivity != 0) {
        return false;
    }
    setFlag(settings.c_cflag, CRTSCTS, ctsFlow);
    setFlag(settings.c_iflag, IXON, dcb.fOutX != 0);
    setFlag(settings.c_iflag, IXOFF, dcb.fInX != 0);
    settings.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    settings.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    return true;
}

// The line is always binary, and the driver has no error-character
// replacement, null stripping or abort-on-error.
bool asksForUnsupportedHandling(const DCB& dcb)
{
    return dcb.fBinary == 0 || dcb.fErrorChar != 0 || dcb.fNull != 0 || dcb.fAbortOnError != 0;
}

int driveModemLines(SerialHandle& port, const DCB& dcb)
{
    int error = driveModemLine(port.fd, TIOCM_DTR, dcb.fDtrControl == DTR_CONTROL_ENABLE);
    if (error == 0 && dcb.fRtsControl != RTS_CONTROL_HANDSHAKE) {
        error = driveModemLine(port.fd, TIOCM_RTS, dcb.fRtsControl == RTS_CONTROL_ENABLE);
    }
    if (error == 0) {
        port.dtrControl = dcb.fDtrControl;
        port.rtsControl = dcb.fRtsControl;
    }
    return error;
}

// The port behind `handle` and its current settings; nullptr, with the error
// recorded, when there is no port, no DCB or no settings to read.
SerialHandle* portAndSettings(HANDLE handle, LPDCB dcb, termios& settings)
{
    SerialHandle* port = serialHandleOf(handle);
    if (port == nullptr) {
        failWith(EBADF);
        return nullptr;
    }
    if (dcb == nullptr) {
        failWith(EINVAL);
        return nullptr;
    }
    if (tcgetattr(port->fd, &settings) != 0) {
        failWith(errno);
        return nullptr;
    }
    return port;
}

}  // namespace

BOOL GetCommState(HANDLE hFile, LPDCB lpDCB)
{
    termios settings{};
    SerialHandle* port = portAndSettings(hFile, lpDCB, settings);
    if (port == nullptr) {
        return FALSE;
    }
    DCB dcb;
    std::memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = static_cast<DWORD>(bitsPerSecondOf(cfgetospeed(&settings)));
    dcb.fBinary = 1;
    dcb.fParity = (settings.c_iflag & INPCK) != 0;
    dcb.fOutxCtsFlow = (settings.c_cflag & CRTSCTS) != 0;
    dcb.fDtrControl = port->dtrControl;
    dcb.fRtsControl = dcb.fOutxCtsFlow ? RTS_CONTROL_HANDSHAKE : port->rtsControl;
    // The driver goes on sending after it has sent XOFF itself.
    dcb.fTXContinueOnXoff = 1;
    dcb.fOutX = (settings.c_iflag & IXON) != 0;
    dcb.fInX = (settings.c_iflag & IXOFF) != 0;
    dcb.ByteSize = byteSizeOf(settings);
    dcb.Parity = parityOf(settings);
    dcb.StopBits = (settings.c_cflag & CSTOPB) != 0 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.XonChar = static_cast<char>(settings.c_cc[VSTART]);
    dcb.XoffChar = static_cast<char>(settings.c_cc[VSTOP]);
    *lpDCB = dcb;
    return TRUE;
}

// Thresholds (XonLim, XoffLim), fTXContinueOnXoff and the error, end-of-file
// and event characters have no termios counterpart and are accepted as they
// are. Everything else a DCB asks for is either applied or refused.
BOOL SetCommState(HANDLE hFile, LPDCB lpDCB)
{
    termios settings{};
    SerialHandle* port = portAndSettings(hFile, lpDCB, settings);
    if (port == nullptr) {
        return FALSE;
    }
    const DCB& dcb = *lpDCB;
    if (asksForUnsupportedHandling(dcb) || !putSpeed(dcb, settings) || !putCharacterFormat(dcb, settings) ||
        !putFlowControl(dcb, settings)) {
        return failWith(EINVAL);
    }
    int error = applyLineSettings(port->fd, settings);
    if (error == 0) {
        error = driveModemLines(*port, dcb);
    }
    return error == 0 ? TRUE : failWith(error);
}
