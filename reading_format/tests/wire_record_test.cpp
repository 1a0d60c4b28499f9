// The record as the board puts it on the line and the host takes it apart.
#include <cstdint>
#include <gtest/gtest.h>

#include "reading_format/wire_record.h"

namespace {

using reading_format::RecordBytes;

// The bytes 0xEB 0x40 0x2A: the word 0x40EB (magnitude 235, one decimal
// place, 23.5), then the value 42.
TEST(WireRecord, PutsTheWordLeastSignificantByteFirstThenTheValue)
{
    EXPECT_EQ(reading_format::recordBytes(0x40EB, 42), (RecordBytes{0xEB, 0x40, 0x2A}));
    EXPECT_EQ(reading_format::wordFromBytes(0xEB, 0x40), 0x40EB);
    EXPECT_EQ(reading_format::magnitudeOf(0x40EB), 235U);
    EXPECT_EQ(reading_format::decimalPlacesOf(0x40EB), 1U);
    EXPECT_EQ(reading_format::temperatureWord(235, 1), 0x40EB);
}

// What board-sim builds is what the monitor takes apart, for every word.
TEST(WireRecord, EveryWordGoesOnTheLineAndComesBackAsItself)
{
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        const auto w = static_cast<std::uint16_t>(word);
        const RecordBytes bytes = reading_format::recordBytes(w, 0x7F);
        ASSERT_EQ(reading_format::wordFromBytes(bytes[0], bytes[1]), w) << word;
        ASSERT_EQ(bytes[2], 0x7F) << word;
        ASSERT_EQ(reading_format::temperatureWord(reading_format::magnitudeOf(w), reading_format::decimalPlacesOf(w)),
                  w)
            << word;
        ASSERT_LE(reading_format::decimalPlacesOf(w), reading_format::kMostDecimalPlaces) << word;
    }
}

}  // namespace
