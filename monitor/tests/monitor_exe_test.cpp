// The Windows program, monitor.exe, as a Windows user meets it, run under
// Wine: COM1 is a board on a pty, the program runs in a fresh working folder,
// and its console (CR LF line ends), its log and its exit status are compared
// byte for byte. One Wine prefix serves every case of a run (wine_run.h).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "board_sim/pty_board.h"
#include "relay_log.h"
#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"
#include "wine_run.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Generous guards against a hung program: a healthy case takes well under a second.
constexpr int kKillGuardMs = 60'000;
constexpr int kOutputWaitMs = 30'000;
constexpr int kGiveUpMs = 2'000;

const char kPortReady[] = "S-a initializat portul COM1 cu succes. \r\n\r\n";
const char kReceiveFailure[] = "Eroare la primirea datelor de la portul COM1 ! ";
const char kOpenFailure[] = "Eroare la initializarea portului COM1 ! ";
const char kLogOpenFailure[] = "Eroare la deschiderea fisierului destinatie pentru log !";
// The end of a run: the message, the empty line after it, and the line end
// that follows the whole buffer.
const char kMessageEnd[] = "\r\n\r\n\r\n";
const char kLogName[] = "log_fac.txt";

// Under Wine a hang-up ends a pending read only when part of it has arrived:
// every stream ends with this one byte, the start of a word that never
// completes, so that the read after the last record comes back short.
constexpr std::uint8_t kCutWordByte = 0x00;

const Bytes kWorkedExample = {0xEB, 0x40, 0x2A, 0x29, 0x89, 0x07, kCutWordByte};
const char kWorkedExampleLines[] = "23.50\r\n 42\r\n23.45\r\n  7\r\n";

std::string shortened(const std::string& text, std::size_t keep = 4000)
{
    if (text.size() <= keep) {
        return text;
    }
    return text.substr(0, keep) + "\n[... " + std::to_string(text.size() - keep) + " more bytes]";
}

class MonitorExe : public UnderWine {
protected:
    // A board on a new pty, with COM1 pointing at it.
    std::optional<PtyBoard> boardOnCom1()
    {
        std::optional<PtyBoard> board;
        try {
            board.emplace(PtyBoard::create());
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << "no pty for the board: " << error.what();
            return std::nullopt;
        }
        prefix().pointComAt(board->devicePath());
        return board;
    }

    std::unique_ptr<RunningProgram> startMonitor(const std::string& debug = "-all")
    {
        ProgramStart start;
        start.argv = {tools().wine, exe()};
        start.workDir = work_.path();
        start.environment = prefix().environment(debug);
        return std::make_unique<RunningProgram>(start);
    }

    // Wine takes bytes off the tty ahead of the program, so an empty tty does
    // not mean the program has shown what it was sent: the board waits until
    // the console shows `lastLines`, lets the tty drain (the cut word's byte
    // then sits in the program's pending read), and only then hangs up.
    static ProgramEnd hangUpAfter(const std::string& lastLines, PtyBoard& board, RunningProgram& monitor)
    {
        bool shown = monitor.waitForOutput(lastLines, kOutputWaitMs);
        EXPECT_TRUE(shown) << "the console never showed " << testing::PrintToString(lastLines) << "; it shows "
                           << testing::PrintToString(shortened(monitor.outputSoFar()));
        board.waitUntilRead();
        board.hangUp();
        // A program that did not get that far may be left in a read that the
        // hang-up does not end: no use waiting long for it.
        return monitor.finish(shown ? kKillGuardMs : kGiveUpMs);
    }

    static void expectFailedRun(const ProgramEnd& end)
    {
        EXPECT_FALSE(end.timedOut) << "killed by the time guard";
        EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
        EXPECT_EQ(end.exitStatus, 1) << "standard error:\n" << shortened(end.err);
    }

    std::string log() const { return readWholeFile(work_.file(kLogName)); }

    ScratchDir work_;
};

TEST_F(MonitorExe, ShowsAndLogsTheWorkedExampleWithWindowsLineEnds)
{
    std::optional<PtyBoard> board = boardOnCom1();
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->send(kWorkedExample));
    std::unique_ptr<RunningProgram> monitor = startMonitor();

    ProgramEnd end = hangUpAfter("  7\r\n", *board, *monitor);

    EXPECT_EQ(end.out, kPortReady + std::string(kWorkedExampleLines) + kReceiveFailure + kMessageEnd);
    EXPECT_EQ(log(), kWorkedExampleLines);
    expectFailedRun(end);
}

