/*
 * Drives COM1 through one process-wide handle that the public operations share. openComPort
 * acquires the port and sets its line format, the receive and send operations then use it with
 * blocking calls, and closeComPort gives it up. A transfer counts as done only when the full
 * number of bytes has moved, and each failed operation appends one message to errorBuffer.
 */
#include "link/serial_port.h"

#include <windows.h>

#include "link/error_buffer.h"
#include "reading_format/wire_record.h"

namespace {

constexpr wchar_t kPortName[] = L"COM1:";
constexpr DWORD kInputQueueBytes = 4096;
constexpr DWORD kOutputQueueBytes = 4096;
constexpr DWORD kBitsPerSecond = 115200;
constexpr BYTE kDataBits = 8;

constexpr char kOpenFailed[] = "Eroare la initializarea portului COM1 ! ";
constexpr char kReceiveFailed[] = "Eroare la primirea datelor de la portul COM1 ! ";
constexpr char kSendFailed[] = "Eroare la trimiterea datelor pe portul COM1 ! ";

// For sendInt: an int goes out least-significant byte first.
constexpr unsigned kBitsPerByte = 8;
constexpr unsigned kLowByteMask = 0xFF;
constexpr DWORD kWordBytes = reading_format::kWordBytes;
constexpr DWORD kIntBytes = 4;

// INVALID_HANDLE_VALUE stands for "no port open"; closeComPort relies on it to tell whether there
// is anything to close.
HANDLE comHandle = INVALID_HANDLE_VALUE;

// Reads exactly `count` bytes in one synchronous read.
bool receiveExactly(BYTE* buffer, DWORD count)
{
    DWORD nSend = 0;
    // ReadFile can report success with fewer bytes than asked for, for example when a timeout ends
    // the read, so the count is checked as well.
    if (!ReadFile(comHandle, buffer, count, &nSend, nullptr) || nSend != count) {
        appendFailure(kReceiveFailed);
        return false;
    }
    return true;
}

// Adds no message of its own: openComPort reports one failure for whichever step went wrong.
bool configureLine()
{
    if (!SetupComm(comHandle, kInputQueueBytes, kOutputQueueBytes)) {
        return false;
    }
    DCB dcb;
    // The current settings are read first so that the fields not assigned below keep the driver's
    // values.
    if (!GetCommState(comHandle, &dcb)) {
        return false;
    }
    dcb.BaudRate = kBitsPerSecond;
    dcb.ByteSize = kDataBits;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    return SetCommState(comHandle, &dcb) != FALSE;
}

}  // namespace

bool openComPort()
{
    comHandle =
        CreateFileW(kPortName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A handle opened before a later step failed stays open: closeComPort
    // releases it at the end of the run.
    if (comHandle == INVALID_HANDLE_VALUE || !configureLine()) {
        appendFailure(kOpenFailed);
        return false;
    }
    return true;
}

bool receiveWord(std::uint16_t& data)
{
    // Received into a local buffer, so a short read cannot leave half a word in `data`.
    BYTE bytes[kWordBytes];
    if (!receiveExactly(bytes, kWordBytes)) {
        return false;
    }
    data = reading_format::wordFromBytes(bytes[0], bytes[1]);
    return true;
}

bool receiveByte(std::uint8_t& data)
{
    BYTE byte;
    if (!receiveExactly(&byte, 1)) {
        return false;
    }
    data = byte;
    return true;
}

bool sendInt(std::int32_t value)
{
    // Shifting the unsigned form gives the two's complement bytes of negative numbers too: 1000
    // (0x3E8) goes out as E8 03 00 00, and -1 as four FF bytes.
    auto bits = static_cast<std::uint32_t>(value);
    BYTE bytes[kIntBytes];
    for (DWORD i = 0; i < kIntBytes; ++i) {
        bytes[i] = static_cast<BYTE>((bits >> (kBitsPerByte * i)) & kLowByteMask);
    }
    DWORD nSend = 0;
    if (!WriteFile(comHandle, bytes, kIntBytes, &nSend, nullptr) || nSend != kIntBytes) {
        appendFailure(kSendFailed);
        return false;
    }
    return true;
}

void closeComPort()
{
    if (comHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(comHandle);
        // Resetting the handle makes a second call do nothing.
        comHandle = INVALID_HANDLE_VALUE;
    }
}
