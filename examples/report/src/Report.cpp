/*
 * Reduces calculation results and binary STL files to ranges, counts and distances held in plain
 * structs. The flow and time mean functions step through the solutions of a CalcFile, numbered
 * from 1, fetch node arrays through values, which throws when one is missing, and feed them into
 * Range. checkTimeMean works on two files, as the project names the result file that was averaged.
 * The STL part uses no umbolib: readStl yields facets, and largestVerticalDistance sorts one set
 * into buckets and looks up the other set's corners with facetElevation. No state is kept between
 * calls.
 */
#include "examplereport/Report.h"

#include "layerflow/output/ResultNames.h"
#include "timeavg3d/TimeAverage.h"

#include <umbolib/CalcFile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace examplereport {

using umbolib::CalcFile;
using umbolib::Location;
using umbolib::OpenMode;

// Non-finite values are only counted, so min and max stay finite once one finite value has come
// in. Until then min is above max, which is what empty() tests.
void Range::add(double v)
{
    if (!std::isfinite(v)) {
        ++nonFinite;
        return;
    }
    min = std::min(min, v);
    max = std::max(max, v);
}

void Range::add(const Range& r)
{
    // The count is merged before the early return, so a range that saw nothing but NaN still
    // passes its count on.
    nonFinite += r.nonFinite;
    if (r.empty()) return;
    min = std::min(min, r.min);
    max = std::max(max, r.max);
}

namespace {

const char* const kLevel = "Water surface elevation (m)";

// The layer count of a flow result: the layers whose velocity it holds.
int layerCount(const std::set<std::string>& names)
{
    // Counts upwards from layer 1 and stops at the first name not present: with velocities for
    // layers 1, 2 and 4 the result is 2.
    int k = 0;
    while (names.count(layerflow::layerName(layerflow::kVelocityXNames, k + 1))) ++k;
    return k;
}

// Turns a missing array into an exception, so callers can use the returned values without checking
// a flag.
std::vector<double> values(CalcFile& f, int step, const std::string& name)
{
    std::vector<double> v;
    if (!f.readSolutionValues(step, name, Location::Node, v)) throw umbolib::Error("no result \"" + name + "\"");
    return v;
}

} // namespace

// Makes one FlowOutput per solution, in file order. The layer count is worked out anew for each
// solution from the names it holds.
std::vector<FlowOutput> readFlowOutputs(const std::string& path)
{
    CalcFile f(path, OpenMode::Read);
    std::vector<FlowOutput> out;
    for (int step = 1; step <= f.solutionCount(); ++step) {
        FlowOutput o;
        f.readSolutionTime(step, o.time);
        const std::vector<std::string> list = f.solutionValueNames(step, Location::Node);
        const std::set<std::string> names(list.begin(), list.end());
        // This pass covers all node arrays, including those for which no range is kept, so
        // o.nonFinite can exceed the counts inside level, speed and salinity together.
        for (const std::string& name : list) {
            for (double v : values(f, step, name)) o.nonFinite += std::isfinite(v) ? 0 : 1;
        }
        for (double v : values(f, step, kLevel)) o.level.add(v);
        const int layers = layerCount(names);
        for (int k = 1; k <= layers; ++k) {
            const std::vector<double> u = values(f, step, layerflow::layerName(layerflow::kVelocityXNames, k));
            const std::vector<double> w = values(f, step, layerflow::layerName(layerflow::kVelocityYNames, k));
            Range speed;
            // The speed is the length of the horizontal velocity, so u = 3 and w = 4 add 5. A NaN
            // component with a finite partner gives NaN, which the range counts as not finite.
            for (std::size_t i = 0; i < u.size() && i < w.size(); ++i) speed.add(std::hypot(u[i], w[i]));
            o.speed.push_back(speed);
            const std::string salinity = layerflow::layerName(layerflow::kSalinityNames, k);
            // Salinity is optional: without its array nothing is pushed and nothing is thrown, so
            // o.salinity may be empty while o.speed is not.
            if (names.count(salinity)) {
                Range s;
                for (double v : values(f, step, salinity)) s.add(v);
                o.salinity.push_back(s);
            }
        }
        out.push_back(o);
    }
    return out;
}

