#pragma once

#include <vector>

// Summary of a series of frame times in milliseconds: the median and the interquartile range, which a
// few slow frames (a page fault, the scheduler) do not move the way they move a mean.
class FrameStatistics
{
public:
    FrameStatistics() = default;
    explicit FrameStatistics(std::vector<double> milliseconds);

    int count() const { return int(m_sorted.size()); }
    double median() const { return quantile(0.5); }
    double lowerQuartile() const { return quantile(0.25); }
    double upperQuartile() const { return quantile(0.75); }
    double spread() const { return upperQuartile() - lowerQuartile(); }

    // Linear interpolation between the nearest ranks; 0 for an empty series.
    double quantile(double q) const;

private:
    std::vector<double> m_sorted;
};
