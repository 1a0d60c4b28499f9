#include "log_view/request_reader.h"

#include <boost/beast/http/error.hpp>
#include <cstdint>
#include <limits>

namespace log_view {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The request line and headers together; the page's requests take a few hundred bytes.
constexpr std::size_t kMaxHeaderBytes = std::size_t{8} * 1024;
// Only methods that are refused anyway may carry a body: a small one is read
// and set aside, so that the connection goes on, a large one refused.
constexpr std::uint64_t kMaxBodyBytes = 1024;

bool carriesBody(const http::request_parser<http::string_body>& parser)
{
    return parser.chunked() || parser.content_length().value_or(0) > 0;
}

}  // namespace

RequestReader::RequestReader()
{
    parser_.header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
    // The body's length is judged with the rest of the header, below. (No
    // limit is not "none" here: Beast 1.74 takes any length to exceed none.)
    parser_.body_limit(std::numeric_limits<std::uint64_t>::max());
    // The parser stops once the header is whole, so that the request is judged
    // by its header before any of a body is parsed.
    parser_.eager(false);
}

// The bytes are counted here as well: the parser's own header limit applies
// only to the part it has not yet parsed, so many small headers would slip
// past it.
RequestReader::Progress RequestReader::take(beast::flat_buffer& buffer)
{
    beast::error_code error;
    if (buffer.size() > 0) {
        const std::size_t used = parser_.put(buffer.data(), error);
        buffer.consume(used);
        consumed_ += used;
    }
    const std::size_t seen = consumed_ + buffer.size();
    // Until the header is judged: once it is whole, the parser has stopped at
    // its end, so what it consumed is the header.
    const std::size_t headerBytes = parser_.is_header_done() ? consumed_ : seen;
    if (error == http::error::header_limit || (!headerJudged_ && headerBytes > kMaxHeaderBytes)) {
        return refuse(http::status::request_header_fields_too_large, "The request's headers are too large.");
    }
    if (error == http::error::body_limit || (headerJudged_ && seen > kMaxHeaderBytes + kMaxBodyBytes)) {
        return refuse(http::status::payload_too_large, "The request's body is too large.");
    }
    if (error && error != http::error::need_more) {
        return refuse(http::status::bad_request, "That is not an HTTP request.");
    }
    if (!parser_.is_header_done()) {
        return Progress::NeedMore;
    }
    if (!headerJudged_) {
        return judgeHeader(buffer);
    }
    return parser_.is_done() ? Progress::Complete : Progress::NeedMore;
}

RequestReader::Progress RequestReader::judgeHeader(beast::flat_buffer& buffer)
{
    headerJudged_ = true;
    if (!carriesBody(parser_)) {
        return Progress::Complete;
    }
    if (parser_.content_length().value_or(0) > kMaxBodyBytes) {
        return refuse(http::status::payload_too_large, "The request's body is too large.");
    }
    const http::verb method = parser_.get().method();
    if (method == http::verb::get || method == http::verb::head) {
        return refuse(http::status::bad_request, "A GET or HEAD request carries no body.");
    }
    if (parser_.chunked()) {
        // Answered from its header, and the connection closed: a chunked body
        // (and a trailer, whose fields are no header's) is never parsed.
        bodyLeftUnread_ = true;
        return Progress::Complete;
    }
    parser_.body_limit(kMaxBodyBytes);
    parser_.eager(true);
    return take(buffer);
}

RequestReader::Progress RequestReader::refuse(http::status status, std::string text)
{
    refusal_ = status;
    refusalText_ = std::move(text);
    return Progress::Refused;
}

}  // namespace log_view
