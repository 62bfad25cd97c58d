#pragma once

// Ours and its baseline measured in alternation in one process, pair by pair.
// A machine shared with builds and tests moves a run's time by a third from
// one second to the next; measured in separate phases, ours and the baseline
// met different loads and the ratio said what the machine did meanwhile. A
// pair runs both within a few hundred milliseconds, so the load moves both
// sides alike and the pair's ratio keeps what the code costs; the median of
// the pairs' ratios is the figure. Which side runs first alternates, so a
// warm cache or a grown heap left by one side favours neither.
//
// Times are the process's CPU time: time spent waiting for a core is not
// the code's.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace PairedRuns {

inline double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Pair
{
    double ours = 0; // milliseconds per run
    double baseline = 0;
    double ratio() const { return ours / baseline; }
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One untimed run of each first (the first run of a process also faults in
// the heap it grows to), then `pairs` pairs. Each side of a pair repeats its
// run until it has lasted about `sliceMs`, the same number of times in
// every pair, so a short path is not measured at the clock's grain.
template <typename Ours, typename Baseline>
std::vector<Pair> measure(Ours &&ours, Baseline &&baseline, int pairs, double sliceMs = 20)
{
    const auto timed = [](auto &&run, int repeats) {
        const double start = cpuMs();
        for (int i = 0; i < repeats; ++i)
            run();
        return (cpuMs() - start) / repeats;
    };
    const double shortest = std::min(timed(ours, 1), timed(baseline, 1));
    const int repeats = std::max(1, int(sliceMs / std::max(shortest, 1e-3)));
    std::vector<Pair> result;
    for (int i = 0; i < pairs; ++i) {
        Pair pair;
        if (i % 2) {
            pair.baseline = timed(baseline, repeats);
            pair.ours = timed(ours, repeats);
        } else {
            pair.ours = timed(ours, repeats);
            pair.baseline = timed(baseline, repeats);
        }
        result.push_back(pair);
    }
    return result;
}

// "pair <path> <ours ms> <baseline ms> <ratio>" for each pair, then
// "median <path>: ours ... ms, baseline ... ms, ratio ... (pairs from ... to ...)".
inline void print(const char *path, const std::vector<Pair> &pairs)
{
    std::vector<double> ours, baseline, ratios;
    for (const Pair &pair : pairs) {
        std::printf("pair %s %.4f %.4f %.4f\n", path, pair.ours, pair.baseline, pair.ratio());
        ours.push_back(pair.ours);
        baseline.push_back(pair.baseline);
        ratios.push_back(pair.ratio());
    }
    if (!pairs.empty())
        std::printf("median %s: ours %.3f ms, baseline %.3f ms, ratio %.3f (%zu pairs from %.3f to %.3f)\n", path,
                    median(ours), median(baseline), median(ratios), pairs.size(),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::fflush(stdout);
}

// "--pairs N" from the command line, else `fallback`.
inline int pairsArgument(int argc, char **argv, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--pairs")
            return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}

} // namespace PairedRuns