// An output time without the named group still gives an entry, with its time and empty x and y, so
// the entries match the solutions one to one.
std::vector<ParticleOutput> readParticleOutputs(const std::string& path, const std::string& group)
{
    CalcFile f(path, OpenMode::Read);
    std::vector<ParticleOutput> out;
    for (int step = 1; step <= f.solutionCount(); ++step) {
        ParticleOutput o;
        f.readSolutionTime(step, o.time);
        for (const umbolib::ParticleSet& set : f.readParticleGroups(step)) {
            if (set.name != group) continue;
            o.x = set.x;
            o.y = set.y;
        }
        out.push_back(o);
    }
    return out;
}

// Recomputes the mean of each field in use from the input solutions and compares it node by node
// with the written one. The window is filled in for the caller on the way.
std::vector<MeanField> checkTimeMean(const std::string& project, MeanWindow& window)
{
    CalcFile mean(project, OpenMode::Read);
    window.end = std::numeric_limits<double>::infinity(); // an end not given stays open
    if (!mean.readString(umbolib::Scope::top(), "inputfile", window.result))
        throw umbolib::Error("no \"inputfile\" in " + project);
    mean.readReal(umbolib::Scope::top(), "stime", window.start);
    mean.readReal(umbolib::Scope::top(), "etime", window.end);
    CalcFile in(window.result, OpenMode::Read);
    // The switches come from the result file, not from the project; rowInUse uses them to decide
    // which fields are compared.
    timeavg3d::Switches sw;
    in.readInteger(umbolib::Scope::top(), "m_bed", sw.m_bed);
    in.readInteger(umbolib::Scope::top(), "i_SED", sw.i_SED);
    in.readInteger(umbolib::Scope::top(), "i_DRIFT", sw.i_DRIFT);
    // The same window as the program's, with its tolerance.
    std::vector<int> steps;
    for (int step = 1; step <= in.solutionCount(); ++step) {
        double t = 0.0;
        in.readSolutionTime(step, t);
        // The tolerance keeps solutions whose stored time is off by rounding: with a start of 100,
        // a time of 99.9999999 is still taken.
        if (t >= window.start - 1e-6 && t <= window.end + 1e-6) steps.push_back(step);
    }
    window.solutions = static_cast<int>(steps.size());
    const int last = mean.solutionCount();
    std::vector<MeanField> out;
    for (const timeavg3d::FieldRow& row : timeavg3d::averagedFields()) {
        if (!timeavg3d::rowInUse(row, sw)) continue;
        MeanField m;
        m.name = row.name;
        const std::vector<double> written = values(mean, last, row.name);
        // Each node has its own range, since a mean can lie within the range of the whole field
        // and yet outside what its own node ever had.
        std::vector<Range> perNode(written.size());
        std::vector<double> sum(written.size(), 0.0);
        for (int step : steps) {
            const std::vector<double> v = values(in, step, row.name);
            for (std::size_t i = 0; i < v.size() && i < sum.size(); ++i) {
                perNode[i].add(v[i]);
                sum[i] += v[i];
                m.inputs.add(v[i]);
            }
        }
        for (std::size_t i = 0; i < written.size(); ++i) {
            m.mean.add(written[i]);
            // Inputs of 1 and 3 give an expected 2, so a written 2.5 is an error of 0.5. With no
            // solution in the window the expected value is 0, which avoids dividing by zero.
            const double expected = steps.empty() ? 0.0 : sum[i] / static_cast<double>(steps.size());
            m.largestError = std::max(m.largestError, std::fabs(written[i] - expected));
            // The test is negated so that a NaN mean, which fails both comparisons, counts as
            // outside. A node without finite inputs has an empty range and counts too.
            if (!(written[i] >= perNode[i].min && written[i] <= perNode[i].max)) ++m.outside;
        }
        out.push_back(m);
    }
    return out;
}

// Reads the fixed binary layout: an 80-byte header, a 32-bit facet count, then 50 bytes per facet.
// The numbers are taken in the machine's own byte order.
std::vector<Facet> readStl(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[80];
    std::uint32_t count = 0;
    if (!in.read(header, sizeof header) || !in.read(reinterpret_cast<char*>(&count), sizeof count))
        throw std::runtime_error("cannot read the STL file " + path);
    std::vector<Facet> facets(count);
    for (Facet& f : facets) {
        char record[50];
        if (!in.read(record, sizeof record)) throw std::runtime_error("the STL file " + path + " is cut short");
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) {
                float v = 0.0f;
                // The first 12 bytes of a record are the normal, which is skipped. Corner c = 2,
                // coordinate k = 1 is at 12 + 24 + 4 = 40. The copy avoids reading a float from an
                // unaligned address.
                std::memcpy(&v, record + 12 + 12 * c + 4 * k, sizeof v);
                f[c][k] = v;
            }
        }
    }
    return facets;
}

