#include "log_view/routes.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>
#include <boost/beast/version.hpp>
#include <chrono>

#include "log_view/live_json.h"
#include "log_view/metrics_text.h"
#include "log_view/request_target.h"
#include "log_view/web_assets.h"

namespace log_view {

namespace http = boost::beast::http;
namespace net = boost::asio;

namespace {

constexpr unsigned kHttp11 = 11;
// A chart is never wider than this many pixel columns, even on a wall screen.
constexpr std::uint64_t kMaxColumns = 8192;
constexpr char kJsonType[] = "application/json";
constexpr char kPlainTextType[] = "text/plain; charset=utf-8";
// Nothing from any other host: the page, its script, its styles and the
// chart library are all served from here.
constexpr char kContentSecurityPolicy[] = "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                                          "base-uri 'none'; form-action 'none'";

Reply contentReply(const char* contentType, std::string body)
{
    Reply reply{HttpResponse(http::status::ok, kHttp11), Streamed::No, {}, {}};
    reply.response.set(http::field::content_type, contentType);
    reply.response.body() = std::move(body);
    return reply;
}

Reply streamedReply(const char* contentType, Streamed streamed)
{
    Reply reply{HttpResponse(http::status::ok, kHttp11), streamed, {}, {}};
    reply.response.set(http::field::content_type, contentType);
    return reply;
}

std::string_view standardView(boost::beast::string_view text)
{
    return {text.data(), text.size()};
}

// The page a browser without the token gets: how to get in.
constexpr char kLoginText[] = "This log-view asks for a token.\n\n"
                              "Open the address log-view printed when it started (it ends in /?token= and the token),\n"
                              "or ask whoever runs it; with --token-file the token is that file's first line.\n"
                              "The page keeps it for the browser's session. Scripts and Prometheus send it as\n"
                              "Authorization: Bearer TOKEN.";

// Taken as the program starts, before any request: the start time that a
// scrape reports.
const std::chrono::system_clock::time_point kProcessStart = std::chrono::system_clock::now();

const WebAsset* findAsset(std::string_view path)
{
    for (std::size_t i = 0; i < kWebAssetCount; ++i) {
        if (path == kWebAssets[i].path) {
            return &kWebAssets[i];
        }
    }
    return nullptr;
}

constexpr char kForwardedFor[] = "X-Forwarded-For";
constexpr char kForwardedHost[] = "X-Forwarded-Host";
constexpr char kForwardedProto[] = "X-Forwarded-Proto";

std::optional<std::string_view> fieldValue(const HttpRequest& request, boost::beast::string_view name)
{
    const auto field = request.find(name);
    if (field == request.end()) {
        return std::nullopt;
    }
    return standardView(field->value());
}

// An absolute target's host is the one the client meant, in place of the
// Host header's; either way it is the one checked. Through the trusted proxy,
// the host the browser named is the one the proxy passes on.
std::optional<std::string_view> hostNamed(const HttpRequest& request, const RequestTarget& target, bool proxied)
{
    if (proxied) {
        if (const auto forwarded = fieldValue(request, kForwardedHost)) {
            return forwarded;
        }
    }
    if (target.authority) {
        return target.authority;
    }
    const auto host = request.find(http::field::host);
    if (host == request.end()) {
        return std::nullopt;
    }
    return standardView(host->value());
}

// Whether `query` ("a=1&b=2") has a parameter called `name`.
bool namesParameter(std::string_view query, std::string_view name)
{
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view parameter = query.substr(0, end);
        if (parameter.substr(0, parameter.find('=')) == name) {
            return true;
        }
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    }
    return false;
}

}  // namespace

void addCommonHeaders(HttpResponse& response)
{
    response.set(http::field::server, "log-view");
    response.set(http::field::cache_control, "no-store");
    response.set("Content-Security-Policy", kContentSecurityPolicy);
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
}

Reply textReply(http::status status, std::string text)
{
    Reply reply{HttpResponse(status, kHttp11), Streamed::No, {}, {}};
    reply.response.set(http::field::content_type, kPlainTextType);
    reply.response.body() = std::move(text) + "\n";
    return reply;
}

Routes::Routes(const LogFollower& follower, const TimeMarks& arrivals, Access access)
    : follower_(follower), arrivals_(arrivals), access_(std::move(access))
{
}

bool Routes::fromProxy(const net::ip::address& peer) const
{
    return access_.trustedProxy && peer == *access_.trustedProxy;
}

net::ip::address Routes::client(const HttpRequest& request, const net::ip::address& peer) const
{
    const auto forwardedFor = fieldValue(request, kForwardedFor);
    if (!fromProxy(peer) || !forwardedFor) {
        return peer;
    }
    // The proxy adds the address it saw last; those before it are the
    // client's own word, and count for nothing.
    std::string_view last = *forwardedFor;
    last = last.substr(last.rfind(',') == std::string_view::npos ? 0 : last.rfind(',') + 1);
    while (!last.empty() && last.front() == ' ') {
        last.remove_prefix(1);
    }
    boost::system::error_code error;
    const net::ip::address address = net::ip::make_address(std::string(last), error);
    return error ? peer : address;
}

