#include <sys/ioctl.h>

#include "log_view/client_connection.h"

namespace log_view {

// Linux's TIOCOUTQ on a TCP socket (SIOCOUTQ) is what was written and the
// peer has not acknowledged: unsent and in flight alike.
std::uint64_t unacknowledgedBytes(boost::asio::ip::tcp::socket& socket)
{
    int held = 0;
    if (::ioctl(socket.native_handle(), TIOCOUTQ, &held) != 0 || held < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(held);
}

}  // namespace log_view
