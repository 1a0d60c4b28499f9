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
#include "http_server.h"
#include "log_view/host_check.h"
#include "log_view/log_follower.h"
#include "log_view/login.h"
#include "routes.h"
#include "standard_descriptors/standard_descriptors.h"
#include "tool_arguments/program_arguments.h"
#include "version/project_version.h"

namespace net = boost::asio;

namespace {

constexpr int kExitWrongUsage = 2;
constexpr char kProgramName[] = "log-view";

net::ip::address ipAddress(const char* option, const std::string& text)
{
    boost::system::error_code error;
    net::ip::address address = net::ip::make_address(text, error);
    if (error) {
        throw UsageError(std::string(option) + " takes an IP address such as 127.0.0.1, not \"" + text + "\"");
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

int serve(const Options& options, const net::ip::address& address, const std::optional<net::ip::address>& trustedProxy)
{
    net::io_context io(1);
    LogFollower follower(options.logPath);
    TimeMarks arrivals;
    EventHub events(io, follower, arrivals);
    const std::string token = tokenFor(options, address);
    const net::ip::tcp::endpoint wanted(address, options.port);
    if (!isLoopback(address)) {
        // The user's explicit choice, said out loud before the port is taken.
        std::cerr << kProgramName << ": warning: serving on " << options.bindAddress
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
        std::cerr << kProgramName << ": the token is the one in " << options.tokenFile << std::endl;
    }
    std::cerr << kProgramName << ": following " << options.logPath << " (Ctrl+C stops)" << std::endl;

    FollowLoop loop(io, follower, arrivals, [&events] { events.notifyAll(); });
    net::signal_set stopSignals(io, SIGINT, SIGTERM);
    stopSignals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
    loop.start();
    events.startHeartbeat();
    server->start(routes);
    io.run();
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Before the server's sockets and the log are opened, so that none of
    // them takes the number of a closed standard stream and gets its messages.
    if (!openMissingStandardDescriptors()) {
        return EXIT_FAILURE;
    }
    const tool_arguments::ProgramArguments arguments(argc, argv);
    Options options;
    net::ip::address address;
    std::optional<net::ip::address> trustedProxy;
    try {
        options = parseCommandLine(arguments.count(), arguments.values());
        address = ipAddress("--bind", options.bindAddress);
        if (!options.trustedProxy.empty()) {
            trustedProxy = ipAddress("--trusted-proxy", options.trustedProxy);
        }
    } catch (const UsageError& error) {
        std::cerr << kProgramName << ": " << error.what() << "\n\n" << kUsage;
        return kExitWrongUsage;
    }
    if (options.showHelp) {
        std::cout << kUsage;
        return EXIT_SUCCESS;
    }
    if (options.showVersion) {
        std::cout << kProgramName << ' ' << kProjectVersion << '\n';
        return EXIT_SUCCESS;
    }
    try {
        return serve(options, address, trustedProxy);
    } catch (const std::exception& error) {
        // A port it cannot serve on, or whatever else stops it: said, rather than an abort.
        std::cerr << kProgramName << ": " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