Reply Routes::answer(const HttpRequest& request, const net::ip::address& peer) const
{
    const bool proxied = fromProxy(peer);
    if (request.count(http::field::host) > 1 || (proxied && request.count(kForwardedHost) > 1)) {
        // Which of two names counts is up to whoever reads them: a proxy in
        // front could pass on a foreign one behind the one checked here.
        return textReply(http::status::bad_request, "A request names its host once.");
    }
    const RequestTarget target = splitTarget(standardView(request.target()));
    const std::optional<std::string_view> host = hostNamed(request, target, proxied);
    const bool forwarded = proxied && request.count(kForwardedHost) == 1;
    if (!host || !(forwarded ? access_.hostCheck.allowsForwarded(*host) : access_.hostCheck.allows(*host))) {
        return textReply(http::status::forbidden, "This address is not the one log-view serves.");
    }
    const Login::Verdict verdict = access_.login.check(request, target.path, target.query);
    if (verdict == Login::Verdict::Refused) {
        Reply refused = textReply(http::status::unauthorized, kLoginText);
        refused.response.set(http::field::www_authenticate, "Bearer realm=\"log-view\"");
        return refused;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        Reply refused = textReply(http::status::method_not_allowed, "Only GET and HEAD are answered here.");
        refused.response.set(http::field::allow, "GET, HEAD");
        return refused;
    }
    Reply reply = dispatch(target.path, target.query);
    if (verdict == Login::Verdict::AdmittedByAddress) {
        // The browser reached the proxy over TLS: the cookie goes back only that way.
        const bool overTls = proxied && fieldValue(request, kForwardedProto) == std::string_view("https");
        reply.response.set(http::field::set_cookie, access_.login.cookie(overTls));
    }
    return reply;
}

// A query on a route that takes none is ignored, as a tracking tag on a link
// or a scraper's parameters are everywhere else.
Reply Routes::dispatch(std::string_view path, std::string_view query) const
{
    if (path == "/api/range") {
        return range(query, false);
    }
    if (path == "/api/times") {
        return range(query, true);
    }
    if (path == "/log.csv") {
        return csv(query);
    }
    if (path == "/api/status") {
        return contentReply(kJsonType, statusJson(follower_, arrivals_));
    }
    if (path == "/metrics") {
        return contentReply(kMetricsContentType,
                            renderMetrics(follower_.status(), {std::chrono::steady_clock::now(), kProcessStart}));
    }
    if (path == "/events") {
        Reply reply = streamedReply("text/event-stream", Streamed::Events);
        // A proxy (nginx) that would hold the updates to send them in bigger pieces passes each on at once.
        reply.response.set("X-Accel-Buffering", "no");
        return reply;
    }
    if (const WebAsset* asset = findAsset(path)) {
        return contentReply(asset->contentType, std::string(reinterpret_cast<const char*>(asset->bytes), asset->size));
    }
    return textReply(http::status::not_found, "Not found.");
}

// The whole run, or with from and to (reading numbers, both included) a part
// of it. A query that names neither is ignored, as on the other routes; one
// that asks for a range must ask for it exactly.
Reply Routes::csv(std::string_view query) const
{
    Reply reply = streamedReply("text/csv; charset=utf-8", Streamed::Csv);
    if (!namesParameter(query, "from") && !namesParameter(query, "to")) {
        return reply;
    }
    const auto numbers = queryNumbers(query, {"from", "to"});
    if (!numbers || numbers->size() != 2 || numbers->at("from") < 1 || numbers->at("to") < numbers->at("from")) {
        return textReply(http::status::bad_request, "Give from and to, reading numbers with 1 <= from <= to.");
    }
    reply.csvReadings = {numbers->at("from") - 1, numbers->at("to")};
    return reply;
}

// A range of readings, or when they were seen arriving: both asked the same way.
Reply Routes::range(std::string_view query, bool times) const
{
    const auto numbers = queryNumbers(query, {"from", "to", "columns"});
    if (!numbers || numbers->size() != 3) {
        return textReply(http::status::bad_request, "Give from, to (reading numbers) and columns, all digits.");
    }
    const RangeQuery range{numbers->at("from"), numbers->at("to"), numbers->at("columns")};
    if (range.from < 1 || range.to < range.from || range.columns < 1 || range.columns > kMaxColumns) {
        return textReply(http::status::bad_request,
                         "Need 1 <= from <= to and 1 <= columns <= " + std::to_string(kMaxColumns) + ".");
    }
    if (times) {
        return contentReply(kJsonType, timesJson(follower_, arrivals_, range));
    }
    Reply reply;
    reply.readBack = [run = follower_.status().runs, store = follower_.frozenReadings(), range] {
        try {
            return contentReply(kJsonType, rangeJson(run, *store, range));
        } catch (const ReadingsUnavailable&) {
            // The log changed before the follower noticed: the next look
            // starts a new run, and the page asks again.
            return textReply(http::status::service_unavailable, "The log changed while it was read; ask again.");
        }
    };
    return reply;
}

}  // namespace log_view
