// log-view: follows a log written by the monitor and serves a live chart of it.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/system/system_error.hpp>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "command_line.h"
#include "follow_loop.h"
#include "http_server.h"
#include "log_view/host_check.h"
#include "log_view/log_follower.h"
#include "routes.h"
#include "standard_descriptors/standard_descriptors.h"
#include "tool_arguments/program_shell.h"
#include "version/project_version.h"

namespace net = boost::asio;

namespace {

constexpr tool_arguments::Program kProgram = {"log-view", kUsage, kProjectVersion};

// The address as a URL writes it: an IPv6 one in brackets.
std::string urlHost(const net::ip::address& address)
{
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

net::ip::address bindAddress(const std::string& text)
{
    boost::system::error_code error;
    net::ip::address address = net::ip::make_address(text, error);
    if (error) {
        throw UsageError("--bind: not an IP address such as 127.0.0.1 or ::1: " + text);
    }
    return address;
}

// An IPv4 address written as IPv6 (::ffff:127.0.0.1) is the IPv4 one.
bool isLoopback(const net::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).is_loopback();
    }
    return address.is_loopback();
}

std::string bindFailure(const Options& options, const boost::system::system_error& error)
{
    if (error.code() == net::error::address_in_use) {
        return "port " + std::to_string(options.port) + " on " + options.bindAddress +
               " is taken (is another log-view running?); choose another with --port, or --port 0 for any free one";
    }
    return "cannot serve on " + options.bindAddress + " port " + std::to_string(options.port) + ": " +
           error.code().message();
}

// Throws UsageError for an address that is none, before anything is opened.
void serve(const Options& options)
{
    const net::ip::address address = bindAddress(options.bindAddress);
    // The io thread is this one, which alone runs `io` and owns what it
    // serves (CONTRIBUTING.md, Threads); beside it run only the read-back
    // workers, with the threads a zoom reads on, and the history reader.
    net::io_context io(1);
    LogFollower follower(options.logPath);
    TimeMarks arrivals;
    EventHub events(io, follower, arrivals);
    const net::ip::tcp::endpoint wanted(address, options.port);
    if (!isLoopback(address)) {
        // The user's explicit choice, said out loud before the port is taken.
        std::cerr << kProgram.name << ": warning: serving on " << options.bindAddress
                  << ", which other machines may reach: anyone who can reach it can read the log" << std::endl;
    }
    std::unique_ptr<HttpServer> server;
    try {
        server = std::make_unique<HttpServer>(io, wanted, events, follower);
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error(bindFailure(options, error));
    }
    const std::uint16_t port = server->endpoint().port();
    const Routes routes(follower, arrivals, HostCheck(urlHost(address), port));
    std::cout << "http://" << urlHost(address) << ":" << port << "/" << std::endl;
    std::cerr << kProgram.name << ": following " << options.logPath << " (Ctrl+C stops)" << std::endl;

    FollowLoop loop(io, follower, arrivals, [&events] { events.notifyAll(); });
    net::signal_set stopSignals(io, SIGINT, SIGTERM);
    stopSignals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
    loop.start();
    events.startHeartbeat();
    server->start(routes);
    io.run();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Before the server's sockets and the log are opened, so that none of
    // them takes the number of a closed standard stream and gets its messages.
    if (!openMissingStandardDescriptors()) {
        return EXIT_FAILURE;
    }
    // A port it cannot serve on, or whatever else stops it, is said rather than an abort.
    return tool_arguments::toolMain(kProgram, argc, argv, parseCommandLine, serve);
}
