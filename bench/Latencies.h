#pragma once

#include <vector>

namespace morlix::bench {

// Latencies of one kind of request, in milliseconds, and their percentiles.
class Latencies
{
public:
    void add(double ms)
    {
        m_values.push_back(ms);
        m_sorted = false;
    }
    bool empty() const { return m_values.empty(); }
    int count() const { return static_cast<int>(m_values.size()); }
    // The value below which `fraction` (0 to 1) of the latencies lie (nearest rank); 0 when empty.
    double percentile(double fraction) const;
    void merge(const Latencies& other);

private:
    mutable std::vector<double> m_values;
    mutable bool m_sorted = false;
};

} // namespace morlix::bench
