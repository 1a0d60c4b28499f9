// A vector that grows a fixed chunk at a time: past its first chunk it never
// copies what it has to grow, so a week's summaries never need twice their
// memory for a moment.
//
// A copy shares the chunks and is only read: it holds the items there were
// when it was made, and another thread may read it while the original adds
// after them or is cleared (the copy keeps its chunks). The one item the
// original still changes is its back(): a reader of a copy leaves the last
// item alone unless it knows that item was whole when the copy was made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace reading_index {

template <typename T>
class ChunkedVector {
public:
    void pushBack(const T& item)
    {
        if (size_ == capacity_) {
            grow();
        }
        chunks_.back()[size_ % kChunkItems] = item;
        ++size_;
    }
    void clear()
    {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
        capacity_ = 0;
    }
    std::uint64_t size() const { return size_; }
    const T& operator[](std::uint64_t at) const { return chunks_[at / kChunkItems][at % kChunkItems]; }
    T& back() { return chunks_.back()[(size_ - 1) % kChunkItems]; }

private:
    static constexpr std::uint64_t kChunkItems = 8192;
    static constexpr std::uint64_t kFirstChunkItems = 16;

    // The first chunk starts small and doubles up to kChunkItems, its items
    // copied into the larger one (a copy of the vector keeps the smaller
    // one, which the original no longer writes); every later chunk is
    // kChunkItems from the start. So a short run costs little (log-plot
    // keeps an index for each piece of a log, some of a few readings) and a
    // long one is never copied past its first chunk.
    void grow()
    {
        if (capacity_ >= kChunkItems) {
            chunks_.push_back(std::shared_ptr<T[]>(new T[kChunkItems]()));
            capacity_ += kChunkItems;
            return;
        }
        const std::uint64_t larger = capacity_ == 0 ? kFirstChunkItems : 2 * capacity_;
        std::shared_ptr<T[]> first(new T[larger]());
        for (std::uint64_t at = 0; at < size_; ++at) {
            first[at] = chunks_.front()[at];
        }
        chunks_ = {std::move(first)};
        capacity_ = larger;
    }

    std::vector<std::shared_ptr<T[]>> chunks_;
    std::uint64_t size_ = 0;
    std::uint64_t capacity_ = 0;  // items the chunks hold room for
};

}  // namespace reading_index
