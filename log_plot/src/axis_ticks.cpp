/*
 * Chooses axis steps, ranges and tick positions in integer arithmetic. niceRange gets its step
 * from niceStep and rounds both ends outward to it; ticksBetween then walks such a range, and
 * labelDecimals derives the label precision from the step.
 */
#include "log_plot/axis_ticks.h"

#include "log_reading/log_format.h"

namespace log_plot {

namespace {

constexpr std::int64_t kNiceMultipliers[] = {1, 2, 5};
constexpr std::int64_t kDecade = 10;
constexpr std::int64_t kHundredthsPerTenth = 10;

std::int64_t floorToStep(std::int64_t number, std::int64_t step)
{
    const std::int64_t quotient = number / step;
    // Division truncates toward zero, so only negative numbers with a remainder need one step
    // more: -7 at step 5 gives quotient -1, then -2, hence -10.
    return (number % step != 0 && number < 0 ? quotient - 1 : quotient) * step;
}

std::int64_t ceilToStep(std::int64_t number, std::int64_t step)
{
    const std::int64_t quotient = number / step;
    return (number % step != 0 && number > 0 ? quotient + 1 : quotient) * step;
}

}  // namespace

std::int64_t niceStep(std::int64_t span, int mostIntervals)
{
    // Candidates rise as 1, 2, 5, 10, 20, 50, so the first that fits is the smallest. Span 730 in
    // 8 intervals rejects 50 (400) and takes 100 (800). `mostIntervals` must be positive for a
    // positive span to end the loop.
    for (std::int64_t power = 1;; power *= kDecade) {
        for (std::int64_t multiplier : kNiceMultipliers) {
            const std::int64_t step = multiplier * power;
            if (step * mostIntervals >= span) {
                return step;
            }
        }
    }
}

std::vector<std::int64_t> ticksBetween(std::int64_t low, std::int64_t high, std::int64_t step)
{
    std::vector<std::int64_t> ticks;
    for (std::int64_t tick = ceilToStep(low, step); tick <= high; tick += step) {
        ticks.push_back(tick);
    }
    return ticks;
}

AxisRange niceRange(std::int64_t low, std::int64_t high, int mostIntervals)
{
    const std::int64_t step = niceStep(high - low, mostIntervals);
    return {floorToStep(low, step), ceilToStep(high, step), step};
}

int labelDecimals(std::int64_t stepHundredths)
{
    // Tested before tenths, because a step of whole degrees would pass that test too.
    if (stepHundredths % log_reading::kHundredthsPerDegree == 0) {
        return 0;
    }
    if (stepHundredths % kHundredthsPerTenth == 0) {
        return 1;
    }
    return log_reading::kTemperatureDecimals;
}

}  // namespace log_plot
