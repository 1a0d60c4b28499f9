// A vector that grows a fixed chunk at a time: it never copies what it has
// to grow, so a week's summaries never need twice their memory for a moment.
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
        if (size_ % kChunkItems == 0) {
            chunks_.push_back(std::shared_ptr<T[]>(new T[kChunkItems]()));
        }
        chunks_.back()[size_ % kChunkItems] = item;
        ++size_;
    }
    void clear()
    {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
    }
    std::uint64_t size() const { return size_; }
    const T& operator[](std::uint64_t at) const { return chunks_[at / kChunkItems][at % kChunkItems]; }
    T& back() { return chunks_.back()[(size_ - 1) % kChunkItems]; }

private:
    static constexpr std::uint64_t kChunkItems = 8192;

    std::vector<std::shared_ptr<T[]>> chunks_;
    std::uint64_t size_ = 0;
};

}  // namespace reading_index
