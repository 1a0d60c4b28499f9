#include "log_view/login.h"

#include <algorithm>
#include <array>
#include <boost/beast/http/field.hpp>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "login_platform.h"

namespace log_view {

namespace http = boost::beast::http;

namespace {

// 192 bits: beyond any guessing over a network, and a whole number of hex digits.
constexpr std::size_t kTokenBytes = 24;
constexpr std::size_t kShortestToken = 16;
constexpr std::size_t kLongestToken = 256;
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr unsigned kNibbleBits = 4;
constexpr unsigned kNibbleMask = 0xf;

std::string_view standardView(boost::beast::string_view text)
{
    return {text.data(), text.size()};
}

std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool fitCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

// The value of `name` in `pairs` ("a=1&b=2" with `separator` '&', "a=1; b=2"
// with ';'), the last if it is named more than once; none if not named.
std::optional<std::string_view> valueNamed(std::string_view pairs, std::string_view name, char separator)
{
    std::optional<std::string_view> found;
    while (!pairs.empty()) {
        const std::size_t end = pairs.find(separator);
        const std::string_view pair = trimmed(pairs.substr(0, end));
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            found = pair.substr(equals + 1);
        }
        pairs = end == std::string_view::npos ? std::string_view{} : pairs.substr(end + 1);
    }
    return found;
}

// The token of "Bearer TOKEN" (the scheme in any case, as HTTP's are).
std::optional<std::string_view> bearerToken(std::string_view authorization)
{
    constexpr std::string_view kScheme = "bearer ";
    if (authorization.size() < kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), authorization.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        return std::nullopt;
    }
    return trimmed(authorization.substr(kScheme.size()));
}

}  // namespace

bool sameToken(std::string_view given, std::string_view expected)
{
    // Every byte of `given` is looked at whatever it holds, so the time
    // taken tells nothing of how much of it is right.
    unsigned difference = given.size() == expected.size() ? 0U : 1U;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const char wanted = expected.empty() ? '\0' : expected[i % expected.size()];
        difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(wanted);
    }
    return difference == 0 && !expected.empty();
}

std::string newToken()
{
    std::array<unsigned char, kTokenBytes> bytes{};
    systemRandomBytes(bytes.data(), bytes.size());
    std::string token;
    for (const unsigned char byte : bytes) {
        token += kHexDigits[byte >> kNibbleBits];
        token += kHexDigits[byte & kNibbleMask];
    }
    return token;
}

std::string readTokenFile(const std::string& path)
{
    checkOwnerOnly(path);
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) {
        throw std::runtime_error(path + ": cannot be read, or holds nothing");
    }
    const std::string_view token = trimmed(line);
    if (token.size() < kShortestToken || token.size() > kLongestToken ||
        !std::all_of(token.begin(), token.end(), fitCharacter)) {
        throw std::runtime_error(path + ": its first line is no token: " + std::to_string(kShortestToken) + " to " +
                                 std::to_string(kLongestToken) +
                                 " letters, digits and - . _ ~ (openssl rand -hex 24 makes one)");
    }
    return std::string(token);
}

Login::Login(std::string token, std::uint16_t port)
    : token_(std::move(token)), cookieName_("log_view_token_" + std::to_string(port))
{
}

bool Login::matches(std::string_view given) const
{
    return sameToken(given, token_);
}

Login::Verdict Login::check(const HttpRequest& request, std::string_view path, std::string_view query) const
{
    if (!required()) {
        return Verdict::Admitted;
    }
    const auto authorizations = request.equal_range(http::field::authorization);
    for (auto field = authorizations.first; field != authorizations.second; ++field) {
        const auto token = bearerToken(standardView(field->value()));
        if (token && matches(*token)) {
            return Verdict::Admitted;
        }
    }
    // A browser may send its cookies in more than one header (HTTP/2 does).
    const auto cookies = request.equal_range(http::field::cookie);
    for (auto field = cookies.first; field != cookies.second; ++field) {
        const auto token = valueNamed(standardView(field->value()), cookieName_, ';');
        if (token && matches(*token)) {
            return Verdict::Admitted;
        }
    }
    if (path == "/") {
        const auto token = valueNamed(query, kTokenParameter, '&');
        if (token && matches(*token)) {
            return Verdict::AdmittedByAddress;
        }
    }
    return Verdict::Refused;
}

std::string Login::cookie(bool secure) const
{
    // Path=/ : every route needs it. No Max-Age: it ends with the browser's
    // session, and the page's address brings it back.
    return cookieName_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict" + (secure ? "; Secure" : "");
}

}  // namespace log_view
