#include "http_session.h"

#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <optional>

#include "csv_stream.h"
#include "log_view/request_reader.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using Tcp = net::ip::tcp;

namespace {

constexpr unsigned kHttp11 = 11;
// Read from a client at a time.
constexpr std::size_t kReadPieceBytes = 4096;
// A request arrives whole within moments; a client that has not sent one in
// this long (a keep-alive connection left idle too) is dropped, so that a
// client sending its request a byte at a time holds a place for seconds, not
// for as long as it likes.
constexpr std::chrono::seconds kRequestTimeout{10};

// One connection: requests read and answered in turn (keep-alive), until the
// client closes, a limit is hit, or the answer is streamed.
class HttpSession : public std::enable_shared_from_this<HttpSession>, public WaitingClient {
public:
    HttpSession(Tcp::socket socket, ClientSlot slot, const Routes& routes, EventHub& events,
                const LogFollower& follower)
        : stream_(std::move(socket)), slot_(std::move(slot)), routes_(routes), events_(events), follower_(follower)
    {
        beast::error_code gone;  // a client already gone gets no answer anyway
        peer_ = stream_.socket().remote_endpoint(gone).address();
    }
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;
    HttpSession(HttpSession&&) = delete;
    HttpSession& operator=(HttpSession&&) = delete;
    ~HttpSession() = default;

    void start() { readRequest(); }

    void dropForRoom() override
    {
        slot_.release();
        closeStream(stream_);  // the read pending on it fails, and the session ends
    }

private:
    void readRequest()
    {
        reader_.emplace();
        slot_.awaitRequest(*this);
        stream_.expires_after(kRequestTimeout);
        parseBuffered();
    }

    void readMore()
    {
        stream_.async_read_some(buffer_.prepare(kReadPieceBytes),
                                beast::bind_front_handler(&HttpSession::onRead, shared_from_this()));
    }

    void onRead(beast::error_code error, std::size_t received)
    {
        if (error) {
            closeStream(stream_);  // the client left, sent nothing in time, or made room for another
            return;
        }
        buffer_.commit(received);
        parseBuffered();
    }

    void parseBuffered()
    {
        switch (reader_->take(buffer_)) {
        case RequestReader::Progress::NeedMore:
            readMore();
            break;
        case RequestReader::Progress::Refused:
            slot_.requestRead();
            refuse(reader_->refusal(), reader_->refusalText());
            break;
        case RequestReader::Progress::Complete:
            slot_.requestRead();
            // Behind a proxy, its next wait counts against the client the proxy names.
            slot_.countAs(routes_.client(reader_->request(), peer_));
            answer(reader_->request(), !reader_->bodyLeftUnread());
            break;
        }
    }

    // `mayGoOn`: the whole request was read, so another may follow it.
    void answer(const HttpRequest& request, bool mayGoOn)
    {
        Reply reply = routes_.answer(request, peer_);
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
        const bool keepOpen = request.keep_alive() && mayGoOn;
        reply.response.keep_alive(keepOpen);
        reply.response.prepare_payload();
        send(std::move(reply.response), headOnly, keepOpen);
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
            streamCsv(std::move(stream_), std::move(slot_), follower_, reply.response, reply.csvReadings.begin,
                      reply.csvReadings.end);
        }
    }

    beast::tcp_stream stream_;
    net::ip::address peer_;  // where the connection comes from, proxy or client
    ClientSlot slot_;
    const Routes& routes_;
    EventHub& events_;
    const LogFollower& follower_;
    beast::flat_buffer buffer_;
    std::optional<RequestReader> reader_;
    std::unique_ptr<HttpResponse> response_;
    std::unique_ptr<http::response_serializer<http::string_body>> serializer_;
};

}  // namespace

void serveConnection(Tcp::socket socket, ClientSlot slot, const Routes& routes, EventHub& events,
                     const LogFollower& follower)
{
    std::make_shared<HttpSession>(std::move(socket), std::move(slot), routes, events, follower)->start();
}
