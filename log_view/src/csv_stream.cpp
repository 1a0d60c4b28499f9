#include "csv_stream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "log_view/csv_rows.h"

namespace beast = boost::beast;
namespace net = boost::asio;

namespace {

// CSV rows sent at a time: about 64 KB, a few hundred microseconds to make.
constexpr std::uint64_t kCsvRowsPerPiece = 4096;
// A chunk's size in hexadecimal: 16 digits hold any size_t.
constexpr std::size_t kChunkSizeDigits = 16;
constexpr int kHexBase = 16;

// Sends the whole run as CSV, a piece at a time, each once the client has
// taken the one before; a new run starting meanwhile cuts it short. Chunked
// (for HTTP/1.1), so that a CSV cut short is told from a whole one.
class CsvStream : public std::enable_shared_from_this<CsvStream> {
public:
    CsvStream(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower, std::uint64_t begin,
              std::uint64_t end)
        : stream_(std::move(stream)), writer_(stream_), slot_(std::move(slot)), follower_(follower),
          run_(follower.status().runs), end_(std::min(end, follower.readings().size())), next_(std::min(begin, end_))
    {
    }

    void start(const HttpResponse& header)
    {
        chunked_ = header.chunked();
        out_ = headerText(header);
        appendPiece(kCsvHeader);
        write();
    }

private:
    void write()
    {
        writer_.write(out_, shared_from_this(), [this](beast::error_code error) { onWritten(error); });
    }

    void onWritten(beast::error_code error)
    {
        if (error || ended_) {
            closeStream(stream_);
            return;
        }
        out_.clear();
        if (next_ == end_) {
            // The last chunk, empty, says the run is whole; without chunks,
            // the connection's end is all there is.
            ended_ = true;
            if (chunked_) {
                appendPiece({});
                write();
            } else {
                closeStream(stream_);
            }
            return;
        }
        if (follower_.status().runs != run_) {
            closeStream(stream_);  // with no last chunk: the client sees the CSV was cut short
            return;
        }
        const std::uint64_t pieceEnd = std::min(end_, next_ + kCsvRowsPerPiece);
        rows_.clear();
        try {
            appendCsvRows(rows_, follower_.readings(), next_, pieceEnd);
        } catch (const ReadingsUnavailable&) {
            closeStream(stream_);  // the log changed: cut short, as a new run cuts it
            return;
        }
        next_ = pieceEnd;
        appendPiece(rows_);
        write();
    }

    // `text` as the next part of the body: a chunk when the answer is chunked.
    void appendPiece(std::string_view text)
    {
        if (chunked_) {
            std::array<char, kChunkSizeDigits> digits{};
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), text.size(), kHexBase).ptr;
            out_.append(digits.data(), end);
            out_ += "\r\n";
        }
        out_ += text;
        if (chunked_) {
            out_ += "\r\n";
        }
    }

    beast::tcp_stream stream_;
    WatchedWriter writer_;
    ClientSlot slot_;
    const LogFollower& follower_;
    std::uint64_t run_;
    std::uint64_t end_;
    std::uint64_t next_;
    bool chunked_ = false;
    bool ended_ = false;
    std::string rows_;
    std::string out_;
};

}  // namespace

void streamCsv(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower, const HttpResponse& header,
               std::uint64_t begin, std::uint64_t end)
{
    std::make_shared<CsvStream>(std::move(stream), std::move(slot), follower, begin, end)->start(header);
}
