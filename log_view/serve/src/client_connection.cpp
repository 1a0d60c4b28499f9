/*
 * Counts connections by Place against a limit for each, picks a waiting client to drop when room
 * is needed, and writes to clients while watching for stalls. A ClientSlot is counted under
 * Place::Request from its construction, may move once to another place, and gives its count back
 * in release(). While it awaits a request it also has an entry in the pool's waiting list, which
 * makeRoom() searches. WatchedWriter runs a chain of partial writes beside a repeating timer; both
 * hold the owner, and whichever way the write ends, its Done is called once.
 */
#include "log_view/client_connection.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/write.hpp>
#include <map>
#include <sstream>
#include <utility>

namespace log_view {

namespace {

// How often a pending write looks at what the client has taken in.
constexpr std::chrono::seconds kWatchInterval{1};

}  // namespace

std::size_t ClientPool::most(Place place)
{
    switch (place) {
    case Place::Request:
        return kMaxRequests;
    case Place::Live:
        return kMaxLive;
    default:
        return kMaxDownloads;
    }
}

bool ClientPool::makeRoom()
{
    const auto now = std::chrono::steady_clock::now();
    std::map<boost::asio::ip::address, std::size_t> held;
    for (const Waiting& waiting : waiting_) {
        ++held[waiting.from];
    }
    // The oldest of the address holding most: a real client's request
    // arrives whole within moments of its connection, so the one waiting
    // longest is the likeliest to be trickling.
    const Waiting* chosen = nullptr;
    for (const Waiting& waiting : waiting_) {
        const bool justAnswered = waiting.answeredAt && now - *waiting.answeredAt < kReuseMoment;
        // Entries are added at the end, so the strict comparison keeps an address's oldest: with
        // A1, B1, B2 waiting, B1 replaces A1 (2 > 1) and B2 only ties.
        if (!justAnswered && waiting.from != sharedAddress_ && (!chosen || held[waiting.from] > held[chosen->from])) {
            chosen = &waiting;
        }
    }
    if (!chosen) {
        return false;
    }
    chosen->client->dropForRoom();
    return true;
}

ClientSlot::ClientSlot(std::shared_ptr<ClientPool> pool, boost::asio::ip::address from)
    : pool_(std::move(pool)), from_(std::move(from))
{
    ++pool_->held_[static_cast<std::size_t>(Place::Request)];
}

// The other slot is left with no pool, so its release() gives nothing back. Moving an optional
// would leave it engaged, hence the exchange: one slot alone may erase the list entry.
ClientSlot::ClientSlot(ClientSlot&& other) noexcept
    : pool_(std::move(other.pool_)), from_(std::move(other.from_)), place_(other.place_),
      waiting_(std::exchange(other.waiting_, std::nullopt))
{
}

void ClientSlot::awaitRequest(WaitingClient& client, bool answered)
{
    requestRead();
    if (pool_) {
        std::optional<std::chrono::steady_clock::time_point> answeredAt;
        if (answered) {
            answeredAt = std::chrono::steady_clock::now();
        }
        waiting_ = pool_->waiting_.insert(pool_->waiting_.end(), ClientPool::Waiting{&client, from_, answeredAt});
    }
}

void ClientSlot::requestRead()
{
    if (waiting_) {
        pool_->waiting_.erase(*waiting_);
        waiting_.reset();
    }
}

// On false nothing has changed: the slot keeps its count under Request and any waiting entry.
bool ClientSlot::moveTo(Place place)
{
    if (!pool_ || place_ != Place::Request) {
        return false;
    }
    std::size_t& held = pool_->held_[static_cast<std::size_t>(place)];
    if (held >= ClientPool::most(place)) {
        return false;
    }
    requestRead();
    --pool_->held_[static_cast<std::size_t>(Place::Request)];
    ++held;
    place_ = place;
    return true;
}

void ClientSlot::release()
{
    // Comes before the pool is let go, as the entry is erased through it. A second release() finds
    // no pool and does nothing.
    requestRead();
    if (pool_) {
        --pool_->held_[static_cast<std::size_t>(place_)];
        pool_.reset();
    }
}

WatchedWriter::WatchedWriter(boost::beast::tcp_stream& stream) : stream_(stream), watch_(stream.get_executor()) {}

void WatchedWriter::write(std::string_view bytes, const std::shared_ptr<void>& owner, Done done)
{
    // Only a view is kept, so the caller's bytes must stay unchanged until Done is called.
    rest_ = bytes;
    done_ = std::move(done);
    // A client that had taken in all it was sent has been idle, not stalled:
    // its time starts now.
    taken_ = takenIn();
    if (taken_ == handed_) {
        lastProgress_ = std::chrono::steady_clock::now();
    }
    // The stream's own timeout is off; the watch alone decides when a slow client is given up.
    stream_.expires_never();
    watch(owner);
    writeRest(owner);
}

void WatchedWriter::writeRest(const std::shared_ptr<void>& owner)
{
    stream_.async_write_some(boost::asio::buffer(rest_.data(), rest_.size()),
                             [this, owner](boost::beast::error_code error, std::size_t written) {
                                 handed_ += written;
                                 rest_.remove_prefix(written);
                                 if (!error && !rest_.empty()) {
                                     writeRest(owner);
                                     return;
                                 }
                                 // The watch is cancelled and done_ emptied before the call,
                                 // because Done may start the next write, which sets both again.
                                 watch_.cancel();
                                 std::exchange(done_, nullptr)(error);
                             });
}

void WatchedWriter::watch(const std::shared_ptr<void>& owner)
{
    watch_.expires_after(kWatchInterval);
    watch_.async_wait([this, owner](boost::beast::error_code error) {
        // A tick already queued when the timer is cancelled arrives without an error, so done_ is
        // checked too.
        if (error || !done_) {
            return;  // the write ended
        }
        const std::uint64_t taken = takenIn();
        const auto now = std::chrono::steady_clock::now();
        if (taken != taken_) {
            taken_ = taken;
            lastProgress_ = now;
        }
        if (now - lastProgress_ >= kStallTimeout) {
            closeStream(stream_);  // the write pending fails, and its owner ends
            return;
        }
        watch(owner);
    });
}

std::uint64_t WatchedWriter::takenIn() const
{
    const std::uint64_t held = unacknowledgedBytes(stream_.socket());
    // With 1000 bytes handed over and 300 unacknowledged, 700 are taken in. The min keeps the
    // unsigned difference from wrapping when more is held than was counted here.
    return handed_ - std::min(held, handed_);
}

void sendAtOnce(boost::asio::ip::tcp::socket& socket)
{
    boost::beast::error_code ignored;  // a client already gone needs no answer
    socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
}

std::string headerText(const HttpResponse& response)
{
    std::ostringstream text;
    text << response.base();
    return text.str();
}

void closeSocket(boost::asio::ip::tcp::socket& socket)
{
    boost::beast::error_code ignored;
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    socket.close(ignored);
}

void closeStream(boost::beast::tcp_stream& stream)
{
    closeSocket(stream.socket());
}

}  // namespace log_view
