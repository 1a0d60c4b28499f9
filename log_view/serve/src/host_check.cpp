/*
 * Works out which host names this server answers to and tests the host a request gives against
 * them. `servedNames` gathers the bound address, the machine's names, its interface addresses and
 * the added names; `HostCheck` keeps such a list in lower case beside the loopback names. Matching
 * is by text alone, so an address must be spelled as in a URL, IPv6 in brackets.
 */
#include "log_view/host_check.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/host_name.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cctype>

#include "log_view/listen_options.h"

namespace log_view {

namespace net = boost::asio;

namespace {

constexpr std::uint16_t kHttpDefaultPort = 80;
const char* const kLoopbackNames[] = {"localhost", "127.0.0.1", "[::1]"};

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    // `std::tolower` is undefined for a negative `char`, hence the lambda's `unsigned char`.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The name alone, from "name:port", "[v6]:port", "name" or "[v6]".
std::string_view withoutPort(std::string_view host)
{
    const std::size_t colon = host.rfind(':');
    const std::size_t bracket = host.rfind(']');
    // A last colon inside the brackets belongs to the address: "[::1]" comes back whole, while
    // "[::1]:8080" has its colon at 5, after the bracket at 4, and is cut to "[::1]".
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
        return host;
    }
    return host.substr(0, colon);
}

}  // namespace

std::string urlHost(const net::ip::address& address)
{
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

bool isLoopback(const net::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).is_loopback();
    }
    return address.is_loopback();
}

// A failed lookup only shortens the list and throws nothing. The resolve is synchronous, so the
// caller waits for it.
std::vector<std::string> machineNames()
{
    std::vector<std::string> names;
    boost::system::error_code error;
    const std::string hostName = net::ip::host_name(error);
    if (error || hostName.empty()) {
        return names;
    }
    names.push_back(hostName);
    net::io_context io;
    net::ip::tcp::resolver resolver(io);
    const auto results = resolver.resolve(hostName, "", net::ip::tcp::resolver::canonical_name, error);
    if (!error && !results.empty() && !results.begin()->host_name().empty()) {
        const std::string qualified = results.begin()->host_name();
        if (qualified != hostName) {
            names.push_back(qualified);
        }
    }
    return names;
}

std::vector<std::string> servedNames(const net::ip::address& bound, bool beyondLoopback,
                                     const std::vector<std::string>& added)
{
    // Bound to every address, the address bound (0.0.0.0, ::) is no name a
    // client should use: a browser that takes it for this machine is one a
    // page elsewhere could use to reach it.
    std::vector<std::string> names;
    if (!bound.is_unspecified()) {
        names.push_back(urlHost(bound));
    }
    if (beyondLoopback) {
        const std::vector<std::string> machine = machineNames();
        names.insert(names.end(), machine.begin(), machine.end());
    }
    // The interface addresses stand in for the unspecified one, whatever `beyondLoopback` says.
    // Duplicates do no harm, as the list is only searched.
    if (bound.is_unspecified()) {
        for (const net::ip::address& address : machineAddresses()) {
            names.push_back(urlHost(address));
        }
    }
    names.insert(names.end(), added.begin(), added.end());
    return names;
}

HostCheck::HostCheck(const std::vector<std::string>& names, std::uint16_t port) : port_(port)
{
    names_.assign(std::begin(kLoopbackNames), std::end(kLoopbackNames));
    for (const std::string& name : names) {
        names_.push_back(lowerCase(name));
    }
}

bool HostCheck::allows(std::string_view host) const
{
    // `name` and `port` are views into `lower`, which must outlive them.
    const std::string lower = lowerCase(host);
    const std::string_view name = withoutPort(lower);
    // The + 1 skips the colon: in "box:8080" the name has 3 characters and the port starts at 4.
    // Ports are compared as text, so "080" does not match 80.
    const std::string_view port =
        name.size() == lower.size() ? std::string_view{} : std::string_view(lower).substr(name.size() + 1);
    // A browser leaves the default port out.
    const bool rightPort = port.empty() ? port_ == kHttpDefaultPort : port == std::to_string(port_);
    return rightPort && std::find(names_.begin(), names_.end(), name) != names_.end();
}

// The port is cut off and not compared: "box:443" passes on a server at 8080 if "box" is listed.
bool HostCheck::allowsForwarded(std::string_view host) const
{
    const std::string lower = lowerCase(host);
    return std::find(names_.begin(), names_.end(), withoutPort(lower)) != names_.end();
}

}  // namespace log_view
