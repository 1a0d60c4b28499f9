// One request read from a client's bytes as they come, under log-view's
// limits: its header whole, then its body, if it may have one. No sockets
// here: what comes in and what it makes are all there is.
#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/status.hpp>
#include <cstddef>
#include <string>

#include "log_view/http_message.h"

namespace log_view {

class RequestReader {
public:
    enum class Progress {
        NeedMore,  // read more from the client and take again
        Refused,   // answer refusal() and close
        Complete,  // answer request()
    };

    RequestReader();

    // Takes from `buffer` what belongs to this request; what a client sent
    // ahead stays there for the next one.
    Progress take(boost::beast::flat_buffer& buffer);

    // Once Complete: the request as its header gave it (any body set aside).
    const HttpRequest& request() const { return parser_.get(); }
    // Once Complete: its body was never read (a chunked one), so the
    // connection cannot carry another request.
    bool bodyLeftUnread() const { return bodyLeftUnread_; }
    // Once Refused: the status and the words.
    boost::beast::http::status refusal() const { return refusal_; }
    const std::string& refusalText() const { return refusalText_; }

private:
    Progress refuse(boost::beast::http::status status, std::string text);
    Progress judgeHeader(boost::beast::flat_buffer& buffer);

    boost::beast::http::request_parser<boost::beast::http::string_body> parser_;
    std::size_t consumed_ = 0;
    bool headerJudged_ = false;
    bool bodyLeftUnread_ = false;
    boost::beast::http::status refusal_ = boost::beast::http::status::bad_request;
    std::string refusalText_;
};

}  // namespace log_view
