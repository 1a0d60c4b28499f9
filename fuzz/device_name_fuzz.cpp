// The names the serial calls take for a port, as the POSIX stand-in maps
// them to a device: "COMn", "COMn:" and "\\.\COMn" (any case, n from 1 to
// 255) are COMn_DEVICE when that is set, else /dev/ttyS<n-1>; every other
// name, whatever its characters, is no port at all.
//
// Input: the name's characters: a byte below 0x80 is itself; 0xFF and the
// next four bytes are one character of any value (negative ones too); any
// other byte and the next are one character beyond ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include "device_name.h"
#include "fuzz_support.h"

namespace {

constexpr std::uint8_t kAscii = 0x80;
constexpr std::uint8_t kAnyCharacter = 0xFF;
constexpr int kBitsPerByte = 8;
constexpr int kHighestPort = 255;
constexpr char kChosenDevice[] = "/dev/fuzz-chosen";

std::wstring nameOf(const std::uint8_t* data, std::size_t size)
{
    std::wstring name;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] < kAscii) {
            name += static_cast<wchar_t>(data[i]);
        } else if (data[i] == kAnyCharacter && i + sizeof(std::int32_t) < size) {
            std::int32_t character = 0;
            std::memcpy(&character, data + i + 1, sizeof character);
            name += static_cast<wchar_t>(character);
            i += sizeof character;
        } else if (i + 1 < size) {
            name += static_cast<wchar_t>(data[i] << kBitsPerByte | data[i + 1]);
            ++i;
        }
    }
    return name;
}

// The port number the name stands for, read by a pattern of the rule.
std::optional<int> portNumber(const std::wstring& name)
{
    static const std::wregex kPortName(
        LR"((?:\\\\\.\\[Cc][Oo][Mm]([1-9][0-9]{0,2}))|(?:[Cc][Oo][Mm]([1-9][0-9]{0,2}):?))");
    std::wsmatch match;
    if (!std::regex_match(name, match, kPortName)) {
        return std::nullopt;
    }
    const int number = std::stoi(match[1].matched ? match[1].str() : match[2].str());
    return number <= kHighestPort ? std::optional<int>(number) : std::nullopt;
}

std::string expectedDevice(int port)
{
    const char* chosen = std::getenv(("COM" + std::to_string(port) + "_DEVICE").c_str());
    return chosen != nullptr && *chosen != '\0' ? chosen : "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // One port chosen, one chosen as empty (which counts as not chosen).
    setenv("COM7_DEVICE", kChosenDevice, 1);
    setenv("COM12_DEVICE", "", 1);
    return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring name = nameOf(data, size);
    name = name.substr(0, name.find(L'\0'));  // as the calls see it: up to its end
    const std::optional<std::string> device = serialDevicePath(name.c_str());
    const std::optional<int> port = portNumber(name);
    fuzz::require(device.has_value() == port.has_value(),
                  device ? "a device for a name that is no port: " + *device : std::string("no device for a port"));
    if (port) {
        fuzz::require(*device == expectedDevice(*port), "COM" + std::to_string(*port) + " is not " + *device);
    }
    return 0;
}
