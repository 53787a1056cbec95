#include "FrameStatistics.h"

#include <algorithm>
#include <cmath>

FrameStatistics::FrameStatistics(std::vector<double> milliseconds)
    : m_sorted(std::move(milliseconds))
{
    std::sort(m_sorted.begin(), m_sorted.end());
}

double FrameStatistics::quantile(double q) const
{
    if (m_sorted.empty())
        return 0;
    const double position = std::clamp(q, 0.0, 1.0) * double(m_sorted.size() - 1);
    const auto below = size_t(std::floor(position));
    const size_t above = std::min(below + 1, m_sorted.size() - 1);
    const double fraction = position - double(below);
    return m_sorted[below] + (m_sorted[above] - m_sorted[below]) * fraction;
}