// The log emptied from outside while the run goes on, as a second monitor
// started in the same folder does: the next readings start the log again,
// with no hole of NUL bytes where the earlier lines were. (Under Wine a second
// monitor.exe would not find COM1 busy, so the test empties the log itself.)
TEST_F(MonitorExe, ALogEmptiedFromOutsideStartsAgainWithTheNextReading)
{
    const Bytes earlier = {0x29, 0x89, 0x07, 0x29, 0x89, 0x07};
    const std::string earlierLines = "23.45\r\n  7\r\n23.45\r\n  7\r\n";
    std::optional<PtyBoard> board = boardOnCom1();
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->send(earlier));
    std::unique_ptr<RunningProgram> monitor = startMonitor();
    ASSERT_TRUE(monitor->waitForOutput(earlierLines, kOutputWaitMs)) << shortened(monitor->outputSoFar());
    // The console gets each line just before the log does.
    for (int look = 0; look < kOutputWaitMs && log() != earlierLines; ++look) {
        usleep(1000);
    }
    ASSERT_EQ(log(), earlierLines);

    std::filesystem::resize_file(work_.file(kLogName), 0);
    ASSERT_TRUE(board->send(kWorkedExample));
    ProgramEnd end = hangUpAfter("  7\r\n23.50\r\n 42\r\n23.45\r\n  7\r\n", *board, *monitor);

    EXPECT_EQ(log(), kWorkedExampleLines);
    expectFailedRun(end);
}

// --- A stream carrying every byte value ------------------------------------

struct Record {
    std::uint8_t low;
    std::uint8_t high;
    std::uint8_t value;
};

// Every byte value once as a word's low byte, as its high byte (so all four
// decimal-place codes) and as the 8-bit value; before them three words worth
// a look (the largest, a half-hundredth that single precision rounds down, an
// exact half-hundredth), and last a record the board waits to see shown.
std::vector<Record> everyByteValue()
{
    std::vector<Record> records = {{0xFF, 0xFF, 0xFF}, {0xED, 0xC3, 0x00}, {0x7D, 0xC0, 0x01}};
    constexpr int kByteValues = 256;
    constexpr int kValueOffset = 85;
    for (int i = 0; i < kByteValues; ++i) {
        records.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(kByteValues - 1 - i),
                           static_cast<std::uint8_t>(i + kValueOffset)});
    }
    records.push_back({0xEB, 0x40, 0x2A});  // "23.50", " 42": no other record shows these two lines
    return records;
}
const char kLastRecordLines[] = "23.50\r\n 42\r\n";

std::string hundredthsText(long long hundredths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return text;
}

// What a temperature word may be shown as. The word stands for magnitude /
// 10^places, divided in double precision and rounded once to single
// precision; that value is shown with two decimals, rounded to the nearest
// hundredth. A value exactly halfway between two hundredths (0.125) may go
// either way: the platform's own conversion decides.
std::vector<std::string> temperatureTexts(std::uint16_t word)
{
    constexpr unsigned kMagnitudeMask = 0x3FFF;
    constexpr unsigned kPlacesShift = 14;
    constexpr double kDivisors[] = {1.0, 10.0, 100.0, 1000.0};
    unsigned magnitude = word & kMagnitudeMask;
    unsigned places = static_cast<unsigned>(word) >> kPlacesShift;
    float value = static_cast<float>(magnitude / kDivisors[places]);
    // Exact: a 24-bit significand times 100 fits in a double's 53 bits.
    double hundredths = static_cast<double>(value) * 100.0;
    double below = std::floor(hundredths);
    auto lower = static_cast<long long>(below);
    double rest = hundredths - below;
    if (rest == 0.5) {
        return {hundredthsText(lower), hundredthsText(lower + 1)};
    }
    return {hundredthsText(rest < 0.5 ? lower : lower + 1)};
}

std::string valueText(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%3u", static_cast<unsigned>(value));
    return text;
}

// The log the records should give, taking for each temperature the text the
// log shows when that is one of the accepted ones.
std::string expectedLog(const std::vector<Record>& records, const std::string& actualLog)
{
    std::string expected;
    std::size_t at = 0;
    for (const Record& record : records) {
        auto word = static_cast<std::uint16_t>(record.low | (record.high << 8));
        std::vector<std::string> accepted = temperatureTexts(word);
        std::string chosen = accepted.front();
        for (const std::string& text : accepted) {
            if (at <= actualLog.size() && actualLog.compare(at, text.size() + 2, text + "\r\n") == 0) {
                chosen = text;
            }
        }
        expected += chosen + "\r\n";
        at += chosen.size() + 2;
        std::string value = valueText(record.value) + "\r\n";
        expected += value;
        at += value.size();
    }
    return expected;
}

