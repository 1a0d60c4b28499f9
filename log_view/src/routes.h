// What log-view answers: a fixed set of routes, each answered from memory
// (the compiled-in page, the readings' summaries) or from the followed log
// itself (a range's readings); no part of a request ever names a file.
#pragma once

#include <boost/beast/http/status.hpp>
#include <string_view>

#include "log_view/host_check.h"
#include "log_view/http_message.h"
#include "log_view/log_follower.h"

// Answers too long to build whole are sent by the server as the log grows
// (the live updates) or in pieces (the CSV).
enum class Streamed {
    No,
    Events,
    Csv
};

struct Reply {
    HttpResponse response;  // for a streamed reply, its header only
    Streamed streamed = Streamed::No;
};

class Routes {
public:
    Routes(const LogFollower& follower, HostCheck hostCheck);

    Reply answer(const HttpRequest& request) const;

private:
    // The one place that maps a path to its answer.
    Reply dispatch(std::string_view path, std::string_view query) const;
    Reply range(std::string_view query) const;

    const LogFollower& follower_;
    HostCheck hostCheck_;
};

// The headers every answer carries, and a plain-text answer with `status`.
void addCommonHeaders(HttpResponse& response);
Reply textReply(boost::beast::http::status status, std::string text);
