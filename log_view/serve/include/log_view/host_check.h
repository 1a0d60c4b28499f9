// Which Host headers a request may carry: the names and addresses log-view
// is reached by, each with the port. Any other name is how a page elsewhere
// would reach the log through DNS rebinding.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace log_view {

class HostCheck {
public:
    // `names` as an URL writes them ("labpc", "10.0.0.5", "[fe80::1]"); the
    // loopback names are always among them.
    HostCheck(const std::vector<std::string>& names, std::uint16_t port);

    // A Host header: a name with this server's port (none for port 80).
    bool allows(std::string_view host) const;
    // A host a trusted proxy passes on: a name with the proxy's own port,
    // which is not this server's, or none.
    bool allowsForwarded(std::string_view host) const;

private:
    std::uint16_t port_;
    std::vector<std::string> names_;
};

// This machine's host name, then its fully qualified one where the system's
// resolver knows a longer one; none where the system will not say. Asks the
// resolver, so it may block.
std::vector<std::string> machineNames();

// What log-view may be addressed by, besides the loopback names: the address
// bound (as an URL writes it); beyond loopback, or behind a proxy, also this
// machine's host name, short and fully qualified as the system's resolver
// reports it; bound to every address, this machine's addresses too; and the
// names the user added (DNS aliases). Asks the resolver, so it may block:
// it runs once, before the server starts.
std::vector<std::string> servedNames(const boost::asio::ip::address& bound, bool beyondLoopback,
                                     const std::vector<std::string>& added);

// The address as a URL writes it: an IPv6 one in brackets.
std::string urlHost(const boost::asio::ip::address& address);
// An IPv4 address written as IPv6 (::ffff:127.0.0.1) is the IPv4 one.
bool isLoopback(const boost::asio::ip::address& address);

}  // namespace log_view
