// The whole run as CSV (/log.csv), sent a piece at a time.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>

#include "log_view/client_connection.h"
#include "log_view/log_follower.h"
#include "log_view/read_back_pool.h"

namespace log_view {

// Sends `header`, then the rows of `readings` of the run as it is now (an
// end past it cut to it), each piece once the client has taken the one
// before, its rows read back on `readBack`'s threads; a new run starting
// meanwhile cuts it short.
void streamCsv(boost::beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower, ReadBackPool& readBack,
               const HttpResponse& header, ReadingSpan readings);

}  // namespace log_view
