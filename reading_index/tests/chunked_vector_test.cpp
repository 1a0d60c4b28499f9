// A chunked vector's copy holds the items there were when it was made, while
// the original grows past them: through its small first chunk's doublings,
// into chunks of their own, and after it is cleared.
#include <gtest/gtest.h>

#include "reading_index/chunked_vector.h"

namespace reading_index {

namespace {

void expectCounting(const ChunkedVector<std::uint64_t>& items, std::uint64_t count, std::uint64_t from)
{
    ASSERT_EQ(items.size(), count);
    for (std::uint64_t at = 0; at < count; ++at) {
        ASSERT_EQ(items[at], from + at) << "item " << at << " of " << count;
    }
}

TEST(ChunkedVector, ACopyKeepsItsItemsWhileTheOriginalGrowsAndChanges)
{
    // Sizes inside the first chunk as it doubles, at its full size, and past it.
    for (const std::uint64_t copiedAt : {0, 1, 16, 17, 100, 8191, 8192, 8193, 20'000}) {
        ChunkedVector<std::uint64_t> items;
        for (std::uint64_t at = 0; at < copiedAt; ++at) {
            items.pushBack(at);
        }
        const ChunkedVector<std::uint64_t> copy = items;
        for (std::uint64_t at = copiedAt; at < 30'000; ++at) {
            items.pushBack(at);
            items.back() = at;  // the original changes its last item, as an index's open unit does
        }
        expectCounting(copy, copiedAt, 0);
        expectCounting(items, 30'000, 0);
        items.clear();
        for (std::uint64_t at = 0; at < 50; ++at) {
            items.pushBack(1000 + at);
        }
        expectCounting(copy, copiedAt, 0);
        expectCounting(items, 50, 1000);
    }
}

}  // namespace

}  // namespace reading_index
