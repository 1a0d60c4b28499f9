// log-view: follows a log written by the monitor and serves a live chart of it.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/system/system_error.hpp>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "command_line.h"
#include "follow_loop.h"
#include "log_view/host_check.h"
#include "log_view/http_server.h"
#include "log_view/log_follower.h"
#include "log_view/login.h"
#include "log_view/routes.h"
#include "standard_descriptors/standard_descriptors.h"
#include "tool_arguments/program_shell.h"
#include "version/project_version.h"

namespace log_view {

namespace net = boost::asio;

namespace {

constexpr tool_arguments::Program kProgram = {"log-view", kUsage, kProjectVersion};

net::ip::address ipAddress(const char* option, const std::string& text)
{
    boost::system::error_code error;
    net::ip::address address = net::ip::make_address(text, error);
    if (error) {
        throw UsageError(std::string(option) + ": not an IP address such as 127.0.0.1 or ::1: " + text);
    }
    return address;
}

// Whoever else may reach log-view must log in: other machines when it is
// bound beyond loopback, the proxy's clients, or anyone when a token file
// asks for it. The token comes from the file, or is new; none is needed on
// loopback alone.
std::string tokenFor(const Options& options, const net::ip::address& address)
{
    if (!options.tokenFile.empty()) {
        return readTokenFile(options.tokenFile);
    }
    if (isLoopback(address) && options.trustedProxy.empty()) {
        return {};
    }
    return newToken();
}

// The name the printed address gives: bound to every address, the one a
// colleague's browser would use, the machine's qualified name.
std::string printedHost(const net::ip::address& address)
{
    if (address.is_unspecified()) {
        const std::vector<std::string> names = machineNames();
        if (!names.empty()) {
            return names.back();
        }
    }
    return urlHost(address);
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
    const net::ip::address address = ipAddress("--bind", options.bindAddress);
    std::optional<net::ip::address> trustedProxy;
    if (!options.trustedProxy.empty()) {
        trustedProxy = ipAddress("--trusted-proxy", options.trustedProxy);
    }
    const std::string token = tokenFor(options, address);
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
                  << ", which other machines may reach: each must give the token" << std::endl;
    }
    std::unique_ptr<HttpServer> server;
    try {
        server = std::make_unique<HttpServer>(io, wanted, events, follower);
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error(bindFailure(options, error));
    }
    const std::uint16_t port = server->endpoint().port();
    const bool beyondLoopback = !isLoopback(address) || trustedProxy;
    Access access{HostCheck(servedNames(address, beyondLoopback, options.allowedHosts), port),
                  token.empty() ? Login() : Login(token, port), trustedProxy};
    const Routes routes(follower, arrivals, std::move(access));
    // The one place the token is ever written: a new one, for whoever started log-view.
    const std::string tokenPart =
        !token.empty() && options.tokenFile.empty() ? std::string("?") + kTokenParameter + "=" + token : std::string();
    std::cout << "http://" << printedHost(address) << ":" << port << "/" << tokenPart << std::endl;
    if (!options.tokenFile.empty()) {
        std::cerr << kProgram.name << ": the token is the one in " << options.tokenFile << std::endl;
    }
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

}  // namespace log_view

int main(int argc, char* argv[])
{
    // Before the server's sockets and the log are opened, so that none of
    // them takes the number of a closed standard stream and gets its messages.
    if (!openMissingStandardDescriptors()) {
        return EXIT_FAILURE;
    }
    // A port it cannot serve on, or whatever else stops it, is said rather than an abort.
    return tool_arguments::toolMain(log_view::kProgram, argc, argv, log_view::parseCommandLine, log_view::serve);
}
