#include "baud_rates.h"

namespace {

struct BaudRate {
    unsigned long bitsPerSecond;
    speed_t code;
};

// The standard rates of Windows (CBR_*) that termios has codes for, and the
// common faster ones.
constexpr BaudRate kBaudRates[] = {
    {110, B110},   {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},     {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

}  // namespace

std::optional<speed_t> speedCodeFor(unsigned long bitsPerSecond)
{
    for (const BaudRate& rate : kBaudRates) {
        if (rate.bitsPerSecond == bitsPerSecond) {
            return rate.code;
        }
    }
    return std::nullopt;
}

unsigned long bitsPerSecondOf(speed_t speedCode)
{
    for (const BaudRate& rate : kBaudRates) {
        if (rate.code == speedCode) {
            return rate.bitsPerSecond;
        }
    }
    return 0;
}
