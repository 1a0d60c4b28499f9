// The asio header brings in <winsock2.h>, which must come before any <windows.h>.
#include "log_view/listen_options.h"

// Windows lets a socket with SO_REUSEADDR take over a port in use, so that is
// never set; SO_EXCLUSIVEADDRUSE makes sure no other program shares the port.
void allowQuickRestart(boost::asio::ip::tcp::acceptor& acceptor)
{
    using Exclusive = boost::asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    acceptor.set_option(Exclusive(true));
}
