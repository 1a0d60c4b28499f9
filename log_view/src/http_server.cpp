/*
 * Listens on one endpoint and gives every accepted connection either a session or the busy answer.
 * The constructor leaves the port listening and throws when a step fails; start() must follow,
 * since it stores the routes that accepted connections are served with. One accept is pending at a
 * time, and its handler arms the next.
 */
#include "http_server.h"

#include <boost/asio/write.hpp>

#include "client_connection.h"
#include "http_session.h"
#include "log_view/listen_options.h"

namespace beast = boost::beast;
namespace net = boost::asio;
using Tcp = net::ip::tcp;

namespace {

// Every client at once, pages and downloads alike; past this a connection is
// answered 503 and closed, so no number of them exhausts the machine.
constexpr std::size_t kMaxClients = 64;

const char kBusyAnswer[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 27\r\n"
                           "Connection: close\r\n\r\nToo many clients right now\n";

void turnAway(Tcp::socket socket)
{
    // The write outlives this call, so its handler shares ownership of the socket until the answer
    // is out.
    auto held = std::make_shared<Tcp::socket>(std::move(socket));
    net::async_write(*held, net::buffer(kBusyAnswer, sizeof kBusyAnswer - 1),
                     [held](beast::error_code, std::size_t) { closeSocket(*held); });
}

}  // namespace

HttpServer::HttpServer(net::io_context& io, const Tcp::endpoint& endpoint, EventHub& events,
                       const LogFollower& follower)
    : acceptor_(io), events_(events), follower_(follower), openClients_(std::make_shared<std::size_t>(0))
{
    acceptor_.open(endpoint.protocol());
    allowQuickRestart(acceptor_);
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
}

void HttpServer::start(const Routes& routes)
{
    // Only the address is kept, so the routes must outlive the server.
    routes_ = &routes;
    acceptNext();
}

void HttpServer::acceptNext()
{
    acceptor_.async_accept([this](beast::error_code error, Tcp::socket socket) {
        if (!error) {
            if (*openClients_ >= kMaxClients) {
                turnAway(std::move(socket));
            } else {
                serveConnection(std::move(socket), ClientSlot(openClients_), *routes_, events_, follower_);
            }
        }
        // Armed again after a failed accept too, or one error would end all accepting.
        acceptNext();
    });
}
