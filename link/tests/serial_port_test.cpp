// The serial port operations against a board on a pty.
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>

#include "link/error_buffer.h"
#include "link/serial_port.h"
#include "test_support/test_board.h"

namespace {

const std::string kOpenFailure = "Eroare la initializarea portului COM1 ! \n\n";
const std::string kReceiveFailure = "Eroare la primirea datelor de la portul COM1 ! \n\n";

// A board on COM1, with the buffer empty before and the port closed after.
class SerialPort : public testing::Test {
protected:
    // The board comes first because its device path is what COM1_DEVICE must name before a test
    // opens the port. The buffer is process-wide, so text left by an earlier test would otherwise
    // break the exact comparisons.
    SerialPort() : board_(newTestBoard())
    {
        setenv("COM1_DEVICE", board_.devicePath().c_str(), 1);
        errorBuffer.str("");
    }
    // Runs before board_ is destroyed, so the port is closed while the board still exists. Tests
    // whose open found no device are covered too, since closing without a handle does nothing.
    ~SerialPort() override { closeComPort(); }

    // Hangs up once the port has taken every byte sent so far.
    std::thread hangUpWhenRead()
    {
        // The thread uses the fixture through `this`, so a test must join it before it ends;
        // destroying a joinable std::thread would also terminate the program.
        return std::thread([this] {
            board_.waitUntilRead();
            board_.hangUp();
        });
    }

    PtyBoard board_;
};

// A line as a fresh tty has it: cooked, and at another speed and format.
void cookLine(int fd)
{
    termios settings{};
    // A failed ASSERT returns only from this helper, not from the test that called it.
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    // Settings that would corrupt binary data if they survived the open: ICRNL turns 0x0D into
    // 0x0A, and IXON takes 0x11 and 0x13 out of the input as flow control.
    settings.c_iflag = ICRNL | IXON | IXOFF | BRKINT;
    settings.c_oflag = OPOST | ONLCR;
    // ICANON would hold bytes back until a line ends, and ISIG would turn some control bytes into
    // signals.
    settings.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    settings.c_cflag = CS7 | PARENB | CSTOPB | CREAD;
    cfsetspeed(&settings, B9600);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &settings), 0);
}

TEST_F(SerialPort, OpensTheLineAt115200EightNoneOneAndRaw)
{
    cookLine(board_.deviceFd());
    ASSERT_TRUE(openComPort());

    termios s{};
    // Terminal settings belong to the device, not to a descriptor, so the board's own descriptor
    // shows what openComPort set.
    ASSERT_EQ(tcgetattr(board_.deviceFd(), &s), 0);
    EXPECT_EQ(cfgetispeed(&s), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetospeed(&s), static_cast<speed_t>(B115200));
    EXPECT_EQ(s.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(s.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(s.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(s.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(s.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT), 0u);
    EXPECT_EQ(s.c_oflag & OPOST, 0u);
    // A read waits for at least one byte, with no timer running.
    EXPECT_EQ(s.c_cc[VMIN], 1);
    EXPECT_EQ(s.c_cc[VTIME], 0);
    EXPECT_EQ(errorBuffer.str(), "");
}

TEST_F(SerialPort, EveryByteValueCrossesUnchanged)
{
    cookLine(board_.deviceFd());
    ASSERT_TRUE(openComPort());
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<std::uint8_t>(i);
    }
    // Sent twice: the first 256 bytes are read back one at a time, the second 256 as 128 words.
    ASSERT_TRUE(board_.send(all));
    ASSERT_TRUE(board_.send(all));

    for (int i = 0; i < 256; ++i) {
        std::uint8_t byte = 0;
        ASSERT_TRUE(receiveByte(byte));
        EXPECT_EQ(byte, i);
    }
    for (int i = 0; i < 256; i += 2) {
        std::uint16_t word = 0;
        ASSERT_TRUE(receiveWord(word));
        EXPECT_EQ(word, i | ((i + 1) << 8));  // least-significant byte first
    }
    EXPECT_EQ(errorBuffer.str(), "");
}

TEST_F(SerialPort, AShortReceiveFailsOnceAndLeavesItsArgument)
{
    ASSERT_TRUE(openComPort());
    std::thread boardEnd = hangUpWhenRead();
    // One byte of the two a word needs, so the read ends short when the board hangs up.
    ASSERT_TRUE(board_.send({0xAB}));

    // Neither byte is 0xAB, so storing the one byte that arrived would show.
    std::uint16_t word = 0x1234;
    EXPECT_FALSE(receiveWord(word));
    boardEnd.join();

    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(errorBuffer.str(), kReceiveFailure);
}

TEST_F(SerialPort, EachFailedReceiveAddsItsMessage)
{
    ASSERT_TRUE(openComPort());
    board_.hangUp();

    std::uint8_t byte = 0x5A;
    std::uint16_t word = 0xBEEF;
    EXPECT_FALSE(receiveByte(byte));
    EXPECT_FALSE(receiveWord(word));

    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(word, 0xBEEF);
    // Two failures leave two messages, so the second neither replaces the first nor is dropped.
    EXPECT_EQ(errorBuffer.str(), kReceiveFailure + kReceiveFailure);
}

TEST_F(SerialPort, SendIntPutsFourBytesLeastSignificantFirst)
{
    ASSERT_TRUE(openComPort());
    // Unequal bytes in 1000 expose a wrong order, -1 covers the sign, and the last value contains
    // carriage return and line feed, which terminal output processing could alter.
    const std::pair<std::int32_t, std::vector<std::uint8_t>> cases[] = {
        {1000, {0xE8, 0x03, 0x00, 0x00}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x0A0D1113, {0x13, 0x11, 0x0D, 0x0A}},  // no output processing either
    };
    for (const auto& [value, bytes] : cases) {
        ASSERT_TRUE(sendInt(value));
        EXPECT_EQ(board_.receive(4, 2000), bytes) << value;
    }
    EXPECT_EQ(errorBuffer.str(), "");
}

TEST_F(SerialPort, APortHeldByAnotherProgramDoesNotOpen)
{
    int holder = open(board_.devicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_NE(holder, -1);
    // A flock lock belongs to the open file description, so this separate open conflicts with the
    // port's even within one process, as another program's would.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

    EXPECT_FALSE(openComPort());
    EXPECT_EQ(errorBuffer.str(), kOpenFailure);
    close(holder);
}

TEST_F(SerialPort, AnOpenPortKeepsOthersOut)
{
    ASSERT_TRUE(openComPort());
    int other = open(board_.devicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_NE(other, -1);
    // LOCK_NB makes the conflict an immediate error instead of a wait.
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

TEST_F(SerialPort, AMissingDeviceDoesNotOpen)
{
    // Replaces the path set by the fixture's constructor, which sets it afresh for the next test.
    setenv("COM1_DEVICE", "/dev/no-such-serial-device", 1);
    EXPECT_FALSE(openComPort());
    EXPECT_EQ(errorBuffer.str(), kOpenFailure);
}

}  // namespace
