// What every kind of client connection shares: its place among the clients,
// how long a write may wait, and how it ends.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "routes.h"

// A client that takes in nothing of an answer for this long is dropped.
constexpr std::chrono::seconds kWriteTimeout{30};

// A connection that is still reading a client's request; it can be closed
// to make room for another.
class WaitingClient {
public:
    virtual void dropForRoom() = 0;

protected:
    ~WaitingClient() = default;
};

// Every client connection, and, in the order they began, those still waiting
// for the rest of a request: a client that sends its request slowly takes a
// place only until someone else needs it, and one address holds only so many
// places waiting, so that one machine's trickle closes no other's connections.
class ClientPool {
public:
    // Pages and downloads alike; past this a connection must make room or be
    // turned away. A lab's hundred pages open at once, each with its live
    // stream and a zoom or download under way, fit with room to spare; each
    // is a socket and a few kilobytes.
    static constexpr std::size_t kMaxClients = 256;
    // A browser opens six connections to a server at most.
    static constexpr std::size_t kMaxWaitingPerAddress = 16;

    // `sharedAddress`: the trusted proxy's, which every client behind it
    // shares, so no per-address limit falls on it.
    explicit ClientPool(std::optional<boost::asio::ip::address> sharedAddress = std::nullopt)
        : sharedAddress_(std::move(sharedAddress))
    {
    }

    bool full() const { return open_ >= kMaxClients; }
    // Closes the connection that has waited longest for a request; false when
    // every connection is busy with an answer.
    bool makeRoom();

private:
    friend class ClientSlot;
    struct Waiting {
        WaitingClient* client;
        boost::asio::ip::address from;
    };
    // Closes the connection from `from` that has waited longest, when that
    // address already holds its share of waiting places.
    void makeRoomFrom(const boost::asio::ip::address& from);

    std::optional<boost::asio::ip::address> sharedAddress_;
    std::size_t open_ = 0;
    std::list<Waiting> waiting_;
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

    // While the connection waits for a request, the pool may close it for room.
    void awaitRequest(WaitingClient& client);
    void requestRead();
    // Its next waits count as `client`'s (one a proxy names).
    void countAs(boost::asio::ip::address client) { from_ = std::move(client); }
    // Gives the place up at once (the connection is being closed).
    void release();

private:
    std::shared_ptr<ClientPool> pool_;
    boost::asio::ip::address from_;
    std::optional<std::list<ClientPool::Waiting>::iterator> waiting_;
};

// The status line and headers of `response`, as they are sent.
std::string headerText(const HttpResponse& response);
// Ends the connection; whatever was pending on it fails. Its errors are
// dropped: the client is gone either way.
void closeSocket(boost::asio::ip::tcp::socket& socket);
void closeStream(boost::beast::tcp_stream& stream);
