#include <windows.h>
// After <windows.h>, which it needs.
#include <aclapi.h>
#include <bcrypt.h>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sddl.h>
#include <stdexcept>
#include <system_error>

#include "login_platform.h"

namespace log_view {

void systemRandomBytes(unsigned char* bytes, std::size_t size)
{
    const NTSTATUS status = BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
        throw std::runtime_error("no random numbers from the system: BCryptGenRandom failed");
    }
}

namespace {

// What lets an account read the token or change who may: reading or writing
// its bytes, or rewriting its access list or owner, which grants the rest.
constexpr ACCESS_MASK kReadOrChange = GENERIC_ALL | GENERIC_READ | GENERIC_WRITE | FILE_READ_DATA | FILE_WRITE_DATA |
                                      FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER;

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

// An account as Windows names it ("BUILTIN\Users"), or its SID's text when
// it has no name here.
std::string accountName(PSID sid)
{
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = std::size(name);
    DWORD domainSize = std::size(domain);
    SID_NAME_USE use{};
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
        const std::wstring whole = domainSize > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name);
        return std::filesystem::path(whole).u8string();
    }
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(sid, &text)) {
        const std::unique_ptr<wchar_t, LocalFreer> held(text);
        return std::filesystem::path(text).u8string();
    }
    return "an unknown account";
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(sid, type) != FALSE;
}

}  // namespace

// Windows grants access by the file's list of who may do what (its DACL),
// which its permission bits do not show: the token is refused when the list
// lets any account but its owner, SYSTEM and the Administrators read it or
// change it, as the permissions' group and other bits are on Linux.
void checkOwnerOnly(const std::string& path)
{
    const auto file = std::filesystem::u8path(path);
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error) {
        throw std::runtime_error(path + ": " + error.message());
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw std::runtime_error(path + ": not a file");
    }
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetNamedSecurityInfoW(file.wstring().c_str(), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                             &list, nullptr, &descriptor);
    if (read != ERROR_SUCCESS) {
        throw std::runtime_error(
            path + ": who may read it cannot be told: " + std::system_category().message(static_cast<int>(read)));
    }
    const std::unique_ptr<void, LocalFreer> held(descriptor);
    const std::string fix = "; icacls \"" + path + "\" /inheritance:r /grant:r %USERNAME%:F";
    if (list == nullptr) {
        throw std::runtime_error(path + ": others may read it (it has no access list: everyone may)" + fix);
    }
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // An entry only for what is made inside a folder grants nothing on a file.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) {
            continue;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & kReadOrChange) == 0 || (owner != nullptr && EqualSid(sid, owner)) ||
            isWellKnown(sid, WinLocalSystemSid) || isWellKnown(sid, WinBuiltinAdministratorsSid) ||
            isWellKnown(sid, WinCreatorOwnerRightsSid)) {
            continue;
        }
        throw std::runtime_error(path + ": others may read it (" + accountName(sid) + " may)" + fix);
    }
}

}  // namespace log_view
