#include "csv_stream.h"

#include <algorithm>
#include <array>
#include <boost/asio/post.hpp>
#include <charconv>
#include <string_view>

#include "log_view/csv_rows.h"

namespace log_view {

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
    CsvStream(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower, ReadBackPool& readBack,
              ReadingSpan readings)
        : stream_(std::move(stream)), writer_(stream_), slot_(std::move(slot)), follower_(follower),
          readBack_(readBack), run_(follower.status().runs), end_(std::min(readings.end, follower.readings().size())),
          next_(std::min(readings.begin, end_))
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
            // A new run's store holds other readings, perhaps fewer.
            closeStream(stream_);  // with no last chunk: the client sees the CSV was cut short
            return;
        }
        readPiece(std::min(end_, next_ + kCsvRowsPerPiece));
    }

    // The piece's rows are made on a worker from a frozen store, which reads
    // them back from the log (and may wait on the disk); they are sent from
    // the io thread. Nothing touches the connection meanwhile.
    void readPiece(std::uint64_t pieceEnd)
    {
        readBack_.post(
            [self = shared_from_this(), store = follower_.frozenReadings(), from = next_, pieceEnd]() mutable {
                auto rows = std::make_shared<std::string>();
                bool whole = true;
                try {
                    appendCsvRows(*rows, *store, from, pieceEnd);
                } catch (const std::exception&) {
                    whole = false;  // the log changed (ReadingsUnavailable), or no memory for the rows
                }
                CsvStream& stream = *self;
                net::post(stream.stream_.get_executor(),
                          [self = std::move(self), rows, whole, pieceEnd] { self->sendPiece(*rows, whole, pieceEnd); });
            });
    }

    void sendPiece(const std::string& rows, bool whole, std::uint64_t pieceEnd)
    {
        if (!whole || follower_.status().runs != run_) {
            closeStream(stream_);  // as above: the rows read are of a run that has ended
            return;
        }
        next_ = pieceEnd;
        appendPiece(rows);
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
    ReadBackPool& readBack_;
    std::uint64_t run_;
    std::uint64_t end_;
    std::uint64_t next_;
    bool chunked_ = false;
    bool ended_ = false;
    std::string out_;
};

}  // namespace

void streamCsv(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower, ReadBackPool& readBack,
               const HttpResponse& header, ReadingSpan readings)
{
    std::make_shared<CsvStream>(std::move(stream), std::move(slot), follower, readBack, readings)->start(header);
}

}  // namespace log_view
