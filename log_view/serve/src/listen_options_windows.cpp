// The asio header brings in <winsock2.h>, which must come before any <windows.h>.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/host_name.hpp>

#include "log_view/listen_options.h"

namespace log_view {

namespace net = boost::asio;

// Windows lets a socket with SO_REUSEADDR take over a port in use, so that is
// never set; SO_EXCLUSIVEADDRUSE makes sure no other program shares the port.
void allowQuickRestart(net::ip::tcp::acceptor& acceptor)
{
    using Exclusive = net::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    acceptor.set_option(Exclusive(true));
}

// Windows resolves its own host name to the addresses of every interface that
// is up, without asking a DNS server.
std::vector<net::ip::address> machineAddresses()
{
    std::vector<net::ip::address> addresses;
    boost::system::error_code error;
    const std::string hostName = net::ip::host_name(error);
    if (error) {
        return addresses;
    }
    net::io_context io;
    net::ip::tcp::resolver resolver(io);
    for (const auto& result : resolver.resolve(hostName, "", error)) {
        const net::ip::address address = result.endpoint().address();
        if (!(address.is_v6() && address.to_v6().is_link_local())) {
            addresses.push_back(address);
        }
    }
    return addresses;
}

}  // namespace log_view
