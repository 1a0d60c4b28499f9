// What every kind of client connection shares: its place among the clients,
// how its writes are watched, and how it ends.
//
// Threads: everything here lives on the io thread, which alone touches a
// pool, a slot or a connection's socket; nothing here blocks.
#pragma once

#include <array>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "log_view/routes.h"

namespace log_view {

// A client that takes in nothing of what was sent to it for this long, while
// more waits for it, is dropped. Bytes the kernel holds for the client do
// not count as taken in: a slow but steady reader is never cut, however
// much its buffers hold.
constexpr std::chrono::seconds kStallTimeout{30};

// A connection that is waiting for a request (its first, or the next on a
// kept-alive connection); it can be closed to make room for another.
class WaitingClient {
public:
    virtual void dropForRoom() = 0;

protected:
    ~WaitingClient() = default;
};

// What a connection's place is held for.
enum class Place {
    Request,   // a request being read or answered
    Live,      // a page's live updates, for as long as it is open
    Download,  // a CSV being sent, for as long as the client takes to read it
};

// The places of every client connection, by kind: the streamed answers
// (live updates, CSV downloads) last as long as the client likes and so are
// counted apart from requests and from each other, so that no number of
// open pages locks a request or a download out. Of the connections waiting
// for a request, when room is needed, the one closed is of the address that
// holds the most such places, the longest waiting of those, and never one
// answered less than a moment ago (a browser sends its next request on it
// at once): a trickle from one machine closes no other machine's
// connection, and ten pages opened at once from one address all load whole.
class ClientPool {
public:
    // Requests: a browser opens six connections to a server at most, so ten
    // pages from one machine loading at once fit, with room to spare.
    static constexpr std::size_t kMaxRequests = 128;
    // Live updates: a page holds one while it is open.
    static constexpr std::size_t kMaxLive = 256;
    static constexpr std::size_t kMaxDownloads = 64;
    // A connection answered less than this long ago is not closed for room.
    static constexpr std::chrono::seconds kReuseMoment{2};

    // `sharedAddress`: the trusted proxy's, which every client behind it
    // shares. Its connections waiting for their first request are never the
    // ones closed for room: the proxy passes a request on only once it has
    // it whole, so they do not trickle, and all its clients' would count as
    // one address's. After a request, a connection counts as the client the
    // proxy named (ClientSlot::countAs).
    explicit ClientPool(std::optional<boost::asio::ip::address> sharedAddress = std::nullopt)
        : sharedAddress_(std::move(sharedAddress))
    {
    }

    bool full() const { return held_[0] >= kMaxRequests; }
    // Closes a connection waiting for a request, as above; false when none may be.
    bool makeRoom();

private:
    friend class ClientSlot;
    struct Waiting {
        WaitingClient* client;
        boost::asio::ip::address from;
        std::optional<std::chrono::steady_clock::time_point> answeredAt;
    };

    static std::size_t most(Place place);

    std::optional<boost::asio::ip::address> sharedAddress_;
    std::array<std::size_t, 3> held_{};  // by Place
    std::list<Waiting> waiting_;         // oldest first
};

// A client's place in the pool, from its accept to its last byte.
class ClientSlot {
public:
    ClientSlot(std::shared_ptr<ClientPool> pool, boost::asio::ip::address from);
    ClientSlot(const ClientSlot&) = delete;
    ClientSlot& operator=(const ClientSlot&) = delete;
    ClientSlot(ClientSlot&& other) noexcept;
    ClientSlot& operator=(ClientSlot&& other) = delete;
    ~ClientSlot() { release(); }

    // While the connection waits for a request, the pool may close it for
    // room; `answered`: it has just been answered (kept alive).
    void awaitRequest(WaitingClient& client, bool answered);
    void requestRead();
    // Its next waits count as `client`'s (one a proxy names).
    void countAs(boost::asio::ip::address client) { from_ = std::move(client); }
    // Moves the connection from a request's place to a streamed answer's;
    // false, and still a request's, when every such place is taken.
    bool moveTo(Place place);
    // Gives the place up at once (the connection is being closed).
    void release();

private:
    std::shared_ptr<ClientPool> pool_;
    boost::asio::ip::address from_;
    Place place_ = Place::Request;
    std::optional<std::list<ClientPool::Waiting>::iterator> waiting_;
};

// Sends bytes to a client and closes its connection when it has taken in
// nothing for kStallTimeout while bytes waited for it: it counts what the
// client acknowledged (what was handed to the kernel less what the kernel
// still holds), not what fits in the buffers. One write at a time; owned by
// the connection, on the io thread.
class WatchedWriter {
public:
    using Done = std::function<void(boost::beast::error_code)>;

    explicit WatchedWriter(boost::beast::tcp_stream& stream);
    // Sends `bytes` (which must stay until `done` is called) whole, then
    // calls `done`, with an error when the connection failed or was dropped.
    // `owner` keeps the connection alive until then.
    void write(std::string_view bytes, const std::shared_ptr<void>& owner, Done done);

private:
    void writeRest(const std::shared_ptr<void>& owner);
    void watch(const std::shared_ptr<void>& owner);
    std::uint64_t takenIn() const;

    boost::beast::tcp_stream& stream_;
    boost::asio::steady_timer watch_;
    std::string_view rest_;
    Done done_;
    std::uint64_t handed_ = 0;  // bytes handed to the kernel since the connection began
    std::uint64_t taken_ = 0;   // of those, acknowledged by the client at the last look
    std::chrono::steady_clock::time_point lastProgress_;
};

// Answers are sent as they are made: a small one is not held back waiting
// for the client to acknowledge the last.
void sendAtOnce(boost::asio::ip::tcp::socket& socket);
// Bytes the kernel still holds for the client, not acknowledged; 0 where the
// system cannot tell (then what was handed to the kernel counts as taken).
std::uint64_t unacknowledgedBytes(boost::asio::ip::tcp::socket& socket);

// The status line and headers of `response`, as they are sent.
std::string headerText(const HttpResponse& response);
// Ends the connection; whatever was pending on it fails. Its errors are
// dropped: the client is gone either way.
void closeSocket(boost::asio::ip::tcp::socket& socket);
void closeStream(boost::beast::tcp_stream& stream);

}  // namespace log_view
