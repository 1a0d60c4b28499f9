#include "log_view/client_connection.h"

namespace log_view {

// Windows tells no socket's unacknowledged bytes: what was handed to the
// kernel counts as taken in, so a client is dropped once the kernel's
// buffers stay full for the whole time.
std::uint64_t unacknowledgedBytes(boost::asio::ip::tcp::socket& /*socket*/)
{
    return 0;
}

}  // namespace log_view
