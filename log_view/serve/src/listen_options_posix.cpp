#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "log_view/listen_options.h"

namespace log_view {

namespace net = boost::asio;

// Here SO_REUSEADDR only lets a restarted log-view bind while connections of
// the last one linger in TIME_WAIT; a port another program listens on stays
// refused, which is what a second log-view must see.
void allowQuickRestart(net::ip::tcp::acceptor& acceptor)
{
    acceptor.set_option(net::socket_base::reuse_address(true));
}

std::vector<net::ip::address> machineAddresses()
{
    std::vector<net::ip::address> addresses;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return addresses;
    }
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        if (entry->ifa_addr->sa_family == AF_INET) {
            net::ip::address_v4::bytes_type bytes{};
            std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, bytes.size());
            addresses.emplace_back(net::ip::address_v4(bytes));
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            net::ip::address_v6::bytes_type bytes{};
            std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr, bytes.size());
            const net::ip::address_v6 address(bytes);
            if (!address.is_link_local()) {
                addresses.emplace_back(address);
            }
        }
    }
    freeifaddrs(interfaces);
    return addresses;
}

}  // namespace log_view