TEST_F(MonitorExe, ShowsAndLogsEveryReadingOfAStreamWithEveryByteValue)
{
    std::vector<Record> records = everyByteValue();
    Bytes bytes;
    for (const Record& record : records) {
        bytes.insert(bytes.end(), {record.low, record.high, record.value});
    }
    bytes.push_back(kCutWordByte);
    std::optional<PtyBoard> board = boardOnCom1();
    ASSERT_TRUE(board);
    std::unique_ptr<RunningProgram> monitor = startMonitor();
    ASSERT_TRUE(board->send(bytes));

    ProgramEnd end = hangUpAfter(kLastRecordLines, *board, *monitor);

    std::string logged = log();
    std::string lines = expectedLog(records, logged);
    EXPECT_EQ(logged, lines);
    EXPECT_EQ(end.out, kPortReady + lines + kReceiveFailure + kMessageEnd);
    expectFailedRun(end);
}

// --- The line ------------------------------------------------------------------

termios lineSettings(const PtyBoard& board)
{
    termios settings{};
    tcgetattr(board.deviceFd(), &settings);
    return settings;
}

// What the program sets, and what it leaves, as the tty shows it. A pty keeps
// 8 data bits and no parity whatever it is asked, and has no DTR or RTS, so
// those are not seen here; speed, stop bits and flow control are.
TEST_F(MonitorExe, Sets115200OneStopBitAndLeavesTheFlowControlItFound)
{
    std::optional<PtyBoard> board = boardOnCom1();
    ASSERT_TRUE(board);
    termios before = lineSettings(*board);
    cfsetispeed(&before, B9600);
    cfsetospeed(&before, B9600);
    before.c_cflag |= CSTOPB | CRTSCTS;  // seen by the program as fOutxCtsFlow
    before.c_iflag |= IXON | IXOFF;      // as fOutX and fInX
    ASSERT_EQ(tcsetattr(board->deviceFd(), TCSANOW, &before), 0);
    std::unique_ptr<RunningProgram> monitor = startMonitor();
    ASSERT_TRUE(monitor->waitForOutput(kPortReady, kOutputWaitMs)) << shortened(monitor->outputSoFar());

    termios after = lineSettings(*board);
    EXPECT_EQ(cfgetispeed(&after), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B115200));
    EXPECT_EQ(after.c_cflag & CSTOPB, 0U) << "two stop bits left on";
    EXPECT_NE(after.c_cflag & CRTSCTS, 0U) << "CTS flow control the port had was cleared";
    EXPECT_NE(after.c_iflag & IXON, 0U) << "XON/XOFF on output the port had was cleared";
    EXPECT_NE(after.c_iflag & IXOFF, 0U) << "XON/XOFF on input the port had was cleared";

    ASSERT_TRUE(board->send({kCutWordByte}));
    ProgramEnd end = hangUpAfter(kPortReady, *board, *monitor);
    EXPECT_EQ(end.out, kPortReady + std::string(kReceiveFailure) + kMessageEnd);
    EXPECT_EQ(log(), "");
    expectFailedRun(end);
}

// Everything done with `handle` after the call at `openedAt` up to its close,
// one line per call: the name, and for the calls that move bytes or size the
// queues, the sizes asked for.
std::vector<std::string> callsOnHandle(const std::vector<RelayCall>& calls, std::size_t openedAt, std::uint64_t handle)
{
    std::vector<std::string> done;
    for (std::size_t i = openedAt + 1; i < calls.size(); ++i) {
        const RelayCall& call = calls[i];
        if (call.args.empty() || argumentValue(call.args[0], false) != handle) {
            continue;
        }
        std::string seen = call.name;
        if (call.name == "SetupComm" && call.args.size() == 3) {
            seen +=
                " " + std::to_string(argumentValue(call.args[1])) + " " + std::to_string(argumentValue(call.args[2]));
        } else if ((call.name == "ReadFile" || call.name == "WriteFile") && call.args.size() == 5) {
            seen += " " + std::to_string(argumentValue(call.args[2]));
            if (argumentValue(call.args[4], false) != 0) {
                seen += " overlapped";
            }
        }
        done.push_back(seen);
        if (call.name == "CloseHandle") {
            break;
        }
    }
    return done;
}