namespace {

// Elevation of the facet's plane at (x, y) when the point lies in its plan
// (with a small tolerance), else false.
bool facetElevation(const Facet& f, double x, double y, double& z)
{
    const double x1 = f[0][0], y1 = f[0][1], x2 = f[1][0], y2 = f[1][1], x3 = f[2][0], y3 = f[2][1];
    const double det = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
    // A facet that is vertical or collapsed has no area in plan, and dividing by det would fail.
    if (det == 0.0) return false;
    // b and c are the weights of the second and third corners, a that of the first. For corners
    // (0,0,0), (2,0,2), (0,2,4) and the point (0.5, 0.5), det is 4, b and c are 0.25, a is 0.5 and
    // z is 1.5.
    const double b = ((x - x1) * (y3 - y1) - (x3 - x1) * (y - y1)) / det;
    const double c = ((x2 - x1) * (y - y1) - (x - x1) * (y2 - y1)) / det;
    const double a = 1.0 - b - c, eps = 1e-9;
    if (a < -eps || b < -eps || c < -eps) return false;
    z = a * f[0][2] + b * f[1][2] + c * f[2][2];
    return true;
}

} // namespace

double largestVerticalDistance(const std::vector<Facet>& points, const std::vector<Facet>& surface)
{
    // The surface's facets in square buckets of its plan, so that each
    // corner is tested against the few facets near it.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Facet& f : surface) {
        for (const auto& p : f) {
            x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]);
            x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
        }
    }
    // Must come before the bucket sizes, as the bounds still hold their starting values when there
    // is no facet.
    if (surface.empty()) return std::numeric_limits<double>::infinity();
    // About as many buckets as facets: 10000 facets give a grid of 100 x 100.
    const int n = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(surface.size()))));
    // The lower limit keeps the division in cell valid when the surface has no extent along an
    // axis.
    const double bx = std::max((x1 - x0) / n, 1e-9), by = std::max((y1 - y0) / n, 1e-9);
    const auto cell = [&](double v, double lo, double size) {
        // With bounds 0 to 10 and n = 5, v = 10 gives 5 and is clamped to 4, the last bucket.
        // Corners beyond the surface fall into a border bucket, where the facet test then rejects
        // them.
        return std::clamp(static_cast<int>((v - lo) / size), 0, n - 1);
    };
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(n) * n);
    for (std::size_t k = 0; k < surface.size(); ++k) {
        const Facet& f = surface[k];
        const double fx0 = std::min({f[0][0], f[1][0], f[2][0]}), fx1 = std::max({f[0][0], f[1][0], f[2][0]});
        const double fy0 = std::min({f[0][1], f[1][1], f[2][1]}), fy1 = std::max({f[0][1], f[1][1], f[2][1]});
        // A facet goes into all buckets its bounding box touches, so a corner needs to look in one
        // bucket only.
        for (int i = cell(fx0, x0, bx); i <= cell(fx1, x0, bx); ++i)
            for (int j = cell(fy0, y0, by); j <= cell(fy1, y0, by); ++j)
                buckets[static_cast<std::size_t>(j) * n + i].push_back(static_cast<int>(k));
    }
    double largest = 0.0;
    for (const Facet& f : points) {
        for (const auto& p : f) {
            const std::vector<int>& near =
                buckets[static_cast<std::size_t>(cell(p[1], y0, by)) * n + cell(p[0], x0, bx)];
            bool found = false;
            double distance = std::numeric_limits<double>::infinity();
            for (int k : near) {
                double z = 0.0;
                if (facetElevation(surface[k], p[0], p[1], z)) {
                    // Where several facets cover the corner, as on a shared edge or in overlapping
                    // layers, the nearest one counts.
                    distance = std::min(distance, std::fabs(z - p[2]));
                    found = true;
                }
            }
            // One corner without a facet makes the final result infinite, whatever the others
            // give.
            largest = std::max(largest, found ? distance : std::numeric_limits<double>::infinity());
        }
    }
    return largest;
}

} // namespace examplereport
