// Requests read from their bytes as a client's socket may deliver them:
// whole, a byte at a time, and cut once at every place. Each way gives the
// same outcome (Beast's parser has asserts that tiny pieces can trip, which
// the sanitizer build shows).
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "log_view/request_reader.h"

namespace log_view {

namespace {

namespace http = boost::beast::http;
using Progress = RequestReader::Progress;

struct ReadCase {
    const char* name;
    std::string bytes;
    Progress outcome;
    http::status refusal;  // when Refused
    bool bodyLeftUnread;   // when Complete
    std::string leftOver;  // what stays for the next request
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string caseName(const testing::TestParamInfo<ReadCase>& info)
{
    return info.param.name;
}

const char kHost[] = "Host: 127.0.0.1:8740\r\n";
// The start of a TLS handshake, as a client that takes log-view for HTTPS sends.
const char kTlsHello[] = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n";

const ReadCase kReadCases[] = {
    {"Get", std::string("GET / HTTP/1.1\r\n") + kHost + "\r\n", Progress::Complete, {}, false, ""},
    {"GetWithTheNextRequestBehind",
     std::string("GET / HTTP/1.1\r\n") + kHost + "\r\nGET /a",
     Progress::Complete,
     {},
     false,
     "GET /a"},
    {"GetWithAnEmptyBody",
     std::string("GET / HTTP/1.1\r\n") + kHost + "Content-Length: 0\r\n\r\n",
     Progress::Complete,
     {},
     false,
     ""},
    {"GetWithABody", std::string("GET / HTTP/1.1\r\n") + kHost + "Content-Length: 3\r\n\r\nabc", Progress::Refused,
     http::status::bad_request, false, "abc"},
    {"HeadChunked", std::string("HEAD / HTTP/1.1\r\n") + kHost + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
     Progress::Refused, http::status::bad_request, false, "0\r\n\r\n"},
    {"PostWithASmallBody",
     std::string("POST / HTTP/1.1\r\n") + kHost + "Content-Length: 3\r\n\r\nx=1GET",
     Progress::Complete,
     {},
     false,
     "GET"},
    {"PostWithALargeBody", std::string("POST / HTTP/1.1\r\n") + kHost + "Content-Length: 5000\r\n\r\n",
     Progress::Refused, http::status::payload_too_large, false, ""},
    {"PostChunkedWithATrailer",
     std::string("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n") + kHost + "\r\n",
     Progress::Complete,
     {},
     true,
     std::string("3\r\nabc\r\n0\r\n") + kHost + "\r\n"},
    {"HeaderTooLarge", "GET / HTTP/1.1\r\nX-A: " + std::string(8500, 'a') + "\r\n\r\n", Progress::Refused,
     http::status::request_header_fields_too_large, false, ""},
    {"ManySmallHeaders",
     "GET / HTTP/1.1\r\n" +
         [] {
             std::string many;
             for (int i = 0; i < 1100; ++i) {
                 many += "X-A: b\r\n";
             }
             return many;
         }() +
         "\r\n",
     Progress::Refused, http::status::request_header_fields_too_large, false, ""},
    {"NotHttp", std::string(kTlsHello, sizeof kTlsHello - 1), Progress::Refused, http::status::bad_request, false, ""},
};

struct Delivery {
    Progress progress = Progress::NeedMore;
    std::string notYetDelivered;  // the pieces after the one the reader was done with
};

// Feeds `pieces` in turn, as reads would deliver them, until the reader is done.
Delivery readInPieces(RequestReader& reader, const std::vector<std::string>& pieces, boost::beast::flat_buffer& buffer)
{
    Delivery delivery;
    std::size_t given = 0;
    while (given < pieces.size() && delivery.progress == Progress::NeedMore) {
        const std::string& piece = pieces[given++];
        auto space = buffer.prepare(piece.size());
        std::memcpy(space.data(), piece.data(), piece.size());
        buffer.commit(piece.size());
        delivery.progress = reader.take(buffer);
    }
    for (; given < pieces.size(); ++given) {
        delivery.notYetDelivered += pieces[given];
    }
    return delivery;
}

std::vector<std::vector<std::string>> waysToDeliver(const std::string& bytes)
{
    std::vector<std::vector<std::string>> ways{{bytes}};
    std::vector<std::string> oneByOne;
    for (char byte : bytes) {
        oneByOne.emplace_back(1, byte);
    }
    ways.push_back(oneByOne);
    // Every place in a short request; in a long one, enough places to land in
    // every part of it (request line, fields, their ends, the body).
    constexpr std::size_t kMostCuts = 512;
    const std::size_t step = bytes.size() / kMostCuts + 1;
    for (std::size_t cut = 1; cut < bytes.size(); cut += step) {
        ways.push_back({bytes.substr(0, cut), bytes.substr(cut)});
    }
    return ways;
}

class RequestReading : public testing::TestWithParam<ReadCase> {};

TEST_P(RequestReading, EveryWayOfDeliveringTheBytesGivesTheSameOutcome)
{
    const ReadCase& c = GetParam();
    for (const std::vector<std::string>& pieces : waysToDeliver(c.bytes)) {
        SCOPED_TRACE("first piece of " + std::to_string(pieces.front().size()) + " bytes, " +
                     std::to_string(pieces.size()) + " pieces");
        RequestReader reader;
        boost::beast::flat_buffer buffer;
        const Delivery delivery = readInPieces(reader, pieces, buffer);
        ASSERT_EQ(delivery.progress, c.outcome);
        if (delivery.progress == Progress::Refused) {
            EXPECT_EQ(reader.refusal(), c.refusal);
            continue;  // the connection ends: what is left over is never read
        }
        EXPECT_EQ(reader.bodyLeftUnread(), c.bodyLeftUnread);
        EXPECT_EQ(boost::beast::buffers_to_string(buffer.data()) + delivery.notYetDelivered, c.leftOver);
    }
}

TEST(RequestReading, OnlyTheHeaderNamesTheHost)
{
    RequestReader reader;
    boost::beast::flat_buffer buffer;
    const std::string bytes = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nHost: 127.0.0.1:8740\r\n\r\n";
    ASSERT_EQ(readInPieces(reader, {bytes}, buffer).progress, Progress::Complete);
    EXPECT_EQ(reader.request().count(http::field::host), 0U);
}

INSTANTIATE_TEST_SUITE_P(Bytes, RequestReading, testing::ValuesIn(kReadCases), caseName);

}  // namespace

}  // namespace log_view
