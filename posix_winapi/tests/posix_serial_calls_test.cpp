// The Windows serial calls as this platform provides them, on a pty.
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>

#include "device_name.h"
#include "test_support/test_board.h"

namespace {

// Drives the Windows serial calls against a pty and checks each result from the board's side of
// the line or through GetLastError, which here carries errno values. The name COM1 reaches the pty
// through the COM1_DEVICE variable, which is looked up at open time and so has to be set before
// this function is called. Tests on the fixture start with a new board and an open handle. The
// plain tests set up names or handles of their own and need no board.
HANDLE openCom1()
{
    return CreateFileW(L"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Every setting of the line, field by field: the padding between the fields
// holds nothing worth comparing.
bool sameSettings(const termios& a, const termios& b)
{
    // The speeds go through the accessors because POSIX does not say where termios keeps them.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

class PosixSerialCalls : public testing::Test {
protected:
    PosixSerialCalls() : board_(newTestBoard())
    {
        // The last argument overwrites a value that an earlier test left behind, such as
        // "/dev/null".
        setenv("COM1_DEVICE", board_.devicePath().c_str(), 1);
        handle_ = openCom1();
        // An ASSERT cannot be used in a constructor, so after a failed open the test body still
        // runs, with an invalid handle.
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << std::strerror(static_cast<int>(GetLastError()));
    }
    ~PosixSerialCalls() override
    {
        // The handle is invalid when the open, or a reopen inside a test, failed. This body runs
        // before the members are destroyed, so the port is closed while the board still exists.
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }

    // Asks the terminal itself through the board's descriptor, so that SetCommState is not judged
    // only by what GetCommState says.
    termios lineSettings() const
    {
        termios settings{};
        EXPECT_EQ(tcgetattr(board_.deviceFd(), &settings), 0);
        return settings;
    }

    PtyBoard board_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

struct DeviceNameCase {
    const wchar_t* portName;
    const char* environment;  // COMn_DEVICE for that port, or nullptr
    const char* device;       // nullptr: not a serial port name
};

TEST(SerialDevicePath, MapsComNamesToTtysUnlessTheEnvironmentNamesAnother)
{
    // The tty number is one below the COM number: COM12 gives ttyS11, and the accepted range 1 to
    // 255 ends at ttyS254. A leading zero, a missing number or trailing text makes the name no
    // port at all.
    const DeviceNameCase cases[] = {
        {L"COM1:", nullptr, "/dev/ttyS0"},    {L"COM1", nullptr, "/dev/ttyS0"},
        {L"com3:", nullptr, "/dev/ttyS2"},    {L"\\\\.\\COM12", nullptr, "/dev/ttyS11"},
        {L"COM255", nullptr, "/dev/ttyS254"}, {L"COM1:", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {L"COM1:", "", "/dev/ttyS0"},         {L"COM0", nullptr, nullptr},
        {L"COM256", nullptr, nullptr},        {L"COM01", nullptr, nullptr},
        {L"COM", nullptr, nullptr},           {L"LPT1", nullptr, nullptr},
        {L"COM1x", nullptr, nullptr},         {L"/dev/ttyS0", nullptr, nullptr},
    };
    for (const DeviceNameCase& c : cases) {
        std::wstring wide = c.portName;
        std::string number;
        // Collects the digits wherever they stand, so the prefixed COM12 gives COM12_DEVICE. The
        // rejected "COM1x" gives COM1_DEVICE.
        for (wchar_t ch : wide) {
            if (ch >= L'0' && ch <= L'9') {
                number += static_cast<char>(ch);
            }
        }
        std::string variable = "COM" + number + "_DEVICE";
        if (c.environment != nullptr) {
            setenv(variable.c_str(), c.environment, 1);
        } else {
            // A value inherited from the shell that runs the tests would otherwise decide the
            // result.
            unsetenv(variable.c_str());
        }
        std::optional<std::string> path = serialDevicePath(c.portName);
        unsetenv(variable.c_str());

        // Copying character by character is enough because the names in the table are plain ASCII.
        std::string name(wide.begin(), wide.end());
        if (c.device == nullptr) {
            EXPECT_FALSE(path) << name;
        } else {
            EXPECT_EQ(path.value_or("(none)"), c.device) << name;
        }
    }
}

TEST(CreateFileW, KeepsTheErrnoOfAFailedOpen)
{
    setenv("COM1_DEVICE", "/dev/no-such-serial-device", 1);
    EXPECT_EQ(openCom1(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));

    setenv("COM1_DEVICE", "/dev/null", 1);  // opens, but is no tty
    EXPECT_EQ(openCom1(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOTTY));
}

TEST_F(PosixSerialCalls, ASecondOpenFindsThePortBusy)
{
    HANDLE second = openCom1();
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EWOULDBLOCK));

    // The old handle is closed first because the port admits one holder. Storing the new one in
    // handle_ lets the destructor close that, and not the old handle a second time.
    CloseHandle(handle_);
    handle_ = openCom1();  // closing released it
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
}

// One row holds both sides of a check: the values written into the DCB, and the termios bits and
// speed they must turn into. ctsFlow sets two DCB fields, the CTS flag and the RTS mode.
struct LineCase {
    const char* name;
    DWORD baudRate;
    BYTE byteSize;
    BYTE parity;
    BYTE stopBits;
    bool ctsFlow;
    bool xonXoff;
    tcflag_t cflags;  // expected among CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS
    speed_t speed;
};

// A pty always keeps 8 data bits and no parity, so character formats are
// only as far as a pty can take them; the refusal of the others is below.
TEST_F(PosixSerialCalls, SetCommStatePutsTheLineSettingsInForceAndGetCommStateReadsThemBack)
{
    const LineCase cases[] = {
        {"8N1 at 115200", 115200, 8, NOPARITY, ONESTOPBIT, false, false, CS8, B115200},
        {"8N2 at 9600", 9600, 8, NOPARITY, TWOSTOPBITS, false, false, CS8 | CSTOPB, B9600},
        {"8N1 at 300", 300, 8, NOPARITY, ONESTOPBIT, false, false, CS8, B300},
        {"8N1 with CTS flow", 57600, 8, NOPARITY, ONESTOPBIT, true, false, CS8 | CRTSCTS, B57600},
        {"8N1 with XON/XOFF", 230400, 8, NOPARITY, ONESTOPBIT, false, true, CS8, B230400},
    };
    for (const LineCase& c : cases) {
        DCB dcb;
        // Starts from the settings in force, so the fields a row does not name keep values the
        // port accepts. The DCB holds nothing defined before this call.
        ASSERT_TRUE(GetCommState(handle_, &dcb));
        dcb.BaudRate = c.baudRate;
        dcb.ByteSize = c.byteSize;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stopBits;
        dcb.fOutxCtsFlow = c.ctsFlow;
        // CRTSCTS is one bit for both directions, so the RTS handshake goes with CTS flow; alone
        // it is refused, as a case in the next test shows.
        dcb.fRtsControl = c.ctsFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
        dcb.fOutX = c.xonXoff;
        dcb.fInX = c.xonXoff;
        ASSERT_TRUE(SetCommState(handle_, &dcb)) << c.name << ": " << std::strerror(static_cast<int>(GetLastError()));

        termios s = lineSettings();
        // The mask drops the other control bits, among them the speed, which Linux also keeps in
        // c_cflag. "8N2 at 9600" must leave exactly CS8 | CSTOPB.
        EXPECT_EQ(s.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS), c.cflags) << c.name;
        EXPECT_EQ(cfgetospeed(&s), c.speed) << c.name;
        // Either flag satisfies a row that expects XON/XOFF, while the others need both clear. The
        // two directions are told apart by fOutX and fInX below.
        EXPECT_EQ((s.c_iflag & (IXON | IXOFF)) != 0, c.xonXoff) << c.name;
        // Line editing would hold bytes back until a newline, echo would return them to the board,
        // and ISIG would turn a byte such as 0x03 into a signal.
        EXPECT_EQ(s.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.name << ": still raw";

        DCB back;
        ASSERT_TRUE(GetCommState(handle_, &back));
        EXPECT_EQ(back.BaudRate, c.baudRate) << c.name;
        EXPECT_EQ(back.ByteSize, c.byteSize) << c.name;
        EXPECT_EQ(back.Parity, c.parity) << c.name;
        EXPECT_EQ(back.StopBits, c.stopBits) << c.name;
        EXPECT_EQ(back.fOutxCtsFlow, c.ctsFlow) << c.name;
        EXPECT_EQ(back.fRtsControl, dcb.fRtsControl) << c.name;
        EXPECT_EQ(back.fOutX, c.xonXoff) << c.name;
        EXPECT_EQ(back.fInX, c.xonXoff) << c.name;
        EXPECT_EQ(back.fBinary, 1u) << c.name;
    }
}

TEST_F(PosixSerialCalls, ASettingTheLineCannotHaveFails)
{
    // Each change spoils one field of settings that were just read, so a refusal can only come
    // from that field. The RTS handshake case relies on CTS flow being off on the newly opened
    // port.
    const std::pair<const char*, void (*)(DCB&)> cases[] = {
        {"rate of no standard", [](DCB& d) { d.BaudRate = 12345; }},
        {"nine data bits", [](DCB& d) { d.ByteSize = 9; }},
        {"four data bits", [](DCB& d) { d.ByteSize = 4; }},
        {"mark parity", [](DCB& d) { d.Parity = MARKPARITY; }},
        {"one and a half stop bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }},
        {"DSR flow control", [](DCB& d) { d.fOutxDsrFlow = 1; }},
        {"DTR handshake", [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; }},
        {"RTS toggle", [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; }},
        {"RTS handshake without CTS flow", [](DCB& d) { d.fRtsControl = RTS_CONTROL_HANDSHAKE; }},
        {"non-binary mode", [](DCB& d) { d.fBinary = 0; }},
        {"null stripping", [](DCB& d) { d.fNull = 1; }},
        // Settings the device does not keep: a pty stays at 8 bits, no parity.
        {"seven data bits on a pty", [](DCB& d) { d.ByteSize = 7; }},
        {"even parity on a pty", [](DCB& d) { d.Parity = EVENPARITY; }},
    };
    // Taken once, before the loop, so a change that slips through in one case also shows in those
    // after it.
    termios before = lineSettings();
    for (const auto& [name, change] : cases) {
        DCB dcb;
        ASSERT_TRUE(GetCommState(handle_, &dcb));
        change(dcb);
        // For the two pty cases the result of tcsetattr is not enough: it reports success if it
        // could make any of the requested changes.
        EXPECT_FALSE(SetCommState(handle_, &dcb)) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL)) << name;
        termios after = lineSettings();
        EXPECT_TRUE(sameSettings(before, after)) << name;
    }
}

// It has to be a real handler, since a signal set to SIG_IGN would not interrupt a waiting read.
void ignoreSignal(int) {}

// A signal while a read waits does not end it; the read returns once every
// byte asked for is there.
TEST_F(PosixSerialCalls, ReadFileWaitsForEveryByteThroughSignals)
{
    struct sigaction action {};
    action.sa_handler = ignoreSignal;  // no SA_RESTART: the read sees EINTR
    sigaction(SIGUSR1, &action, nullptr);
    // Taken here and not in the lambda, where it would name the sending thread.
    pthread_t reader = pthread_self();
    std::thread sender([&] {
        // The pauses give the read time to take the first byte and wait again, so the signal
        // arrives with one of three bytes received and the last two come about 50 ms after it.
        board_.send({0x01});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        board_.send({0x02, 0x03});
    });

    BYTE bytes[3] = {};
    DWORD count = 0;
    BOOL ok = ReadFile(handle_, bytes, 3, &count, nullptr);
    // The sender must be finished before the default action returns, because a SIGUSR1 arriving
    // after that would end the test program.
    sender.join();
    signal(SIGUSR1, SIG_DFL);

    EXPECT_TRUE(ok);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[2], 0x03);
}

TEST_F(PosixSerialCalls, ReadFileEndsAtAHangUpWithWhatItGot)
{
    std::thread boardEnd([&] {
        board_.send({0x7E});
        // Without this wait the hang-up could overtake the byte, and the count of 1 below would
        // not be certain.
        board_.waitUntilRead();
        board_.hangUp();
    });
    BYTE bytes[2] = {};
    // Starts at a value no read of two bytes can give, which shows that a failing ReadFile sets
    // the count too.
    DWORD count = 99;
    BOOL ok = ReadFile(handle_, bytes, 2, &count, nullptr);
    boardEnd.join();

    EXPECT_FALSE(ok);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(bytes[0], 0x7E);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EIO));
}

