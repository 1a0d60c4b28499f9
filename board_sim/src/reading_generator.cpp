/*
 * Turns a seed into a repeatable run of wire records. Each call moves temperature and value one
 * random step from where the last call left them, then picks the decimal places and packs both.
 */
#include "reading_generator.h"

#include <algorithm>
#include <cmath>

#include "reading_format/wire_record.h"

namespace {

constexpr double kLowestTemperature = 20.0;
constexpr double kHighestTemperature = 30.0;
constexpr double kStartTemperature = 24.0;
constexpr double kLargestTemperatureStep = 0.15;
constexpr int kLargestValueStep = 3;
constexpr int kStartValue = 128;
constexpr int kHighestValue = reading_format::kLargestValue;
// Decimal places used in turn; three would not fit 20 degrees in 14 bits.
constexpr unsigned kDecimalPlacesCycle[] = {2, 2, 1, 2, 2, 1, 2, 0};

std::uint16_t temperatureWord(double temperature, unsigned places)
{
    // Rounds, since a cast alone would turn a product just under 2345 into 2344.
    auto magnitude = static_cast<unsigned>(std::lround(temperature * std::pow(10.0, places)));
    return reading_format::temperatureWord(magnitude, places);
}

}  // namespace

ReadingGenerator::ReadingGenerator(std::uint32_t seed)
    : random_(seed), temperature_(kStartTemperature), value_(kStartValue)
{
}

reading_format::RecordBytes ReadingGenerator::next()
{
    std::uniform_real_distribution<double> temperatureStep(-kLargestTemperatureStep, kLargestTemperatureStep);
    std::uniform_int_distribution<int> valueStep(-kLargestValueStep, kLargestValueStep);
    // Drawn before the value from the same engine, so swapping the two changes every seed's run.
    // The unrounded temperature is kept, letting small steps add up.
    temperature_ = std::clamp(temperature_ + temperatureStep(random_), kLowestTemperature, kHighestTemperature);
    // A step past an end stops there: 1 - 3 gives 0.
    value_ = std::clamp(value_ + valueStep(random_), 0, kHighestValue);

    constexpr auto kCycleLength = sizeof kDecimalPlacesCycle / sizeof kDecimalPlacesCycle[0];
    // The ninth reading starts the cycle again.
    unsigned places = kDecimalPlacesCycle[readingCount_++ % kCycleLength];
    return reading_format::recordBytes(temperatureWord(temperature_, places), static_cast<std::uint8_t>(value_));
}
