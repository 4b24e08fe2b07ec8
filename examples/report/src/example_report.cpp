// example_report: the closing lines of the bundled examples, read back from
// their result files.
//
//   example_report flow FILE                      layered flow result
//   example_report tracer FILE                    tracer_solver project file
//   example_report timeavg3d PROJECT              timeavg3d project file
//   example_report tinthin INPUT OUTPUT           thinned STL against its input

#include "examplereport/Report.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <numeric>
#include <string>

namespace {

using namespace examplereport;

std::string range(const Range& r, const char* format)
{
    // The bounds of an empty range are infinities, so words are printed in their place.
    if (r.empty()) return "no values";
    char text[128];
    std::snprintf(text, sizeof text, format, r.min, r.max);
    std::string s = text;
    if (r.nonFinite > 0) s += " (" + std::to_string(r.nonFinite) + " values not finite)";
    return s;
}

// Prints the last output in detail, then the extremes of the whole run. The return value becomes
// the exit status of the program, 1 when the file holds no output.
int flow(const std::string& path)
{
    const std::vector<FlowOutput> outputs = readFlowOutputs(path);
    std::printf("Calculation file: %s\n", path.c_str());
    if (outputs.empty()) {
        std::printf("  no output times\n");
        return 1;
    }
    // front() and back() need at least one output, which the return above ensures.
    const FlowOutput& last = outputs.back();
    std::printf("  %zu output times from %g s to %g s (%.2f to %.2f hours)\n", outputs.size(), outputs.front().time,
                last.time, outputs.front().time / 3600.0, last.time / 3600.0);
    std::printf("  at the last output (%g s):\n", last.time);
    std::printf("    water level            %s\n", range(last.level, "%.3f to %.3f m").c_str());
    // Layers are stored from index 0 and printed from 1. The label is padded to nine characters to
    // keep the values in a column; a single layer is labelled as the top one.
    for (std::size_t k = 0; k < last.speed.size(); ++k) {
        std::printf("    speed, layer %zu%-9s%s\n", k + 1,
                    k == 0 ? " (top)" : (k + 1 == last.speed.size() ? " (bed)" : ""),
                    range(last.speed[k], "%.3f to %.3f m/s").c_str());
    }
    // Prints nothing when the result has no salinity.
    for (std::size_t k = 0; k < last.salinity.size(); ++k)
        std::printf("    salinity, layer %zu      %s\n", k + 1, range(last.salinity[k], "%.1f to %.1f").c_str());
    // Merging the ranges of the output times gives the same extremes as going through all values
    // again. The count of non-finite values is summed apart, because it covers all node arrays and
    // not just level and speed.
    Range level, speed;
    int nonFinite = 0;
    for (const FlowOutput& o : outputs) {
        level.add(o.level);
        for (const Range& s : o.speed) speed.add(s);
        nonFinite += o.nonFinite;
    }
    std::printf("  over the whole run: water level %s, speed %s, %d values not finite\n",
                range(level, "%.3f to %.3f m").c_str(), range(speed, "%.3f to %.3f m/s").c_str(), nonFinite);
    std::printf("To look at it: open %s in ParaView (CGNS reader) or load it with VTK's vtkCGNSReader.\n",
                path.c_str());
    return 0;
}

// Compares the first and last output, so the shift of the mean x shows how far the tracers have
// moved along x.
int tracer(const std::string& path)
{
    const std::vector<ParticleOutput> outputs = readParticleOutputs(path, "Primary Normal Tracers");
    std::printf("Calculation file: %s\n", path.c_str());
    if (outputs.empty()) {
        std::printf("  no output times\n");
        return 1;
    }
    // Pointers avoid copying the coordinate arrays. With a single output time both point to it and
    // its line appears twice.
    for (const ParticleOutput* o : {&outputs.front(), &outputs.back()}) {
        Range x, y;
        for (double v : o->x) x.add(v);
        for (double v : o->y) y.add(v);
        // The guard avoids dividing by zero at a time without tracers; range then prints "no
        // values" beside a mean of 0.
        const double mean = o->x.empty() ? 0.0 : std::accumulate(o->x.begin(), o->x.end(), 0.0) / o->x.size();
        std::printf("  at %g s: %zu tracers, x %s (mean %.1f m), y %s\n", o->time, o->x.size(),
                    range(x, "%.1f to %.1f m").c_str(), mean, range(y, "%.1f to %.1f m").c_str());
    }
    std::printf("  %zu output times; each holds the tracers as particles (group \"Primary Normal Tracers\").\n",
                outputs.size());
    std::printf("To look at it: open %s in ParaView (CGNS reader) or load it with VTK's vtkCGNSReader.\n",
                path.c_str());
    return 0;
}

// checkTimeMean fills the window as well as the fields, so it has to run before the first line is
// printed.
int timeMean(const std::string& project)
{
    MeanWindow window;
    const std::vector<MeanField> fields = checkTimeMean(project, window);
    std::printf("Project file: %s\n  the mean of %d solutions of %s, %g s to %g s\n", project.c_str(), window.solutions,
                window.result.c_str(), window.start, window.end);
    for (const MeanField& f : fields) {
        // Only these three fields get a line of their own; the totals below cover all fields
        // compared.
        if (f.name != "Water Elevation" && f.name != "VelocityX" && f.name != "Depth-ave velocity") continue;
        std::printf("  %-20s inputs %s, mean %s\n", f.name.c_str(), range(f.inputs, "%.3f to %.3f").c_str(),
                    range(f.mean, "%.3f to %.3f").c_str());
    }
    int outside = 0;
    // This sums over fields, so a node outside its range in two fields counts twice.
    for (const MeanField& f : fields) outside += f.outside;
    std::printf("  %zu fields averaged; %d node values outside their inputs' range\n", fields.size(), outside);
    return 0;
}

// The corners of the input are measured against the thinned surface, so the argument order
// matters. The distance prints as infinite when an input corner lies outside the plan of the
// output.
int thin(const std::string& input, const std::string& output)
{
    const std::vector<Facet> in = readStl(input), out = readStl(output);
    std::printf("Thinned STL: %s\n", output.c_str());
    std::printf("  %zu facets thinned to %zu; input points at most %.3f m from the thinned surface (vertically)\n",
                in.size(), out.size(), largestVerticalDistance(in, out));
    return 0;
}

// Status 2 marks a wrong call, apart from the 1 used for failed reads and results without output
// times.
int usage()
{
    std::fprintf(stderr, "usage: example_report flow FILE | tracer FILE | timeavg3d PROJECT | tinthin INPUT OUTPUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Ensures that argv[1] and argv[2] exist before they are used.
    if (argc < 3) return usage();
    const std::string what = argv[1];
    try {
        // The argument count is part of each test, so a known word with too few or too many files
        // drops through to the usage text.
        if (what == "flow" && argc == 3) return flow(argv[2]);
        if (what == "tracer" && argc == 3) return tracer(argv[2]);
        if (what == "timeavg3d" && argc == 3) return timeMean(argv[2]);
        if (what == "tinthin" && argc == 4) return thin(argv[2], argv[3]);
    } catch (const std::exception& e) {
        // Errors thrown while reading end here as one line on stderr, which keeps them apart from
        // the report on stdout.
        std::fprintf(stderr, "example_report: %s\n", e.what());
        return 1;
    }
    return usage();
}