// One read takes as much as the queue holds of what has arrived, so the
// next few receives cost no system call.
TEST_F(PosixSerialCalls, TheInputQueueTakesWhatHasArrivedUpToItsSize)
{
    constexpr DWORD kQueueSize = 16;
    ASSERT_TRUE(SetupComm(handle_, kQueueSize, kQueueSize));
    std::vector<std::uint8_t> sent(100);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<std::uint8_t>(i);
    }
    ASSERT_TRUE(board_.send(sent));
    // All 100 bytes must have arrived first; otherwise the read could find fewer than 16 and leave
    // a different number behind.
    while (board_.bytesNotYetRead() < sent.size()) {
        std::this_thread::yield();
    }

    BYTE byte = 0;
    DWORD count = 0;
    // One byte is asked for but 16 are taken from the line: 84 stay there and 15 wait in the
    // queue.
    ASSERT_TRUE(ReadFile(handle_, &byte, 1, &count, nullptr));
    EXPECT_EQ(board_.bytesNotYetRead(), sent.size() - kQueueSize);

    std::vector<BYTE> rest(sent.size() - 1);
    // These 99 bytes are the 15 queued ones followed by the 84 on the line, so a loss or a swap
    // where the two meet would show.
    ASSERT_TRUE(ReadFile(handle_, rest.data(), static_cast<DWORD>(rest.size()), &count, nullptr));
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(rest.begin(), rest.end()),
              std::vector<std::uint8_t>(sent.begin() + 1, sent.end()));
}

TEST(WriteFile, OnAnInvalidHandleFails)
{
    DWORD count = 0;
    BYTE byte = 0;
    // A valid HANDLE is a pointer to a SerialHandle, so this value has to be refused before
    // anything is read through it.
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

}  // namespace
