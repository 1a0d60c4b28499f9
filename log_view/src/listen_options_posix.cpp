#include "log_view/listen_options.h"

// Here SO_REUSEADDR only lets a restarted log-view bind while connections of
// the last one linger in TIME_WAIT; a port another program listens on stays
// refused, which is what a second log-view must see.
void allowQuickRestart(boost::asio::ip::tcp::acceptor& acceptor)
{
    acceptor.set_option(boost::asio::socket_base::reuse_address(true));
}
