#include "http_session.h"

#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <optional>

#include "csv_stream.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using Tcp = net::ip::tcp;

namespace {

// The request line and headers together; the page's requests take a few hundred bytes.
constexpr std::uint32_t kMaxHeaderBytes = 8 * 1024;
// GET and HEAD carry no body; a small one is read and ignored, a large one refused.
constexpr std::uint64_t kMaxBodyBytes = 1024;
constexpr unsigned kHttp11 = 11;
// Read from a client at a time.
constexpr std::size_t kReadPieceBytes = 4096;
// A client that sends no complete request for this long is dropped.
constexpr std::chrono::seconds kReadTimeout{30};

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
        // On past the header to a body already received: otherwise the parser
        // stops after the header and the body would wait for bytes that the
        // client, having sent them all, never sends.
        parser_->eager(true);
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
            if (reply.streamed == Streamed::Csv && request.version() >= kHttp11) {
                reply.response.chunked(true);  // an HTTP/1.0 client knows no chunks
            }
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
            events_.open(std::move(stream_), std::move(slot_), reply.response);
        } else {
            streamCsv(std::move(stream_), std::move(slot_), follower_, reply.response);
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

}  // namespace

void serveConnection(Tcp::socket socket, ClientSlot slot, const Routes& routes, EventHub& events,
                     const LogFollower& follower)
{
    std::make_shared<HttpSession>(std::move(socket), std::move(slot), routes, events, follower)->start();
}
