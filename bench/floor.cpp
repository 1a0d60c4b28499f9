// bench-floor: the least a monitor can do per reading, as the benchmark's
// yardstick. It takes the line the way the monitor does (the device named by
// COM1_DEVICE, one read of whatever has arrived into a 4096-byte queue) and
// makes, per reading, the four flushed line writes every monitor owes: the
// temperature line and the value line to the console, each followed by the
// same line to log_fac.txt. Each line is one write(2), formatted with
// std::to_chars, so nothing is left to take away but the lines themselves.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "link/reading_record.h"
#include "reading_format/log_lines.h"
#include "reading_format/wire_record.h"
#include "standard_descriptors/standard_descriptors.h"

namespace {

constexpr char kDeviceVariable[] = "COM1_DEVICE";
constexpr char kDefaultDevice[] = "/dev/ttyS0";
constexpr char kLogFileName[] = "log_fac.txt";
constexpr mode_t kLogFileMode = 0644;
constexpr std::size_t kInputQueueBytes = 4096;
constexpr std::size_t kReadingBytes = reading_format::kRecordBytes;
constexpr int kTemperatureDecimals = reading_format::kTemperatureDecimals;
constexpr std::size_t kValueWidth = reading_format::kValueFieldWidth;
constexpr int kExitSetupFailed = 2;
// As the monitor: the run ends when the line does.
constexpr int kExitLineEnded = 1;

using Line = std::array<char, 32>;

// One whole line in one write; a console or log write that fails is ignored,
// as the monitor's console writes are.
void writeLine(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        ssize_t count = write(fd, text, length);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        text += count;
        length -= static_cast<std::size_t>(count);
    }
}

std::size_t temperatureLine(float temp, Line& line)
{
    auto result = std::to_chars(line.data(), line.data() + line.size() - 1, static_cast<double>(temp),
                                std::chars_format::fixed, kTemperatureDecimals);
    *result.ptr = '\n';
    return static_cast<std::size_t>(result.ptr + 1 - line.data());
}

// Right-aligned in three columns, as "%3u".
std::size_t valueLine(std::uint8_t value, Line& line)
{
    char* end = line.data() + kValueWidth;
    char* digit = end;
    unsigned rest = value;
    do {
        *--digit = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    std::memset(line.data(), ' ', static_cast<std::size_t>(digit - line.data()));
    *end = '\n';
    return kValueWidth + 1;
}

void showReading(const unsigned char* bytes, int logFd)
{
    Line line{};
    std::uint16_t word = reading_format::wordFromBytes(bytes[0], bytes[1]);
    std::size_t length = temperatureLine(decodeTemperature(word), line);
    writeLine(STDOUT_FILENO, line.data(), length);
    writeLine(logFd, line.data(), length);
    length = valueLine(bytes[2], line);
    writeLine(STDOUT_FILENO, line.data(), length);
    writeLine(logFd, line.data(), length);
}

int openLine()
{
    const char* chosen = std::getenv(kDeviceVariable);
    const char* path = chosen != nullptr && *chosen != '\0' ? chosen : kDefaultDevice;
    int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (fd == -1 || tcgetattr(fd, &settings) != 0) {
        return -1;
    }
    cfmakeraw(&settings);
    return tcsetattr(fd, TCSANOW, &settings) == 0 ? fd : -1;
}

// Shows every whole reading that arrives until the line hangs up. A reading
// split across two reads is finished by the next one.
void showReadings(int lineFd, int logFd)
{
    unsigned char queue[kInputQueueBytes + kReadingBytes];
    std::size_t pending = 0;
    for (;;) {
        ssize_t count = read(lineFd, queue + pending, kInputQueueBytes);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        std::size_t queued = pending + static_cast<std::size_t>(count);
        std::size_t used = 0;
        for (; queued - used >= kReadingBytes; used += kReadingBytes) {
            showReading(queue + used, logFd);
        }
        pending = queued - used;
        std::memmove(queue, queue + used, pending);
    }
}

}  // namespace

int main()
{
    // As the monitor does, so that its log and line never take the console's number.
    if (!openMissingStandardDescriptors()) {
        return kExitSetupFailed;
    }
    int logFd = open(kLogFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kLogFileMode);
    int lineFd = logFd == -1 ? -1 : openLine();
    if (lineFd == -1) {
        return kExitSetupFailed;
    }
    showReadings(lineFd, logFd);
    close(lineFd);
    close(logFd);
    return kExitLineEnded;
}
