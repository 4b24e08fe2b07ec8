#pragma once

// What the bundled examples show, read back from their result files with
// umbolib: the ranges of a layered flow result at each output time, the
// particles of a tracer run, the time mean of a 3D result against its
// inputs, and the vertical distance between two STL surfaces. The program
// example_report prints them at the end of each example; the examples'
// tests check them.

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace examplereport {

// The smallest and largest finite value seen, and the count of values that
// are not finite (NaN or infinite).
struct Range {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    int nonFinite = 0;

    void add(double v);
    void add(const Range& r);
    bool empty() const { return min > max; }
};

// One output time of a layered flow result (layerflow and its variants).
struct FlowOutput {
    double time = 0.0;
    Range level;                 // "Water surface elevation (m)"
    std::vector<Range> speed;    // per layer, surface first: |(u, v)|
    std::vector<Range> salinity; // per layer, when the density model wrote it
    int nonFinite = 0;           // values of every node array that are not finite
};

// Every output time of a flow result. Throws umbolib::Error when the file
// cannot be read.
std::vector<FlowOutput> readFlowOutputs(const std::string& path);

// The particles of one particle group at one output time.
struct ParticleOutput {
    double time = 0.0;
    std::vector<double> x, y;
};

// The particles of the named group ("Primary Normal Tracers") at every
// output time of a tracer_solver project file.
std::vector<ParticleOutput> readParticleOutputs(const std::string& path, const std::string& group);

// One averaged field of timeavg3d: the range of its input values over the
// averaged solutions, the range of the written mean, and the largest
// difference between the written mean and the mean of the inputs.
struct MeanField {
    std::string name;
    Range inputs, mean;
    double largestError = 0.0; // |written - computed| at the worst node
    int outside = 0;           // nodes whose mean lies outside their own input range
};

// The window of a timeavg3d project: its result file ("inputfile") and
// the times "stime" to "etime", with the count of the solutions in it.
struct MeanWindow {
    std::string result;
    double start = 0.0, end = 0.0;
    int solutions = 0;
};

// The time mean that timeavg3d wrote into `project` (its last solution)
// against the solutions of the project's result file within its window.
std::vector<MeanField> checkTimeMean(const std::string& project, MeanWindow& window);

// The facets of a binary STL file, three corners each.
using Facet = std::array<std::array<double, 3>, 3>;
std::vector<Facet> readStl(const std::string& path);

// The largest vertical distance of the corners of `points` from the surface
// `surface` (both seen from above); a corner outside the surface's plan
// gives infinity.
double largestVerticalDistance(const std::vector<Facet>& points, const std::vector<Facet>& surface);

} // namespace examplereport
