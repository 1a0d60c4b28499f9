// The board's end of a pseudo-terminal: whatever is written here arrives on
// the device at devicePath(), as from a board on a serial line.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PtyBoard {
public:
    // A new pty pair whose device end is already raw, so that no byte sent
    // before the monitor opens it is changed or eaten. Throws
    // std::runtime_error, saying why, when the system has no pty to give.
    static PtyBoard create();

    PtyBoard(PtyBoard&& other) noexcept;
    PtyBoard& operator=(PtyBoard&&) = delete;
    PtyBoard(const PtyBoard&) = delete;
    ~PtyBoard();

    const std::string& devicePath() const { return devicePath_; }

    // Sends all of `bytes`, waiting while the device's queue is full. False
    // when the stop flag (see stopWhen) was raised; throws std::runtime_error
    // when the line failed.
    bool send(const std::vector<std::uint8_t>& bytes);
    bool send(const std::uint8_t* bytes, std::size_t count);

    // Waits until the program on the device end has taken every byte sent
    // (true), or the stop flag was raised (false). Bytes still queued when
    // the board hangs up may be lost.
    bool waitUntilRead() const;
    // How many bytes sent are still waiting on the device end.
    std::size_t bytesNotYetRead() const;
    // How many looks in a row must find nothing waiting before the board
    // takes everything as read: bytes just written can still be on their way.
    static constexpr int kEmptyLooksNeeded = 5;

    // Whatever the device end has sent to the board, waiting at most
    // `timeoutMs` for the first byte; stops at `maxCount` bytes.
    std::vector<std::uint8_t> receive(std::size_t maxCount, int timeoutMs) const;

    // Makes send and waitUntilRead give up once `flag` is set (by a signal
    // handler, say), also in the middle of a long send and with nobody
    // reading the device end.
    void stopWhen(const volatile std::sig_atomic_t& flag) { stop_ = &flag; }

    // Closes the board's end: the device end sees the line hang up.
    void hangUp();

    // The board's own descriptor on the device end, to inspect the settings
    // in force on the line.
    int deviceFd() const { return deviceFd_; }

private:
    PtyBoard(int boardFd, int deviceFd, std::string devicePath);

    bool stopRaised() const { return stop_ != nullptr && *stop_; }
    // Waits a little for room in the device's queue; throws when the wait
    // itself failed. A signal only ends it early: whether that meant stop
    // is for the stop flag to say.
    void waitForRoom() const;

    int boardFd_ = -1;
    int deviceFd_ = -1;
    std::string devicePath_;
    const volatile std::sig_atomic_t* stop_ = nullptr;
};
