// Follows the log as the monitor writes it: reads what was added since the
// last look, notices a log emptied, replaced or removed, and keeps the
// readings of the current run.
//
// Threads: a follower and everything it holds (its store, its history
// reader) belong to one thread, the server's event loop: FollowLoop calls
// poll() there, and what reads its status, readings and notices does so on
// that thread too, between two polls; another thread reads readings back
// only from a frozen copy (frozenReadings()), made on this one. A poll reads
// at most a few MB of the log, or takes in for a few milliseconds the pieces
// that the history reader's threads have read (history_reader.h). It waits
// for those threads only to end a history early (a new run, or the history
// read anew from a piece), until each has read the piece it is on: a
// millisecond or two.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "log_reading/located_line_reader.h"
#include "log_view/follow_status.h"
#include "log_view/log_file.h"
#include "log_view/reading_store.h"

namespace log_view {

class HistoryReader;
struct HistoryPiece;

// How the follower takes a look at the log: `lookAtLog` for a real one.
using LookAtLog =
    std::function<bool(const std::string& path, std::uint64_t offset, std::size_t maxBytes, LogLook& look)>;

// How far a log that was already there has been read (while done is false,
// its readings are taken in on every core).
struct HistoryProgress {
    std::uint64_t bytesRead;
    std::uint64_t bytesTotal;
    bool done;
    // How often this run's history was begun: once for a long log, and once
    // more for each piece that, read again in order, held another count of
    // readings than its own reader found.
    std::uint64_t starts;
};

// When a log already there as a run starts is read on every core, and in
// what pieces. A test or a fuzz target makes both small, so that a short log
// is read that way too.
struct HistorySizes {
    // A log at least this long is read on every core; a shorter one takes a
    // few looks.
    std::uint64_t fromBytes = std::uint64_t{32} << 20;
    // A piece is about this long: a millisecond or two of one thread's work.
    std::uint64_t pieceBytes = std::uint64_t{512} << 10;
};

class LogFollower {
public:
    explicit LogFollower(std::string path, LookAtLog lookAt = lookAtLog, HistorySizes historySizes = {});
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;
    ~LogFollower();

    // Takes one look at the log. True when there is more to read at once
    // (a large log is read in pieces, so that pages are served meanwhile).
    bool poll();
    HistoryProgress history() const;

    const std::string& path() const { return path_; }
    const FollowStatus& status() const { return status_; }
    const ReadingStore& readings() const { return store_; }
    // The readings as they are now, for another thread to read back from the
    // log while this one follows it on (see ReadingStore::frozen): the log is
    // opened as this run's file, as it is now, or not at all.
    std::shared_ptr<const ReadingStore> frozenReadings() const;
    // Why the current run started, when it was not the first look ("the log
    // was emptied..."); empty otherwise.
    const std::string& runNotice() const { return runNotice_; }
    // The last line of this run that was not a reading, and how many there were.
    const std::optional<log_reading::LineProblem>& lastProblem() const { return lastProblem_; }
    std::uint64_t runProblems() const { return runProblems_; }

private:
    // The run's log, for the store to read its readings back from.
    class RunSource : public ReadingSource {
    public:
        explicit RunSource(const LogFollower& follower) : follower_(follower) {}
        std::unique_ptr<LogBytesReader> open() const override;

    private:
        const LogFollower& follower_;
    };
    // The run's log as it was named when a frozen store was made, held by it.
    class FrozenSource : public ReadingSource {
    public:
        FrozenSource(std::string path, std::optional<FileIdentity> identity, std::string head)
            : path_(std::move(path)), identity_(identity), head_(std::move(head))
        {
        }
        std::unique_ptr<LogBytesReader> open() const override;

    private:
        std::string path_;
        std::optional<FileIdentity> identity_;
        std::string head_;
    };

    void startHistory();
    void readHistoryFrom(std::uint64_t from);
    bool takeHistory();
    bool takePiece(HistoryPiece& piece);
    void startRun(std::string notice);
    void logGone();
    bool sameStart() const;
    bool sameSeam(std::size_t seam) const;
    void takeLines(std::string_view bytes, std::uint64_t base);
    void addReading(const log_reading::Reading& reading, std::uint64_t place);
    void noteProblem(std::uint64_t lineNumber, const std::string& message);

    std::string path_;
    LookAtLog lookAt_;
    HistorySizes historySizes_;
    log_reading::LocatedLineReader reader_;
    std::uint64_t lineBase_ = 0;  // lines before those reader_ counted
    RunSource source_{*this};
    ReadingStore store_{source_};
    std::unique_ptr<HistoryReader> history_;
    std::uint64_t historyBytes_ = 0;
    std::uint64_t historyStarts_ = 0;
    FollowStatus status_;
    LogLook look_;
    // The file this run reads; kept while it cannot be opened for a moment,
    // so that the same file, back again, goes on with its run.
    std::optional<FileIdentity> identity_;
    std::uint64_t offset_ = 0;
    std::string runHead_;  // the start of this run's log, as far as it has been read
    // The last bytes read, up to kLogSeamBytes, which end at offset_.
    std::string runSeam_;
    std::string runNotice_;
    std::string runCause_;  // why this run started: the notice again once a brief failure is over
    std::optional<log_reading::LineProblem> lastProblem_;
    std::uint64_t runProblems_ = 0;
};

}  // namespace log_view
