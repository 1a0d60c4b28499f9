#include "csv_stream.h"

#include <algorithm>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>

#include "csv_rows.h"

namespace beast = boost::beast;
namespace net = boost::asio;

namespace {

// CSV rows sent at a time: about 64 KB, a few hundred microseconds to make.
constexpr std::uint64_t kCsvRowsPerPiece = 4096;

// Sends the whole run as CSV, a piece at a time, each once the client has
// taken the one before; a new run starting meanwhile cuts it short.
class CsvStream : public std::enable_shared_from_this<CsvStream> {
public:
    CsvStream(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower)
        : stream_(std::move(stream)), slot_(std::move(slot)), follower_(follower), run_(follower.status().runs),
          end_(follower.readings().size())
    {
    }

    void start(const HttpResponse& header)
    {
        out_ = headerText(header) + kCsvHeader;
        write();
    }

private:
    void write()
    {
        stream_.expires_after(kWriteTimeout);
        net::async_write(stream_, net::buffer(out_),
                         beast::bind_front_handler(&CsvStream::onWritten, shared_from_this()));
    }

    void onWritten(beast::error_code error, std::size_t)
    {
        const bool runChanged = follower_.status().runs != run_;
        if (error || runChanged || next_ == end_) {
            closeStream(stream_);
            return;
        }
        const std::uint64_t pieceEnd = std::min(end_, next_ + kCsvRowsPerPiece);
        out_.clear();
        appendCsvRows(out_, follower_.readings(), next_, pieceEnd);
        next_ = pieceEnd;
        write();
    }

    beast::tcp_stream stream_;
    ClientSlot slot_;
    const LogFollower& follower_;
    std::uint64_t run_;
    std::uint64_t end_;
    std::uint64_t next_ = 0;
    std::string out_;
};

}  // namespace

void streamCsv(beast::tcp_stream stream, ClientSlot slot, const LogFollower& follower, const HttpResponse& header)
{
    std::make_shared<CsvStream>(std::move(stream), std::move(slot), follower)->start(header);
}
