// The receive queue of an open port: bytes already taken off the tty but not
// yet handed to a reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

class InputQueue {
public:
    explicit InputQueue(std::size_t capacity) : storage_(capacity) {}

    bool empty() const { return begin_ == end_; }
    std::size_t capacity() const { return storage_.size(); }

    // Changes the capacity; bytes still queued are kept (the queue never
    // shrinks below them).
    void resize(std::size_t capacity)
    {
        std::size_t queued = end_ - begin_;
        std::memmove(storage_.data(), storage_.data() + begin_, queued);
        storage_.resize(std::max(capacity, queued));
        begin_ = 0;
        end_ = queued;
    }

    // Moves up to `count` queued bytes to `out`; returns how many it moved.
    std::size_t take(unsigned char* out, std::size_t count)
    {
        std::size_t n = std::min(count, end_ - begin_);
        std::memcpy(out, storage_.data() + begin_, n);
        begin_ += n;
        return n;
    }

    // The whole storage, to be filled by one read when the queue is empty.
    unsigned char* fillArea()
    {
        begin_ = end_ = 0;
        return storage_.data();
    }
    void filled(std::size_t count) { end_ = count; }

private:
    std::vector<unsigned char> storage_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};
