// The login that guards log-view once other machines can reach it, in the
// manner of a notebook server on a lab network: one token, made at random at
// start or read from a file. The page's address carries it once; the page then
// keeps it in a cookie; scripts and Prometheus send it as a bearer token.
// The token is compared in constant time and never written anywhere but the
// first line log-view prints and the cookie.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log_view/http_message.h"

namespace log_view {

class Login {
public:
    // No login: every request is let in (loopback, unless asked).
    Login() = default;
    // `port` names the cookie, so that two log-views on one machine (one host
    // to a browser's cookies) keep one each.
    Login(std::string token, std::uint16_t port);

    bool required() const { return !token_.empty(); }

    enum class Verdict {
        Admitted,
        // The page's address carried the token: answered with the cookie set.
        AdmittedByAddress,
        Refused
    };
    // `query` is the target's ("token=..."); only the page's address (`path`
    // "/") may carry the token there.
    Verdict check(const HttpRequest& request, std::string_view path, std::string_view query) const;
    // The Set-Cookie value that keeps the token for the page's requests;
    // `secure` when the browser reached log-view over TLS (through a proxy).
    std::string cookie(bool secure) const;

private:
    bool matches(std::string_view given) const;

    std::string token_;
    std::string cookieName_;
};

// The parameter of the page's address that carries the token.
constexpr char kTokenParameter[] = "token";

// A new token: 192 bits from the system's random source, in hex. Throws
// std::runtime_error when the system gives none.
std::string newToken();
// The token kept in `path`: its first line, without spaces around it. Throws
// std::runtime_error ("FILE: why") for a file that others may read (as ssh
// does for a key), that cannot be read, or whose token is unfit: fewer than
// 16 characters, or any but letters, digits and - . _ ~ (the characters a URL
// and a cookie carry as they are).
std::string readTokenFile(const std::string& path);
// Whether `given` is `expected`, in a time that depends on `given`'s length
// only, never on how much of it is right.
bool sameToken(std::string_view given, std::string_view expected);

}  // namespace log_view
