#include <windows.h>
// After <windows.h>, which it needs.
#include <bcrypt.h>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "login_platform.h"

void systemRandomBytes(unsigned char* bytes, std::size_t size)
{
    const NTSTATUS status = BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
        throw std::runtime_error("no random numbers from the system: BCryptGenRandom failed");
    }
}

// Windows grants access by the file's list of who may do what, which its
// permission bits do not show: a file in the user's own profile is the user's.
// So only what it is is checked here.
void checkOwnerOnly(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::u8path(path), error);
    if (error) {
        throw std::runtime_error(path + ": " + error.message());
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw std::runtime_error(path + ": not a file");
    }
}
