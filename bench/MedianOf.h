#pragma once

#include <algorithm>
#include <vector>

// The median of one figure over the runs of a benchmark.
template <typename Run, typename Value>
Value medianOf(std::vector<Run> runs, Value Run::*figure)
{
    std::sort(runs.begin(), runs.end(), [figure](const Run& a, const Run& b) { return a.*figure < b.*figure; });
    return runs[runs.size() / 2].*figure;
}
