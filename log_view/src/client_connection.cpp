#include "client_connection.h"

#include <boost/beast/http/write.hpp>
#include <sstream>

std::string headerText(const HttpResponse& response)
{
    std::ostringstream text;
    text << response.base();
    return text.str();
}

void closeStream(boost::beast::tcp_stream& stream)
{
    boost::beast::error_code ignored;
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    stream.socket().close(ignored);
}
