// A vector that grows a fixed chunk at a time: it never copies what it has
// to grow, so a week's summaries never need twice their memory for a moment.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <typename T>
class ChunkedVector {
public:
    void pushBack(const T& item)
    {
        if (size_ % kChunkItems == 0) {
            chunks_.push_back(std::make_unique<T[]>(kChunkItems));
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

    std::vector<std::unique_ptr<T[]>> chunks_;
    std::uint64_t size_ = 0;
};
