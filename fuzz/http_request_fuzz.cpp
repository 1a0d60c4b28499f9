// What a client sends log-view, as its connections take it: bytes in pieces
// into its request reader (Beast's parser under log-view's limits), each
// request read answered by the routes, keep-alive requests one after another.
// Every answer and refusal must be one log-view gives, and every /api/range
// answer must hold exactly the readings that a plain walk over the run's
// readings finds.
//
// Input: one byte that chooses the run (no readings, a few, or enough to
// span many blocks of the store, or a few behind the login with the client
// the trusted proxy), one that chooses the size of the pieces the bytes
// arrive in, then the bytes. Behind the login, a request is answered only
// when it carries the token.
#include <algorithm>
#include <array>
#include <boost/beast/core/flat_buffer.hpp>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "log_view/host_check.h"
#include "log_view/log_follower.h"
#include "log_view/request_reader.h"
#include "log_view/routes.h"

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

using log_view::Access;
using log_view::HostCheck;
using log_view::HttpRequest;
using log_view::LogFollower;
using log_view::Login;
using log_view::Reply;
using log_view::RequestReader;
using log_view::Routes;
using log_view::Streamed;
using log_view::TimeMarks;

constexpr std::uint16_t kPort = 8740;
constexpr char kBoundAddress[] = "127.0.0.1";
constexpr char kToken[] = "fuzz-token-0123456789";
// As /api/range answers: up to this many readings a column come whole.
constexpr std::uint64_t kWholeReadingsPerColumn = 2;
constexpr std::int64_t kHundredthsPerDegree = 100;

struct TrueReading {
    std::int32_t hundredths;
    int value;
};

// A run with ties (flat stretches, where the first of equal extremes counts)
// and lone spikes to both ends of both ranges.
std::vector<TrueReading> madeUpRun(std::size_t count)
{
    constexpr std::uint32_t kMultiplier = 1664525;
    constexpr std::uint32_t kIncrement = 1013904223;
    constexpr std::size_t kHighSpikeEvery = 997;
    constexpr std::size_t kLowSpikeEvery = 1009;
    std::vector<TrueReading> run;
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * kMultiplier + kIncrement;
        TrueReading reading{static_cast<std::int32_t>(2000 + (state >> 24) % 7 * 50),
                            static_cast<int>((state >> 16) % 4)};
        if (i % kHighSpikeEvery == kHighSpikeEvery - 1) {
            reading = {1638300, 255};
        } else if (i % kLowSpikeEvery == kLowSpikeEvery - 1) {
            reading = {0, 0};
        }
        run.push_back(reading);
    }
    return run;
}

