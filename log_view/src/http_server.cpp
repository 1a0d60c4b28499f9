#include "http_server.h"

#include <algorithm>
#include <array>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <optional>
#include <sstream>

#include "csv_rows.h"
#include "listen_options.h"
#include "live_json.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using Tcp = net::ip::tcp;

namespace {

// Every client at once, pages and downloads alike; past this a connection is
// answered 503 and closed, so no number of them exhausts the machine.
constexpr std::size_t kMaxClients = 64;
// The request line and headers together; the page's requests take a few hundred bytes.
constexpr std::uint32_t kMaxHeaderBytes = 8 * 1024;
// GET and HEAD carry no body; a small one is read and ignored, a large one refused.
constexpr std::uint64_t kMaxBodyBytes = 1024;
// Read from a client at a time.
constexpr std::size_t kReadPieceBytes = 4096;
// A client that sends no complete request, or takes in nothing of an answer, for this long is dropped.
constexpr std::chrono::seconds kReadTimeout{30};
constexpr std::chrono::seconds kWriteTimeout{30};
// A page hears at least this often, so a connection gone dead is noticed.
constexpr std::chrono::seconds kHeartbeatInterval{15};
// The most readings one update carries: more than a followed chart shows,
// and a page that missed more reads the range instead.
constexpr std::uint64_t kMaxTailReadings = 2000;
// CSV rows sent at a time: about 64 KB, a few hundred microseconds to make.
constexpr std::uint64_t kCsvRowsPerPiece = 4096;

const char kBusyAnswer[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 27\r\n"
                           "Connection: close\r\n\r\nToo many clients right now\n";
// The page's EventSource reconnects this soon when the connection drops.
const char kReconnectAdvice[] = "retry: 1000\n\n";

// Counts a client from its accept to its last byte.
class ClientSlot {
public:
    explicit ClientSlot(std::shared_ptr<std::size_t> count) : count_(std::move(count)) { ++*count_; }
    ClientSlot(const ClientSlot&) = delete;
    ClientSlot& operator=(const ClientSlot&) = delete;
    ClientSlot(ClientSlot&& other) = default;
    ~ClientSlot()
    {
        if (count_) {
            --*count_;
        }
    }

private:
    std::shared_ptr<std::size_t> count_;
};

std::string headerText(const HttpResponse& response)
{
    std::ostringstream text;
    text << response.base();
    return text.str();
}

void closeStream(beast::tcp_stream& stream)
{
    beast::error_code ignored;
    stream.socket().shutdown(Tcp::socket::shutdown_send, ignored);
    stream.socket().close(ignored);
}

// Sends the whole run as CSV, a piece at a time, each once the client has
// taken the one before; a new run starting meanwhile cuts it short.
class CsvStream : public std::enable_shared_from_this<CsvStream> {
public:
    CsvStream(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower)
        : stream_(std::move(stream)), slot_(std::move(slot)), follower_(follower), run_(follower.status().runs),
          end_(follower.readings().size())
    {
    }

    void start(const HttpResponse& header)
    {
        out_ = headerText(header) + kCsvHeader;
        write();
    }

private:
    void write()
    {
        stream_.expires_after(kWriteTimeout);
        net::async_write(stream_, net::buffer(out_),
                         beast::bind_front_handler(&CsvStream::onWritten, shared_from_this()));
    }

    void onWritten(beast::error_code error, std::size_t)
    {
        const bool runChanged = follower_.status().runs != run_;
        if (error || runChanged || next_ == end_) {
            closeStream(stream_);
            return;
        }
        const std::uint64_t pieceEnd = std::min(end_, next_ + kCsvRowsPerPiece);
        out_.clear();
        appendCsvRows(out_, follower_.readings(), next_, pieceEnd);
        next_ = pieceEnd;
        write();
    }

    beast::tcp_stream stream_;
    ClientSlot slot_;
    const LogFollower& follower_;
    std::uint64_t run_;
    std::uint64_t end_;
    std::uint64_t next_ = 0;
    std::string out_;
};

}  // namespace

// One page's live updates (Server-Sent Events): at most one update in flight;
// what changes meanwhile goes into the next one.
class EventClient : public std::enable_shared_from_this<EventClient> {
public:
    EventClient(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower)
        : stream_(std::move(stream)), slot_(std::move(slot)), follower_(follower)
    {
    }

