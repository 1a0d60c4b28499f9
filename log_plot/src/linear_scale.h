#pragma once

namespace log_plot {

// Maps a number on an axis (a reading, a temperature) to a chart position.
struct LinearScale {
    double domain_low;
    double domain_high;
    double range_low;
    double range_high;

    double operator()(double number) const
    {
        return range_low + (number - domain_low) * (range_high - range_low) / (domain_high - domain_low);
    }
};

}  // namespace log_plot