// What the program asks of Windows for its port, as Wine's relay trace shows
// every call into KERNEL32: the open, the set-up, one read per field, the
// close, and nothing else done with the port's handle (nothing written).
TEST_F(MonitorExe, OpensSetsUpReadsAndClosesCom1ThroughTheWindowsCalls)
{
    std::optional<PtyBoard> board = boardOnCom1();
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->send(kWorkedExample));
    std::unique_ptr<RunningProgram> monitor = startMonitor("+relay");

    ProgramEnd end = hangUpAfter("  7\r\n", *board, *monitor);
    EXPECT_EQ(end.out, kPortReady + std::string(kWorkedExampleLines) + kReceiveFailure + kMessageEnd);

    std::vector<RelayCall> calls = kernel32Calls(end.err);
    std::vector<const RelayCall*> opens;
    for (const RelayCall& call : calls) {
        if (call.name == "CreateFileW" && !call.args.empty() && call.args[0].find("L\"COM1:\"") != std::string::npos) {
            opens.push_back(&call);
        }
    }
    ASSERT_EQ(opens.size(), 1U) << "opens of COM1 in the trace:\n" << shortened(end.err);
    const RelayCall& open = *opens.front();
    ASSERT_EQ(open.args.size(), 7U);
    EXPECT_EQ(argumentValue(open.args[1]), static_cast<std::uint64_t>(0xC0000000)) << "GENERIC_READ | GENERIC_WRITE";
    EXPECT_EQ(argumentValue(open.args[2]), 0U) << "share mode";
    EXPECT_EQ(argumentValue(open.args[3], false), 0U) << "security attributes";
    EXPECT_EQ(argumentValue(open.args[4]), 3U) << "OPEN_EXISTING";
    EXPECT_EQ(argumentValue(open.args[5]), 0x80U) << "FILE_ATTRIBUTE_NORMAL";
    EXPECT_EQ(argumentValue(open.args[6], false), 0U) << "template";
    ASSERT_TRUE(open.result.has_value());

    std::size_t openedAt = static_cast<std::size_t>(&open - calls.data());
    // Nothing is written: the program sends nothing to the board.
    std::vector<std::string> expected = {"SetupComm 4096 4096", "GetCommState", "SetCommState",
                                         "ReadFile 2",          "ReadFile 1",   "ReadFile 2",
                                         "ReadFile 1",          "ReadFile 2",   "CloseHandle"};
    EXPECT_EQ(callsOnHandle(calls, openedAt, *open.result), expected);
    expectFailedRun(end);
}

// --- Runs that end before the first reading --------------------------------

enum class Com1 {
    NoDevice,
    FreeBoard,
    BoardHeldByAnotherProgram
};

struct StartFailure {
    const char* name;
    Com1 com1;
    bool logIsAFolder;  // else an old log lies in the working folder
    const char* message;
};

void PrintTo(const StartFailure& c, std::ostream* out)
{
    *out << c.name;
}

class MonitorExeStartFailure : public MonitorExe, public testing::WithParamInterface<StartFailure> {};

TEST_P(MonitorExeStartFailure, ShowsItsMessageAndLeavesTheLineAlone)
{
    const StartFailure& c = GetParam();
    bool noDevice = c.com1 == Com1::NoDevice;
    std::optional<PtyBoard> board = noDevice ? std::nullopt : boardOnCom1();
    if (noDevice) {
        prefix().pointComAt(prefix().nowhere());
    } else {
        ASSERT_TRUE(board);
    }
    if (c.com1 == Com1::BoardHeldByAnotherProgram) {
        // Wine checks share modes only for files, not devices: two Wine programs
        // can both open COM1. What keeps a Wine program out is a Linux program
        // holding the tty exclusively, as serial programs do.
        ASSERT_TRUE(prefix().opensDevicesUnprivileged())
            << "this wineserver keeps CAP_SYS_ADMIN, which opens a tty held exclusively all the same; run the "
               "tests as a user, or as root with CAP_SETPCAP so that Wine's server can be started without it";
        ASSERT_EQ(ioctl(board->deviceFd(), TIOCEXCL), 0);
    }
    if (c.logIsAFolder) {
        std::filesystem::create_directory(work_.file(kLogName));
    } else {
        writeWholeFile(work_.file(kLogName), "99.99\r\n 99\r\n");
    }
    termios before{};
    if (board) {
        before = lineSettings(*board);
    }

    ProgramEnd end = startMonitor()->finish(kKillGuardMs);

    EXPECT_EQ(end.out, c.message + std::string(kMessageEnd));
    expectFailedRun(end);
    if (c.logIsAFolder) {
        EXPECT_TRUE(std::filesystem::is_directory(work_.file(kLogName)));
    } else {
        EXPECT_TRUE(std::filesystem::is_regular_file(work_.file(kLogName)));
        EXPECT_EQ(log(), "");
    }
    if (board) {
        termios after = lineSettings(*board);
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before)) << "the program set up the line";
        EXPECT_TRUE(board->receive(1, 0).empty()) << "the program sent something to the board";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, MonitorExeStartFailure,
                         testing::Values(StartFailure{"NoDeviceBehindCom1", Com1::NoDevice, false, kOpenFailure},
                                         StartFailure{"Com1HeldByAnotherProgram", Com1::BoardHeldByAnotherProgram,
                                                      false, kOpenFailure},
                                         StartFailure{"LogNotCreatable", Com1::FreeBoard, true, kLogOpenFailure}),
                         [](const testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv)
{
    return runUnderWine(argc, argv, "monitor.exe");
}