    void start(const HttpResponse& header)
    {
        out_ = headerText(header) + kReconnectAdvice;
        appendUpdate();
        write();
        watchForClose();
    }

    bool closed() const { return !slot_; }

    void notify()
    {
        if (closed()) {
            return;
        }
        if (writing_) {
            changed_ = true;
            return;
        }
        out_.clear();
        appendUpdate();
        write();
    }

    void heartbeat()
    {
        if (!closed() && !writing_) {
            out_ = ":\n\n";  // a comment line: the page ignores it, a dead connection fails on it
            write();
        }
    }

private:
    void appendUpdate()
    {
        const FollowStatus& status = follower_.status();
        if (status.runs != sentRun_) {
            sentRun_ = status.runs;
            sentCount_ = 0;
        }
        out_ += "data: ";
        out_ += updateJson(follower_, sentCount_, kMaxTailReadings);
        out_ += "\n\n";
        sentCount_ = follower_.readings().size();
    }

    void write()
    {
        writing_ = true;
        stream_.expires_after(kWriteTimeout);
        net::async_write(stream_, net::buffer(out_),
                         beast::bind_front_handler(&EventClient::onWritten, shared_from_this()));
    }

    void onWritten(beast::error_code error, std::size_t)
    {
        writing_ = false;
        if (error) {
            close();
            return;
        }
        stream_.expires_never();
        if (changed_) {
            changed_ = false;
            notify();
        }
    }

    // A page sends nothing after its request; anything that arrives, or the
    // connection's end, means it is gone. Read straight from the socket, so
    // the write timeout does not apply to this wait.
    void watchForClose()
    {
        stream_.socket().async_read_some(net::buffer(discarded_),
                                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                                             if (error) {
                                                 self->close();
                                             } else {
                                                 self->watchForClose();
                                             }
                                         });
    }

    void close()
    {
        if (!closed()) {
            closeStream(stream_);
            slot_.reset();
        }
    }

    beast::tcp_stream stream_;
    std::optional<ClientSlot> slot_;
    const LogFollower& follower_;
    std::string out_;
    bool writing_ = false;
    bool changed_ = false;
    std::uint64_t sentRun_ = 0;
    std::uint64_t sentCount_ = 0;
    std::array<char, 64> discarded_{};
};

EventHub::EventHub(net::io_context& io, const LogFollower& follower) : follower_(follower), heartbeat_(io) {}

void EventHub::add(const std::shared_ptr<EventClient>& client)
{
    clients_.push_back(client);
}

template <typename Action>
void EventHub::forEachClient(Action action)
{
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [](const std::shared_ptr<EventClient>& client) { return client->closed(); }),
                   clients_.end());
    for (const std::shared_ptr<EventClient>& client : clients_) {
        action(*client);
    }
}

void EventHub::notifyAll()
{
    forEachClient([](EventClient& client) { client.notify(); });
}

void EventHub::startHeartbeat()
{
    heartbeat_.expires_after(kHeartbeatInterval);
    heartbeat_.async_wait([this](const beast::error_code& error) {
        if (!error) {
            forEachClient([](EventClient& client) { client.heartbeat(); });
            startHeartbeat();
        }
    });
}

namespace {

// One connection: requests read and answered in turn (keep-alive), until the
// client closes, a limit is hit, or the answer is streamed.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(Tcp::socket socket, ClientSlot slot, const Routes& routes, EventHub& events,
                const LogFollower& follower)
        : stream_(std::move(socket)), slot_(std::move(slot)), routes_(routes), events_(events), follower_(follower)
    {
    }

    void start() { readRequest(); }

