/*
 * Sorts the samples only when a percentile is asked for; adding or merging clears the flag, so
 * that the next query sorts again.
 */
#include "Latencies.h"

#include <algorithm>
#include <cmath>

namespace morlix::bench {

double Latencies::percentile(double fraction) const
{
    if (m_values.empty())
        return 0.0;
    if (!m_sorted) {
        std::sort(m_values.begin(), m_values.end());
        m_sorted = true;
    }
    // Of 7 values, 0.9 gives ceil(6.3) = 7, index 6; the clamp lifts rank 0 to 1.
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(m_values.size())));
    return m_values[std::clamp<size_t>(rank, 1, m_values.size()) - 1];
}

void Latencies::merge(const Latencies& other)
{
    m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
    m_sorted = false;
}

} // namespace morlix::bench
