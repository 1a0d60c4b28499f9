/*
 * Keeps the pool's count of open places and its oldest-first waiting list, both changed through
 * the slots. Building a slot adds to the count, awaitRequest() puts it on the list, requestRead()
 * takes it off, and release() undoes both. The pool's own methods only call dropForRoom() and
 * leave the list entry for the slot to erase.
 */
#include "client_connection.h"

#include <algorithm>
#include <boost/beast/http/write.hpp>
#include <sstream>
#include <utility>

bool ClientPool::makeRoom()
{
    if (waiting_.empty()) {
        return false;
    }
    // The oldest: a real client's request arrives whole, within moments of its
    // connection, so the one waiting longest is the likeliest to be trickling.
    waiting_.front().client->dropForRoom();
    return true;
}

void ClientPool::makeRoomFrom(const boost::asio::ip::address& from)
{
    // Without a shared address the empty optional equals no address, and the limit holds for
    // everyone.
    if (from == sharedAddress_) {
        return;
    }
    const auto sameAddress = [&from](const Waiting& waiting) { return waiting.from == from; };
    if (static_cast<std::size_t>(std::count_if(waiting_.begin(), waiting_.end(), sameAddress)) >=
        kMaxWaitingPerAddress) {
        std::find_if(waiting_.begin(), waiting_.end(), sameAddress)->client->dropForRoom();
    }
}

ClientSlot::ClientSlot(std::shared_ptr<ClientPool> pool, boost::asio::ip::address from)
    : pool_(std::move(pool)), from_(std::move(from))
{
    ++pool_->open_;
}

// A moved-from optional still holds a value, so the exchange empties it: otherwise the old slot's
// destructor would reach through its null pool_.
ClientSlot::ClientSlot(ClientSlot&& other) noexcept
    : pool_(std::move(other.pool_)), from_(std::move(other.from_)),
      waiting_(std::exchange(other.waiting_, std::nullopt))
{
}

void ClientSlot::awaitRequest(WaitingClient& client)
{
    requestRead();
    if (pool_) {
        // Before joining the list, so this connection is never the one picked.
        pool_->makeRoomFrom(from_);
        waiting_ = pool_->waiting_.insert(pool_->waiting_.end(), ClientPool::Waiting{&client, from_});
    }
}

void ClientSlot::requestRead()
{
    if (waiting_) {
        pool_->waiting_.erase(*waiting_);
        waiting_.reset();
    }
}

void ClientSlot::release()
{
    requestRead();
    if (pool_) {
        --pool_->open_;
        pool_.reset();
    }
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
