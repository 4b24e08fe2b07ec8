#pragma once

// Inputs and measures shared by the benchmarks.

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace bench {

// The corners of the square [0, 1000]^2 followed by n random points in it,
// as x, y pairs; the same seed gives the same points.
inline std::vector<double> randomSquarePoints(int n, unsigned seed = 12345)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(0.0, 1000.0);
    std::vector<double> pts = {0, 0, 1000, 0, 1000, 1000, 0, 1000};
    for (int i = 0; i < n; ++i) {
        pts.push_back(d(gen));
        pts.push_back(d(gen));
    }
    return pts;
}

// Peak resident memory of the process so far, in MB.
inline double peakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Resident memory of the process now, in MB (0 where /proc is missing).
inline double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * 4096.0 / (1024.0 * 1024.0);
}

// Starts a measure of memory growth: gives freed heap back to the system,
// resets the process's peak resident size (where the system allows it) and
// returns the resident size now, in MB.
inline double startGrowth()
{
    malloc_trim(0);
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    return residentMegabytes();
}

// Peak resident size since startGrowth, less the base it returned, in MB.
inline double growthSince(double base)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    double kilobytes = 0;
    while (status >> word) {
        if (word == "VmHWM:") {
            status >> kilobytes;
            break;
        }
    }
    return kilobytes / 1024.0 - base;
}

// The median of the values (0 for none).
inline double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
