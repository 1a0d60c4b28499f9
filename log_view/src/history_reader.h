// Reads a log that is already there on every core: it is cut into pieces at
// line ends, each piece is read by a thread of its own, and the pieces are
// handed over in order, so that the follower takes them in as if it had read
// the log line by line.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "log_view/log_file.h"
#include "log_view/log_line_reader.h"
#include "log_view/reading_store.h"

// One piece of the log, read.
struct HistoryPiece {
    std::uint64_t begin = 0;  // its bytes: whole lines from begin to end
    std::uint64_t end = 0;
    bool whole = true;  // false when the log turned out shorter (emptied meanwhile)
    // True when no line starts near the piece's place: its bytes are read
    // with the piece before, and it holds nothing.
    bool covered = false;
    // Its readings, summarized for the store as if they followed every
    // reading of the pieces before; and the last of them.
    ReadingStore::Prepared readings;
    std::optional<Reading> lastReading;
    std::uint64_t problems = 0;
    // The last line that was not a reading, its number counted in the piece.
    std::optional<std::uint64_t> lastProblemLine;
    std::string lastProblem;
    // The reader after the piece's last line (it counts the piece's lines),
    // and where the piece's last reading ends (its start, when it has none).
    LogLineReader reader;
    std::uint64_t lastReadingEnd = 0;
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
    bool finished() const { return handedOver_ == done_.size(); }
    // The log it reads, to read a piece again.
    const OpenedLog& log() const { return *log_; }

    // How many threads a log already there is read with on this machine.
    static unsigned threadsHere();

private:
    static std::uint64_t lastLineEnd(const OpenedLog& log, std::uint64_t size, std::uint64_t blockBytes);
    std::optional<std::uint64_t> pieceStart(std::size_t piece) const;
    std::uint64_t pieceEnd(std::size_t piece) const;
    void work();
    HistoryPiece readPiece(std::size_t piece, std::string& bytes, std::vector<Reading>& readings,
                           std::vector<std::uint64_t>& starts) const;
    std::optional<std::uint64_t> countBefore(std::size_t piece, std::uint64_t readings);

    std::unique_ptr<OpenedLog> log_;
    std::uint64_t pieceBytes_;
    // Where the history begins, and where it ends: the end of the last whole
    // line. Piece i is [pieceStart(i), pieceStart(i + 1)), which its thread
    // finds itself.
    std::uint64_t begin_ = 0;
    std::uint64_t end_ = 0;
    std::mutex mutex_;
    std::condition_variable room_;  // a piece was handed over, or the reader stops
    std::vector<std::optional<HistoryPiece>> done_;
    std::size_t nextToRead_ = 0;
    std::size_t handedOver_ = 0;
    std::size_t piecesAhead_ = 0;
    // How many readings each piece holds, once read, and how many the pieces
    // before it hold, once all of those were read.
    std::vector<std::optional<std::uint64_t>> counts_;
    std::vector<std::uint64_t> countsBefore_;
    std::size_t counted_ = 0;  // pieces whose count before is known
    std::uint64_t countedReadings_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
