#include "reading_generator.h"

#include <algorithm>
#include <cmath>

#include "reading_format/wire_record.h"

namespace board_sim {

namespace {

constexpr double kLowestTemperature = 20.0;
constexpr double kHighestTemperature = 30.0;
constexpr double kStartTemperature = 24.0;
// The temperature moves by its drift each reading, and the drift itself by a
// little: a smooth wander of a degree or two over a few thousand readings,
// never a jump a user would take for a faulty board. The drift forgets
// itself over some 200 readings and is pulled gently back towards the start.
constexpr double kLargestDriftStep = 0.0004;
constexpr double kDriftKept = 0.995;
constexpr double kPullToStart = 0.00001;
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

ReadingGenerator::ReadingGenerator(std::uint32_t seed, DecimalPlaces places)
    : random_(seed), places_(places), temperature_(kStartTemperature), value_(kStartValue)
{
}

unsigned ReadingGenerator::nextPlaces()
{
    constexpr auto kCycleLength = sizeof kDecimalPlacesCycle / sizeof kDecimalPlacesCycle[0];
    const unsigned count = readingCount_++;
    return places_.inTurn ? kDecimalPlacesCycle[count % kCycleLength] : places_.count;
}

reading_format::RecordBytes ReadingGenerator::next()
{
    std::uniform_real_distribution<double> driftStep(-kLargestDriftStep, kLargestDriftStep);
    std::uniform_int_distribution<int> valueStep(-kLargestValueStep, kLargestValueStep);
    drift_ = drift_ * kDriftKept + driftStep(random_) - (temperature_ - kStartTemperature) * kPullToStart;
    temperature_ += drift_;
    if (temperature_ < kLowestTemperature || temperature_ > kHighestTemperature) {
        // Turned back at the edge, as smoothly as it came.
        drift_ = -drift_;
        temperature_ = std::clamp(temperature_, kLowestTemperature, kHighestTemperature);
    }
    value_ = std::clamp(value_ + valueStep(random_), 0, kHighestValue);
    return reading_format::recordBytes(temperatureWord(temperature_, nextPlaces()), static_cast<std::uint8_t>(value_));
}

}  // namespace board_sim