std::string hundredthsText(std::int64_t hundredths)
{
    const std::int64_t cents = hundredths % kHundredthsPerDegree;
    return std::to_string(hundredths / kHundredthsPerDegree) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

std::string logOf(const std::vector<TrueReading>& run)
{
    std::string log;
    for (const TrueReading& reading : run) {
        const std::string value = std::to_string(reading.value);
        log += hundredthsText(reading.hundredths) + "\n" + std::string(3 - value.size(), ' ') + value + "\n";
    }
    return log;
}

// One run, as log-view serves it once it has read the whole log.
struct ServedRun {
    // `login`: behind the login, the client (kBoundAddress) the trusted proxy.
    ServedRun(const std::string& name, std::size_t count, bool login)
        : readings(madeUpRun(count)), follower(fuzz::scratchFolder() + "/" + name),
          routes(follower, arrivals,
                 login ? Access{HostCheck({kBoundAddress}, kPort), Login(kToken, kPort),
                                boost::asio::ip::make_address(kBoundAddress)}
                       : Access{HostCheck({kBoundAddress}, kPort), Login(), std::nullopt}),
          login(login)
    {
        fuzz::writeFile(follower.path(), logOf(readings));
        while (follower.poll()) {
        }
        fuzz::require(follower.readings().size() == readings.size(), "log-view did not read the whole made-up run");
    }

    std::vector<TrueReading> readings;
    LogFollower follower;
    TimeMarks arrivals;  // none: every reading was there before
    Routes routes;
    bool login;
};

// 20,000: blocks of the store at two levels, and more than it keeps in memory.
constexpr std::array<std::size_t, 3> kRunSizes = {0, 7, 20'000};

const ServedRun& servedRun(std::uint8_t choice)
{
    static const std::array<std::unique_ptr<ServedRun>, kRunSizes.size() + 1> kRuns = {
        std::make_unique<ServedRun>("none.txt", kRunSizes[0], false),
        std::make_unique<ServedRun>("few.txt", kRunSizes[1], false),
        std::make_unique<ServedRun>("many.txt", kRunSizes[2], false),
        std::make_unique<ServedRun>("login.txt", kRunSizes[1], true),
    };
    return *kRuns[choice % kRuns.size()];
}

// ---- /api/range, found the plain way ----------------------------------------

struct RangeAsked {
    std::uint64_t from;
    std::uint64_t to;
    std::uint64_t columns;
};

std::optional<std::uint64_t> digitsNumber(std::string_view text)
{
    std::uint64_t number = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool digitsOnly = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (text.empty() || !digitsOnly || error != std::errc() || stop != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// from, to and columns, each once and all digits, and nothing else.
std::optional<RangeAsked> rangeAsked(std::string_view target)
{
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view query = target.substr(mark + 1);
    std::map<std::string, std::uint64_t> given;
    std::size_t pairs = 0;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        const std::optional<std::uint64_t> number =
            equals == std::string_view::npos ? std::nullopt : digitsNumber(pair.substr(equals + 1));
        if (!number) {
            return std::nullopt;
        }
        given[std::string(pair.substr(0, equals))] = *number;
        ++pairs;
        // A last "&" with nothing after it ends the query as well.
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    if (pairs != 3 || given.size() != 3 || given.count("from") + given.count("to") + given.count("columns") != 3) {
        return std::nullopt;
    }
    return RangeAsked{given["from"], given["to"], given["columns"]};
}

template <typename Better>
std::uint64_t firstBest(const std::vector<TrueReading>& run, std::uint64_t begin, std::uint64_t end, Better better)
{
    std::uint64_t best = begin;
    for (std::uint64_t i = begin + 1; i < end; ++i) {
        if (better(run[i], run[best])) {
            best = i;
        }
    }
    return best;
}

// The readings (indices from 0) a range of `asked` should show: all of them,
// or each column's first lowest and highest temperature and value.
std::vector<std::uint64_t> expectedIndices(const std::vector<TrueReading>& run, const RangeAsked& asked, bool& every)
{
    const std::uint64_t begin = std::min<std::uint64_t>(asked.from - 1, run.size());
    const std::uint64_t end = std::min<std::uint64_t>(asked.to, run.size());
    std::vector<std::uint64_t> indices;
    every = end - begin <= kWholeReadingsPerColumn * asked.columns;
    if (every) {
        for (std::uint64_t i = begin; i < end; ++i) {
            indices.push_back(i);
        }
        return indices;
    }
    const std::uint64_t count = end - begin;
    for (std::uint64_t column = 0; column < asked.columns; ++column) {
        const std::uint64_t first = begin + column * count / asked.columns;
        const std::uint64_t last = begin + (column + 1) * count / asked.columns;
        if (first == last) {
            continue;
        }
        std::vector<std::uint64_t> found = {
            firstBest(run, first, last, [](auto a, auto b) { return a.hundredths < b.hundredths; }),
            firstBest(run, first, last, [](auto a, auto b) { return a.hundredths > b.hundredths; }),
            firstBest(run, first, last, [](auto a, auto b) { return a.value < b.value; }),
            firstBest(run, first, last, [](auto a, auto b) { return a.value > b.value; }),
        };
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        indices.insert(indices.end(), found.begin(), found.end());
    }
    return indices;
}

// The items of the JSON array under `key` in `json`, as written.
std::vector<std::string> jsonArray(const std::string& json, const std::string& key)
{
    const std::string start = "\"" + key + "\":[";
    const std::size_t at = json.find(start);
    fuzz::require(at != std::string::npos, "no " + key + " in " + json.substr(0, 200));
    const std::size_t first = at + start.size();
    const std::string items = json.substr(first, json.find(']', first) - first);
    std::vector<std::string> list;
    std::size_t from = 0;
    while (from < items.size()) {
        const std::size_t comma = std::min(items.find(',', from), items.size());
        list.push_back(items.substr(from, comma - from));
        from = comma + 1;
    }
    return list;
}

void checkRange(const ServedRun& run, const RangeAsked& asked, const std::string& json)
{
    bool every = false;
    const std::vector<std::uint64_t> indices = expectedIndices(run.readings, asked, every);
    fuzz::require(json.find(std::string("\"every\":") + (every ? "true" : "false")) != std::string::npos,
                  "every is wrong in " + json.substr(0, 200));
    fuzz::require(json.find("\"count\":" + std::to_string(run.readings.size()) + ",") != std::string::npos,
                  "the count is wrong in " + json.substr(0, 200));
    std::vector<std::string> readings;
    std::vector<std::string> temperatures;
    std::vector<std::string> values;
    for (const std::uint64_t index : indices) {
        readings.push_back(std::to_string(index + 1));
        temperatures.push_back(hundredthsText(run.readings[index].hundredths));
        values.push_back(std::to_string(run.readings[index].value));
    }
    const std::string asText = std::to_string(asked.from) + ".." + std::to_string(asked.to) + " in " +
                               std::to_string(asked.columns) + " columns";
    fuzz::require(jsonArray(json, "reading") == readings, "other readings for " + asText);
    fuzz::require(jsonArray(json, "temperature") == temperatures, "other temperatures for " + asText);
    fuzz::require(jsonArray(json, "value") == values, "other values for " + asText);
}

// ---- the answers --------------------------------------------------------------

// The Host header, or through the trusted proxy (`forwarded`) the one host it
// passes on, with any port or none.
bool hostAllowed(const HttpRequest& request, bool forwarded)
{
    const beast::string_view field = forwarded ? beast::string_view("X-Forwarded-Host") : "Host";
    const auto host = request.find(field);
    if (host == request.end() || request.count(field) != 1) {
        return false;
    }
    std::string name(host->value());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string port = ":" + std::to_string(kPort);
    std::string alone = name;  // a forwarded host's port is the proxy's, and counts for nothing
    const std::size_t colon = name.rfind(':');
    const std::size_t bracket = name.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        alone = name.substr(0, colon);
    }
    for (const std::string allowed : {"localhost", "127.0.0.1", "[::1]"}) {
        if (forwarded ? alone == allowed : name == allowed + port) {
            return true;
        }
    }
    return false;
}

// Whether the token is anywhere in the request: its target or a header.
bool carriesToken(const HttpRequest& request)
{
    if (std::string_view(request.target().data(), request.target().size()).find(kToken) != std::string_view::npos) {
        return true;
    }
    return std::any_of(request.begin(), request.end(), [](const auto& field) {
        return std::string_view(field.value().data(), field.value().size()).find(kToken) != std::string_view::npos;
    });
}

void checkAnswer(const ServedRun& run, const HttpRequest& request, const Reply& reply)
{
    const http::status status = reply.response.result();
    const std::array<http::status, 6> known = {
        http::status::ok,        http::status::bad_request,        http::status::forbidden,
        http::status::not_found, http::status::method_not_allowed, http::status::unauthorized};
    fuzz::require(std::find(known.begin(), known.end(), status) != known.end() &&
                      (run.login || status != http::status::unauthorized),
                  "an answer log-view never gives: " + std::to_string(reply.response.result_int()));
    fuzz::require(reply.response.find(http::field::set_cookie) == reply.response.end() ||
                      (run.login && status == http::status::ok),
                  "a cookie set where no login let the request in");
    if (status != http::status::ok) {
        fuzz::require(reply.streamed == Streamed::No && !reply.response.body().empty(), "a refusal that says nothing");
        return;
    }
    const std::string_view target(request.target().data(), request.target().size());
    const bool absoluteForm = !target.empty() && target.front() != '/';
    const bool forwarded = run.login && request.count("X-Forwarded-Host") != 0;
    fuzz::require(hostAllowed(request, forwarded) || (absoluteForm && !forwarded),
                  "answered a request for another host");
    fuzz::require(!run.login || carriesToken(request), "answered a request without the token");
    fuzz::require(request.method() == http::verb::get || request.method() == http::verb::head,
                  "answered a method other than GET and HEAD");
    fuzz::require(reply.response.find(http::field::content_type) != reply.response.end(), "an answer with no type");
    // An absolute target (RFC 9112, 3.2.2) names its path after its authority.
    const std::size_t authority = target.find("://");
    const std::string_view origin = absoluteForm && authority != std::string_view::npos
                                        ? target.substr(std::min(target.find('/', authority + 3), target.size()))
                                        : target;
    if (origin.rfind("/api/range?", 0) == 0) {
        const std::optional<RangeAsked> asked = rangeAsked(origin);
        fuzz::require(asked.has_value(), "a range answered for a query that is none: " + std::string(target));
        fuzz::require(asked->from >= 1 && asked->from <= asked->to && asked->columns >= 1,
                      "a range answered that makes no sense: " + std::string(target));
        checkRange(run, *asked, reply.response.body());
    }
}

void checkRefusal(const RequestReader& reader)
{
    const std::array<http::status, 3> known = {http::status::bad_request, http::status::payload_too_large,
                                               http::status::request_header_fields_too_large};
    fuzz::require(std::find(known.begin(), known.end(), reader.refusal()) != known.end(),
                  "a refusal log-view never gives: " + std::to_string(static_cast<int>(reader.refusal())));
    fuzz::require(!reader.refusalText().empty(), "a refusal that says nothing");
}

// ---- a connection's requests, as log-view's session reads them -----------------

class Connection {
public:
    Connection(const ServedRun& run, std::string_view bytes, std::size_t pieceBytes)
        : run_(run), bytes_(bytes), pieceBytes_(pieceBytes)
    {
    }

    // Requests answered in turn until one is refused, the client's bytes run
    // out, or an answer closes the connection.
    void serve()
    {
        while (serveOneRequest()) {
        }
    }

private:
    bool receiveMore()
    {
        if (bytes_.empty()) {
            return false;
        }
        const std::size_t size = std::min(pieceBytes_, bytes_.size());
        auto room = buffer_.prepare(size);
        std::copy_n(bytes_.data(), size, static_cast<char*>(room.data()));
        buffer_.commit(size);
        bytes_.remove_prefix(size);
        return true;
    }

    // True when the connection goes on to another request.
    bool serveOneRequest()
    {
        RequestReader reader;
        for (;;) {
            switch (reader.take(buffer_)) {
            case RequestReader::Progress::NeedMore:
                if (!receiveMore()) {
                    return false;  // the client is gone
                }
                break;
            case RequestReader::Progress::Refused:
                checkRefusal(reader);
                return false;
            case RequestReader::Progress::Complete: {
                const HttpRequest& request = reader.request();
                Reply reply = run_.routes.answer(request, boost::asio::ip::make_address(kBoundAddress));
                if (reply.readBack) {
                    reply = reply.readBack();  // as the server's worker makes it
                }
                checkAnswer(run_, request, reply);
                return reply.streamed == Streamed::No && request.keep_alive() && !reader.bodyLeftUnread();
            }
            }
        }
    }

    const ServedRun& run_;
    std::string_view bytes_;
    std::size_t pieceBytes_;
    beast::flat_buffer buffer_;
};

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kControlBytes = 2;
    if (size < kControlBytes) {
        return 0;
    }
    const ServedRun& run = servedRun(data[0]);
    // 0 is the whole input at once; else pieces of 1 to 255 bytes.
    const std::size_t pieceBytes = data[1] == 0 ? size : data[1];
    Connection(run, fuzz::asText(data + kControlBytes, size - kControlBytes), pieceBytes).serve();
    return 0;
}
