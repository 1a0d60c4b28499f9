// Reads a log that is already there on every core: it is cut into pieces at
// line ends, each piece is read by one of the reader's threads, and the
// pieces are handed over in order, so that the follower takes them in as if
// it had read the log line by line.
//
// Threads: the follower's thread (the server's event loop) owns the reader.
// It makes it, takes the pieces with next() and finished(), which never wait,
// and destroys it, which waits for the reader's threads to stop, each once
// the piece it is reading is read (a millisecond or two). The reader starts
// one thread, which finds where the history ends and then shares the pieces
// with up to `threads` - 1 more through parallel_tasks::runTasks: a thread
// that cannot be started means fewer threads, and the first one that cannot
// means no reader (the constructor throws std::system_error).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "log_reading/located_line_reader.h"
#include "log_reading/reading.h"
#include "log_view/log_file.h"
#include "log_view/reading_store.h"

namespace log_view {

// One piece of the log, read.
struct HistoryPiece {
    std::uint64_t begin = 0;  // its bytes: whole lines from begin to end
    std::uint64_t end = 0;
    // False when the log turned out shorter (emptied meanwhile), or the
    // piece could not be read: the history ends there.
    bool whole = true;
    // True when no line starts near the piece's place: its bytes are read
    // with the piece before, and it holds nothing.
    bool covered = false;
    // Its readings, summarized for the store as if they followed every
    // reading of the pieces before; and the last of them.
    ReadingStore::Prepared readings;
    std::optional<log_reading::Reading> lastReading;
    std::uint64_t problems = 0;
    // The last line that was not a reading, its number counted in the piece.
    std::optional<std::uint64_t> lastProblemLine;
    std::string lastProblem;
    // The reader after the piece's last line (it counts the piece's lines).
    log_reading::LocatedLineReader reader;
    // The log's last kLogSeamBytes before `end` (fewer when it starts nearer).
    std::string seam;
};

class HistoryReader {
public:
    // Reads `log` from `from`, where a line starts, up to `size`, with
    // `threads` threads, in pieces of about `pieceBytes` (HistorySizes); the
    // first reading there is reading `firstIndex`.
    HistoryReader(std::unique_ptr<OpenedLog> log, std::uint64_t from, std::uint64_t size, unsigned threads,
                  std::uint64_t firstIndex, std::uint64_t pieceBytes);
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;
    ~HistoryReader();

    // The next piece in order, once it is read; false while it is not yet,
    // or when every piece was handed over.
    bool next(HistoryPiece& piece);
    bool finished() const;
    // The log it reads, to read a piece again.
    const OpenedLog& log() const { return *log_; }

    // How many threads a log already there is read with on this machine.
    static unsigned threadsHere();

private:
    // Buffers a thread keeps from piece to piece, so that their memory is
    // not paged in afresh for each.
    struct Scratch {
        std::string bytes;
        std::vector<log_reading::Reading> readings;
        std::vector<std::uint64_t> starts;
    };

    std::uint64_t lastLineEnd(std::uint64_t size) const;
    bool stopping() const;
    std::optional<std::uint64_t> pieceStart(std::size_t piece) const;
    std::uint64_t pieceEnd(std::size_t piece) const;
    void readAll(std::uint64_t size, unsigned threads);
    void readAndHandOver(std::size_t piece);
    bool waitForRoom(std::size_t piece);
    std::optional<std::uint64_t> numberFrom(std::size_t piece, std::uint64_t readings);
    HistoryPiece readPiece(std::size_t piece, Scratch& scratch) const;
    void fail();

    // Set before any piece is read (end_ and pieces_ by the first thread,
    // before it starts the others), then only read.
    std::unique_ptr<OpenedLog> log_;
    std::uint64_t pieceBytes_;
    // Where the history begins, and where it ends: the end of the last whole
    // line. Piece i is [pieceStart(i), pieceStart(i + 1)), which its thread
    // finds itself.
    std::uint64_t begin_ = 0;
    std::uint64_t end_ = 0;
    std::size_t pieces_ = 0;
    std::size_t piecesAhead_ = 0;  // how many pieces may be read ahead of the one handed over next

    // Guards everything below. No thread holds it while it reads the log.
    mutable std::mutex mutex_;
    bool planned_ = false;  // done_ has a place for each piece (once the history's end is found)
    // The pieces read and not handed over yet, by number.
    std::vector<std::optional<HistoryPiece>> done_;
    std::size_t handedOver_ = 0;
    // The pieces numbered so far (those before them all read), and how many
    // readings they and those before the history's start hold.
    std::size_t numbered_ = 0;
    std::uint64_t numberedReadings_ = 0;
    bool stopping_ = false;  // the reader is being destroyed
    bool failed_ = false;    // a piece could not be read at all: the pieces after it are never handed over
    // What the reader's threads wait for, each with stopping_ and failed_:
    std::condition_variable handedOverMore_;  // handedOver_ grew: room to read one more piece ahead
    std::condition_variable numberedMore_;    // numbered_ grew: the next piece can be numbered

    std::thread first_;
};

}  // namespace log_view
