#include "log_view/event_stream.h"

#include <algorithm>
#include <array>
#include <optional>

#include "log_view/live_json.h"

namespace log_view {

namespace beast = boost::beast;
namespace net = boost::asio;

namespace {

// A page hears at least this often, so that it can tell a quiet board on a
// live connection from a connection gone dead, without asking.
constexpr std::chrono::seconds kHeartbeatInterval{5};
// An event of its own type: the page's EventSource hands it to a listener
// of its own, and a reader of the updates (data only) passes over it.
const char kKeepAlive[] = "event: alive\ndata: 1\n\n";
// The most readings one update carries: more than a followed chart shows,
// and a page that missed more reads the range instead.
constexpr std::uint64_t kMaxTailReadings = 2000;
// The page's EventSource reconnects this soon when the connection drops.
const char kReconnectAdvice[] = "retry: 1000\n\n";
// The kernel's buffer for one page's updates: a few of them.
constexpr int kSendBufferBytes = 64 * 1024;

}  // namespace

// One page's live updates (Server-Sent Events): at most one update in flight;
// what changes meanwhile goes into the next one.
class EventClient : public std::enable_shared_from_this<EventClient> {
public:
    EventClient(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower, const TimeMarks& arrivals)
        : stream_(std::move(stream)), writer_(stream_), slot_(std::move(slot)), follower_(follower), arrivals_(arrivals)
    {
        // The kernel holds a few updates for a page at most, not megabytes:
        // a page that stops reading costs little while it waits to be dropped.
        beast::error_code ignored;
        stream_.socket().set_option(net::socket_base::send_buffer_size(kSendBufferBytes), ignored);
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
            out_ = kKeepAlive;  // a dead connection fails on it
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
        out_ += updateJson(follower_, arrivals_, sentCount_, kMaxTailReadings);
        out_ += "\n\n";
        sentCount_ = follower_.readings().size();
    }

    void write()
    {
        writing_ = true;
        writer_.write(out_, shared_from_this(), [this](beast::error_code error) { onWritten(error); });
    }

    void onWritten(beast::error_code error)
    {
        writing_ = false;
        if (error) {
            close();
            return;
        }
        if (changed_) {
            changed_ = false;
            notify();
        }
    }

    // A page sends nothing after its request; anything that arrives, or the
    // connection's end, means it is gone.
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
    WatchedWriter writer_;
    std::optional<ClientSlot> slot_;
    const LogFollower& follower_;
    const TimeMarks& arrivals_;
    std::string out_;
    bool writing_ = false;
    bool changed_ = false;
    std::uint64_t sentRun_ = 0;
    std::uint64_t sentCount_ = 0;
    std::array<char, 64> discarded_{};
};

EventHub::EventHub(net::io_context& io, const LogFollower& follower, const TimeMarks& arrivals)
    : follower_(follower), arrivals_(arrivals), heartbeat_(io)
{
}

void EventHub::open(beast::tcp_stream stream, ClientSlot slot, const HttpResponse& header)
{
    auto client = std::make_shared<EventClient>(std::move(stream), std::move(slot), follower_, arrivals_);
    clients_.push_back(client);
    client->start(header);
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

}  // namespace log_view
