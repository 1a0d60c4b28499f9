#pragma once

namespace log_plot {

// Maps a number on an axis (a reading, a temperature) to a chart position.
struct LinearScale {
    double domainLow;
    double domainHigh;
    double rangeLow;
    double rangeHigh;

    double operator()(double number) const
    {
        return rangeLow + (number - domainLow) * (rangeHigh - rangeLow) / (domainHigh - domainLow);
    }
};

}  // namespace log_plot
