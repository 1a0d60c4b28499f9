/*
 * Maps a Windows port name to a device path: the wide name is narrowed to ASCII, the port number
 * is parsed from it, and the number selects an environment override or a computed default path. A
 * name that fails either of the first two steps gives nullopt. Whether the device exists is not
 * checked here.
 */
#include "device_name.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr int kLowestPortNumber = 1;
constexpr int kHighestPortNumber = 255;
constexpr char kDevicePrefix[] = R"(\\.\)";
constexpr char kPortPrefix[] = "COM";
constexpr char kFirstSerialDevice[] = "/dev/ttyS";

std::optional<std::string> asciiOf(const wchar_t* wide)
{
    std::string narrow;
    for (; *wide != L'\0'; ++wide) {
        // wchar_t is signed on some platforms, so negative values need their own test.
        if (*wide < 0 || *wide > 0x7F) {
            return std::nullopt;
        }
        narrow += static_cast<char>(*wide);
    }
    return narrow;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only `text` is upper-cased, so `prefix` must be in capitals already.
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The n of "COMn", "COMn:" or "\\.\COMn".
std::optional<int> portNumberOf(std::string name)
{
    // The colon is dropped only when the device prefix is absent: "\\.\COM3:" keeps it and fails
    // the digit check below.
    if (name.compare(0, sizeof kDevicePrefix - 1, kDevicePrefix) == 0) {
        name.erase(0, sizeof kDevicePrefix - 1);
    } else if (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    if (!startsWithIgnoringCase(name, kPortPrefix)) {
        return std::nullopt;
    }
    std::string digits = name.substr(sizeof kPortPrefix - 1);
    // Three digits at most keep std::stoi within range, and refusing a leading zero rejects "COM0"
    // and "COM01".
    if (digits.empty() || digits.size() > 3 || digits[0] == '0') {
        return std::nullopt;
    }
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    int number = std::stoi(digits);
    if (number < kLowestPortNumber || number > kHighestPortNumber) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<std::string> serialDevicePath(const wchar_t* portName)
{
    if (portName == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> name = asciiOf(portName);
    if (!name) {
        return std::nullopt;
    }
    std::optional<int> number = portNumberOf(*name);
    if (!number) {
        return std::nullopt;
    }
    // Built from the parsed number, so "com3:" and "\\.\COM3" both look up COM3_DEVICE.
    std::string variable = std::string(kPortPrefix) + std::to_string(*number) + "_DEVICE";
    const char* chosen = std::getenv(variable.c_str());
    if (chosen != nullptr && *chosen != '\0') {
        return std::string(chosen);
    }
    return kFirstSerialDevice + std::to_string(*number - kLowestPortNumber);
}
