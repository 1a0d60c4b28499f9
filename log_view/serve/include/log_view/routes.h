// What log-view answers: a fixed set of routes, each answered from memory
// (the compiled-in page, the readings' summaries) or from the followed log
// itself (a range's readings); no part of a request ever names a file.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/status.hpp>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "log_view/host_check.h"
#include "log_view/http_message.h"
#include "log_view/log_follower.h"
#include "log_view/login.h"
#include "log_view/time_marks.h"

namespace log_view {

// Answers too long to build whole are sent by the server as the log grows
// (the live updates) or in pieces (the CSV).
enum class Streamed {
    No,
    Events,
    Csv
};

// Readings [begin, end) by index from 0; an end past the run's is cut to it.
struct ReadingSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
};

struct Reply {
    HttpResponse response;  // for a streamed reply, its header only
    Streamed streamed = Streamed::No;
    ReadingSpan csvReadings;  // the CSV's readings: the whole run unless a range was asked for
    // When set, the answer is read back from the log: this makes the whole
    // reply, on a worker thread, from a frozen store (it touches nothing the
    // io thread owns), and may block on the disk.
    std::function<Reply()> readBack;
};

// Who may be answered: by which names, with which token, and the one proxy
// whose word on the client (X-Forwarded-For, -Host, -Proto) is taken.
struct Access {
    HostCheck hostCheck;
    Login login;
    std::optional<boost::asio::ip::address> trustedProxy;
};

class Routes {
public:
    Routes(const LogFollower& follower, const TimeMarks& arrivals, Access access);

    // `peer`: the address the connection comes from.
    Reply answer(const HttpRequest& request, const boost::asio::ip::address& peer) const;
    // The client behind `peer`: the one the trusted proxy names, else `peer`.
    boost::asio::ip::address client(const HttpRequest& request, const boost::asio::ip::address& peer) const;
    const std::optional<boost::asio::ip::address>& trustedProxy() const { return access_.trustedProxy; }

private:
    // The one place that maps a path to its answer.
    Reply dispatch(std::string_view path, std::string_view query) const;
    Reply range(std::string_view query, bool times) const;
    Reply csv(std::string_view query) const;
    bool fromProxy(const boost::asio::ip::address& peer) const;

    const LogFollower& follower_;
    const TimeMarks& arrivals_;
    Access access_;
};

// The headers every answer carries, and a plain-text answer with `status`.
void addCommonHeaders(HttpResponse& response);
Reply textReply(boost::beast::http::status status, std::string text);

}  // namespace log_view