private:
    void readRequest()
    {
        parser_.emplace();
        parser_->header_limit(kMaxHeaderBytes);
        parser_->body_limit(kMaxBodyBytes);
        requestBytes_ = buffer_.size();  // what a client sent ahead belongs to this request
        stream_.expires_after(kReadTimeout);
        parseBuffered();
    }

    // The bytes are read here and handed to the parser, counting them: the
    // parser's own header limit applies only to the part it has not yet
    // parsed, so many small headers would slip past it.
    void readMore()
    {
        if (requestBytes_ > kMaxHeaderBytes + kMaxBodyBytes) {
            refuse(http::status::request_header_fields_too_large, "The request is too large.");
            return;
        }
        stream_.async_read_some(buffer_.prepare(kReadPieceBytes),
                                beast::bind_front_handler(&HttpSession::onRead, shared_from_this()));
    }

    void onRead(beast::error_code error, std::size_t received)
    {
        if (error) {
            closeStream(stream_);  // the client left, or sent nothing in time
            return;
        }
        buffer_.commit(received);
        requestBytes_ += received;
        parseBuffered();
    }

    void parseBuffered()
    {
        beast::error_code error;
        if (buffer_.size() > 0) {
            buffer_.consume(parser_->put(buffer_.data(), error));
        }
        const bool tooLarge =
            requestBytes_ > (parser_->is_header_done() ? kMaxHeaderBytes + kMaxBodyBytes : kMaxHeaderBytes);
        if (error == http::error::header_limit || (tooLarge && !parser_->is_header_done())) {
            refuse(http::status::request_header_fields_too_large, "The request's headers are too large.");
        } else if (error == http::error::body_limit || tooLarge) {
            refuse(http::status::payload_too_large, "The request's body is too large.");
        } else if (error && error != http::error::need_more) {
            refuse(http::status::bad_request, "That is not an HTTP request.");
        } else if (!parser_->is_done()) {
            readMore();
        } else {
            answer(parser_->get());
        }
    }

    void answer(const HttpRequest& request)
    {
        Reply reply = routes_.answer(request);
        addCommonHeaders(reply.response);
        const bool headOnly = request.method() == http::verb::head;
        if (reply.streamed != Streamed::No) {
            reply.response.keep_alive(false);
            if (headOnly) {
                send(std::move(reply.response), true, false);
            } else {
                handOver(reply);
            }
            return;
        }
        reply.response.keep_alive(request.keep_alive());
        reply.response.prepare_payload();
        send(std::move(reply.response), headOnly, request.keep_alive());
    }

    void refuse(http::status status, std::string text)
    {
        Reply reply = textReply(status, std::move(text));
        addCommonHeaders(reply.response);
        reply.response.keep_alive(false);
        reply.response.prepare_payload();
        send(std::move(reply.response), false, false);
    }

    void send(HttpResponse response, bool headOnly, bool keepOpen)
    {
        response_ = std::make_unique<HttpResponse>(std::move(response));
        serializer_ = std::make_unique<http::response_serializer<http::string_body>>(*response_);
        stream_.expires_after(kWriteTimeout);
        const auto done = [self = shared_from_this(), keepOpen](beast::error_code error, std::size_t) {
            self->onSent(error, keepOpen);
        };
        if (headOnly) {
            http::async_write_header(stream_, *serializer_, done);
        } else {
            http::async_write(stream_, *serializer_, done);
        }
    }

    void onSent(beast::error_code error, bool keepOpen)
    {
        if (error || !keepOpen) {
            closeStream(stream_);
            return;
        }
        readRequest();
    }

    void handOver(const Reply& reply)
    {
        stream_.expires_never();
        if (reply.streamed == Streamed::Events) {
            auto client = std::make_shared<EventClient>(std::move(stream_), std::move(slot_), follower_);
            events_.add(client);
            client->start(reply.response);
        } else {
            auto csv = std::make_shared<CsvStream>(std::move(stream_), std::move(slot_), follower_);
            csv->start(reply.response);
        }
    }

    beast::tcp_stream stream_;
    ClientSlot slot_;
    const Routes& routes_;
    EventHub& events_;
    const LogFollower& follower_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::size_t requestBytes_ = 0;
    std::unique_ptr<HttpResponse> response_;
    std::unique_ptr<http::response_serializer<http::string_body>> serializer_;
};

void turnAway(Tcp::socket socket)
{
    auto held = std::make_shared<Tcp::socket>(std::move(socket));
    net::async_write(*held, net::buffer(kBusyAnswer, sizeof kBusyAnswer - 1), [held](beast::error_code, std::size_t) {
        beast::error_code ignored;
        held->shutdown(Tcp::socket::shutdown_send, ignored);
        held->close(ignored);
    });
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
                std::make_shared<HttpSession>(std::move(socket), ClientSlot(openClients_), *routes_, events_, follower_)
                    ->start();
            }
        }
        acceptNext();
    });
}
