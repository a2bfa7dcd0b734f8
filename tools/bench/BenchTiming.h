#pragma once

#include <algorithm>
#include <chrono>

namespace bench {

// Best time of one call over several rounds of at least 50 ms each.
template <typename F>
double BestSecondsPerCall(F&& call)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int round = 0; round < 7; ++round) {
        long calls = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        do {
            call();
            ++calls;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < 0.05);
        best = std::min(best, elapsed / static_cast<double>(calls));
    }
    return best;
}

} // namespace bench
