// Which Host headers a request may carry: the address log-view is bound to,
// or a loopback name, each with the port. Any other name is how a page
// elsewhere would reach the log through DNS rebinding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HostCheck {
public:
    // `boundAddress` as an URL writes it ("127.0.0.1", "[::1]").
    HostCheck(const std::string& boundAddress, std::uint16_t port);

    bool allows(std::string_view host) const;

private:
    std::vector<std::string> allowed_;
};
