#include "log_view/http_server.h"

#include <boost/asio/write.hpp>

#include "http_session.h"
#include "log_view/client_connection.h"
#include "log_view/listen_options.h"

namespace log_view {

namespace beast = boost::beast;
namespace net = boost::asio;
using Tcp = net::ip::tcp;

namespace {

// After an accept failed (descriptors exhausted, EMFILE): the next try waits
// this long, for a connection to end, instead of failing again at once and
// taking a whole core.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

const char kBusyAnswer[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 27\r\n"
                           "Connection: close\r\n\r\nToo many clients right now\n";

void turnAway(Tcp::socket socket)
{
    auto held = std::make_shared<Tcp::socket>(std::move(socket));
    net::async_write(*held, net::buffer(kBusyAnswer, sizeof kBusyAnswer - 1),
                     [held](beast::error_code, std::size_t) { closeSocket(*held); });
}

}  // namespace

HttpServer::HttpServer(net::io_context& io, const Tcp::endpoint& endpoint, EventHub& events,
                       const LogFollower& follower)
    : acceptor_(io), retryTimer_(io), events_(events), follower_(follower)
{
    acceptor_.open(endpoint.protocol());
    allowQuickRestart(acceptor_);
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
}

void HttpServer::start(const Routes& routes)
{
    routes_ = &routes;
    // The pool knows the trusted proxy, which the routes know.
    clients_ = std::make_shared<ClientPool>(routes.trustedProxy());
    acceptNext();
}

void HttpServer::acceptNext()
{
    acceptor_.async_accept([this](beast::error_code error, Tcp::socket socket) {
        if (error == net::error::operation_aborted) {
            return;  // the server is stopping
        }
        if (error) {
            acceptAgainLater();
            return;
        }
        // All places taken: a connection still waiting for its request gives
        // up its place; past that (every one busy with an answer), the new one
        // is answered 503 and closed, so no number of them exhausts the machine.
        if (clients_->full()) {
            clients_->makeRoom();
        }
        if (clients_->full()) {
            turnAway(std::move(socket));
        } else {
            sendAtOnce(socket);
            beast::error_code gone;  // a client already gone counts under no address
            const net::ip::address from = socket.remote_endpoint(gone).address();
            serveConnection(std::move(socket), ClientSlot(clients_, from), *routes_, events_, follower_, readBack_);
        }
        acceptNext();
    });
}

void HttpServer::acceptAgainLater()
{
    retryTimer_.expires_after(kAcceptRetryDelay);
    retryTimer_.async_wait([this](const beast::error_code& error) {
        if (!error) {
            acceptNext();
        }
    });
}

}  // namespace log_view
