// What every kind of client connection shares: its place in the count of
// clients, how long a write may wait, and how it ends.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "routes.h"

// A client that takes in nothing of an answer for this long is dropped.
constexpr std::chrono::seconds kWriteTimeout{30};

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

// The status line and headers of `response`, as they are sent.
std::string headerText(const HttpResponse& response);
// Ends the connection; whatever was pending on it fails. Its errors are
// dropped: the client is gone either way.
void closeSocket(boost::asio::ip::tcp::socket& socket);
void closeStream(boost::beast::tcp_stream& stream);
