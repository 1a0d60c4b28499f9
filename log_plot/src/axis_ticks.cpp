#include "axis_ticks.h"

namespace log_plot {

namespace {

constexpr std::int64_t kNiceMultipliers[] = {1, 2, 5};
constexpr std::int64_t kDecade = 10;

std::int64_t floor_to_step(std::int64_t number, std::int64_t step)
{
    const std::int64_t quotient = number / step;
    return (number % step != 0 && number < 0 ? quotient - 1 : quotient) * step;
}

std::int64_t ceil_to_step(std::int64_t number, std::int64_t step)
{
    const std::int64_t quotient = number / step;
    return (number % step != 0 && number > 0 ? quotient + 1 : quotient) * step;
}

}  // namespace

std::int64_t nice_step(std::int64_t span, int most_intervals)
{
    for (std::int64_t power = 1;; power *= kDecade) {
        for (std::int64_t multiplier : kNiceMultipliers) {
            const std::int64_t step = multiplier * power;
            if (step * most_intervals >= span) {
                return step;
            }
        }
    }
}

std::vector<std::int64_t> ticks_between(std::int64_t low, std::int64_t high, std::int64_t step)
{
    std::vector<std::int64_t> ticks;
    for (std::int64_t tick = ceil_to_step(low, step); tick <= high; tick += step) {
        ticks.push_back(tick);
    }
    return ticks;
}

AxisRange nice_range(std::int64_t low, std::int64_t high, int most_intervals)
{
    const std::int64_t step = nice_step(high - low, most_intervals);
    return {floor_to_step(low, step), ceil_to_step(high, step), step};
}

}  // namespace log_plot
