#include "client_connection.h"

#include <boost/beast/http/write.hpp>
#include <sstream>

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
