#include "http_session.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <optional>

#include "csv_stream.h"
#include "log_view/request_reader.h"

namespace log_view {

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
// client closes, a limit is hit, or the answer is streamed. Final: its
// shared_ptr destroys it as itself, and WaitingClient's destructor, which is
// not virtual, is never the one called.
class HttpSession final : public std::enable_shared_from_this<HttpSession>, public WaitingClient {
public:
    HttpSession(Tcp::socket socket, ClientSlot slot, const Routes& routes, EventHub& events,
                const LogFollower& follower, ReadBackPool& readBack)
        : stream_(std::move(socket)), writer_(stream_), slot_(std::move(slot)), routes_(routes), events_(events),
          follower_(follower), readBack_(readBack)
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
        slot_.awaitRequest(*this, answered_);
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
            // Behind a proxy, its next wait counts as the client the proxy names.
            slot_.countAs(routes_.client(reader_->request(), peer_));
            answer(reader_->request(), !reader_->bodyLeftUnread());
            break;
        }
    }

    // `mayGoOn`: the whole request was read, so another may follow it.
    void answer(const HttpRequest& request, bool mayGoOn)
    {
        Reply reply = routes_.answer(request, peer_);
        const bool headOnly = request.method() == http::verb::head;
        const bool keepOpen = request.keep_alive() && mayGoOn;
        if (reply.readBack) {
            readBack(std::move(reply.readBack), headOnly, keepOpen);
            return;
        }
        addCommonHeaders(reply.response);
        if (reply.streamed != Streamed::No) {
            reply.response.keep_alive(false);
            if (reply.streamed == Streamed::Csv && request.version() >= kHttp11) {
                reply.response.chunked(true);  // an HTTP/1.0 client knows no chunks
            }
            if (headOnly) {
                send(std::move(reply.response), true, false);
            } else if (!slot_.moveTo(reply.streamed == Streamed::Events ? Place::Live : Place::Download)) {
                refuse(http::status::service_unavailable, "Too many live pages or downloads right now.");
            } else {
                handOver(reply);
            }
            return;
        }
        sendWhole(std::move(reply.response), headOnly, keepOpen);
    }

    void sendWhole(HttpResponse response, bool headOnly, bool keepOpen)
    {
        response.keep_alive(keepOpen);
        response.prepare_payload();
        send(std::move(response), headOnly, keepOpen);
    }

    // The reply is made on a worker, which may wait on the disk meanwhile;
    // the io thread serves everyone else and sends it once it is made. The
    // session is kept alive by the work; nothing reads from or writes to
    // its connection until then.
    void readBack(std::function<Reply()> make, bool headOnly, bool keepOpen)
    {
        readBack_.post([self = shared_from_this(), make = std::move(make), headOnly, keepOpen]() mutable {
            Reply made = madeOnWorker(make);
            HttpSession& session = *self;
            net::post(session.stream_.get_executor(),
                      [self = std::move(self), made = std::move(made), headOnly, keepOpen]() mutable {
                          addCommonHeaders(made.response);
                          self->sendWhole(std::move(made.response), headOnly, keepOpen);
                      });
        });
    }

    static Reply madeOnWorker(const std::function<Reply()>& make)
    {
        try {
            return make();
        } catch (const std::exception&) {
            // Out of memory, or no thread for a column group: this answer
            // fails, visibly, and the server goes on.
            return textReply(http::status::service_unavailable, "The readings could not be read back; ask again.");
        }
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
        out_ = headerText(response);
        if (!headOnly) {
            out_ += response.body();
        }
        writer_.write(out_, shared_from_this(), [this, keepOpen](beast::error_code error) { onSent(error, keepOpen); });
    }

    void onSent(beast::error_code error, bool keepOpen)
    {
        if (error || !keepOpen) {
            closeStream(stream_);
            return;
        }
        answered_ = true;
        readRequest();
    }

    void handOver(const Reply& reply)
    {
        stream_.expires_never();
        if (reply.streamed == Streamed::Events) {
            events_.open(std::move(stream_), std::move(slot_), reply.response);
        } else {
            streamCsv(std::move(stream_), std::move(slot_), follower_, readBack_, reply.response, reply.csvReadings);
        }
    }

    beast::tcp_stream stream_;
    WatchedWriter writer_;
    boost::asio::ip::address peer_;  // where the connection comes from, proxy or client
    ClientSlot slot_;
    const Routes& routes_;
    EventHub& events_;
    const LogFollower& follower_;
    ReadBackPool& readBack_;
    beast::flat_buffer buffer_;
    std::optional<RequestReader> reader_;
    bool answered_ = false;  // a request was answered, and the connection kept alive
    std::string out_;        // the answer being sent
};

}  // namespace

void serveConnection(Tcp::socket socket, ClientSlot slot, const Routes& routes, EventHub& events,
                     const LogFollower& follower, ReadBackPool& readBack)
{
    std::make_shared<HttpSession>(std::move(socket), std::move(slot), routes, events, follower, readBack)->start();
}

}  // namespace log_view
