/*
 * Runs one thinning job from file to file and gives its outcome as a return code and as status
 * messages. Control passes from tinshrink_main to run, which clears an old output, checks the
 * values, imports the STL, finds the sides, thins, compares plan areas and writes the result under
 * a temporary name before renaming it. The points vector filled by indexTin shares its numbering
 * with the indexed vertices, which is how the facets that thin returns find their way back to the
 * imported points. One Progress object serves the whole run, so an error report carries the
 * percentage reached.
 */
#include "tinshrink/tinshrink.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tin/core/Tin.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"
#include "Thinning.h"

namespace fs = std::filesystem;

namespace {

using tin::core::Point;
using tin::core::Tin;

// Whole numbers in full, others in the shortest text that reads back as
// the same double.
std::string number(double v)
{
    // Large enough for both formats: at most 15 digits and a sign from the first, and 17
    // significant digits with sign, point and exponent from the second.
    char buffer[40];
    // Infinity and NaN fail this test and go to the loop: infinity reads back equal at once, NaN
    // never equals itself and leaves the loop as "nan".
    if (std::fabs(v) < 1e15 && v == std::floor(v)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
        return buffer;
    }
    // 17 significant digits suffice for an IEEE double, so the last pass always reads back. 174.3
    // comes out at precision 4, after "2e+02", "1.7e+02" and "174".
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        if (std::strtod(buffer, nullptr) == v) break;
    }
    return buffer;
}

// Forwards reports to the caller's status object with a percentage that
// never decreases.
class Progress {
public:
    explicit Progress(StatusContainerI* status) : m_status(status) {}

    void report(const std::string& text1, const std::string& text2, int percentage)
    {
        // The new value is cut to 100 first and then held at the highest so far: a report of 30
        // after one of 35 goes out as 35.
        m_percentage = std::max(m_percentage, std::min(percentage, 100));
        if (m_status) m_status->setStatus(text1, text2, m_percentage);
    }

    // Returns the code it is given, so that a failing step can report and leave in one return
    // statement.
    int fail(int code, const std::string& text1, const std::string& text2)
    {
        report("Error: " + text1, text2, m_percentage);
        return code;
    }

private:
    // Not owned, and may be null: the percentage is then still tracked but nobody is told.
    StatusContainerI* m_status;
    int m_percentage = 0;
};

// Removes the file on destruction unless released.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        // The file need not exist: removing a missing one fails without effect, and the result is
        // ignored. An empty path marks a released file.
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    const std::string& path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

// The TIN by index, with the shared points behind each index. Points are
// numbered by position, so that a run does not depend on the order in which
// the TIN hands out its facets.
tinshrink::IndexedTin indexTin(const Tin& tin, std::vector<std::shared_ptr<Point>>* points)
{
    // Keyed by address, so two Point objects at one position stay two vertices. The zeros entered
    // here are placeholders until the sort has fixed the numbers.
    std::unordered_map<const Point*, int> index;
    for (const auto& t : tin.allTriangles()) {
        for (int k = 0; k < 3; ++k) {
            if (index.emplace(t->point(k).get(), 0).second) points->push_back(t->point(k));
        }
    }
    // Must come before the numbering below, because a point's place in this vector becomes its
    // vertex number.
    std::sort(points->begin(), points->end(), [](const auto& a, const auto& b) {
        if (a->x() != b->x()) return a->x() < b->x();
        if (a->y() != b->y()) return a->y() < b->y();
        return a->elevation() < b->elevation();
    });
    tinshrink::IndexedTin indexed;
    indexed.vertices.reserve(points->size());
    for (const auto& p : *points) {
        index[p.get()] = static_cast<int>(indexed.vertices.size());
        indexed.vertices.push_back({p->x(), p->y(), p->elevation()});
    }
    indexed.facets.reserve(tin.allTriangles().size());
    for (const auto& t : tin.allTriangles()) {
        indexed.facets.push_back(
            {index.at(t->point1().get()), index.at(t->point2().get()), index.at(t->point3().get())});
    }
    return indexed;
}

// Each facet counts with its absolute area, whatever its orientation, so overlapping facets add up
// instead of cancelling. For (0,0), (10,0), (10,10) the term is 0.5 * |10 * 10 - 10 * 0| = 50.
double planArea(const tinshrink::IndexedTin& tin, const std::vector<std::array<int, 3>>& facets)
{
    double area = 0;
    for (const auto& f : facets) {
        const auto& a = tin.vertices[f[0]];
        const auto& b = tin.vertices[f[1]];
        const auto& c = tin.vertices[f[2]];
        area += 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

int run(const std::string& inputPath, const std::string& outputPath, double interval, int subdivision,
        double minimumArea, double distanceThreshold1, double distanceThreshold2, double angleThreshold,
        Progress& progress)
{
    progress.report("Values",
                    "interval " + number(interval) + ", sub-division " + std::to_string(subdivision) +
                        ", minimum area " + number(minimumArea) + ", distance threshold1 " +
                        number(distanceThreshold1) + ", distance threshold2 " + number(distanceThreshold2) +
                        ", angle threshold " + number(angleThreshold),
                    0);

    // A stale output must not pass for this run's result.
    std::error_code ec;
    // When both paths lead to one file, it has to survive until it is read; the rename at the end
    // then replaces it.
    const bool outputIsInput = fs::exists(inputPath, ec) && fs::equivalent(inputPath, outputPath, ec);
    // Tested before the removal, since std::remove also deletes an empty folder on POSIX systems.
    if (fs::is_directory(outputPath, ec)) {
        return progress.fail(TINSHRINK_OUTPUT_ERROR, "the output is a folder", outputPath);
    }
    // Removal also fails when there was nothing to remove, so it counts only if something is still
    // there. symlink_status does not follow links, so a link to a missing file is noticed too.
    if (!outputIsInput && std::remove(outputPath.c_str()) != 0 && fs::exists(fs::symlink_status(outputPath, ec))) {
        return progress.fail(TINSHRINK_OUTPUT_ERROR, "cannot remove the old output", outputPath);
    }

    if (!(std::isfinite(interval) && interval > 0)) {
        return progress.fail(TINSHRINK_VALUE_ERROR, "invalid value",
                             "INTERVAL " + number(interval) + " must be greater than 0");
    }
    if (subdivision < 1) {
        return progress.fail(TINSHRINK_VALUE_ERROR, "invalid value",
                             "SUBDIV " + std::to_string(subdivision) + " must be 1 or more");
    }
    // Only NaN is refused here, because negative values have a meaning: they switch a criterion
    // off or, for the first threshold, select the contour spacing.
    const struct {
        const char* name;
        double value;
    } others[] = {{"MINAREA", minimumArea},
                  {"DISTANCE_THRE1", distanceThreshold1},
                  {"DISTANCE_THRE2", distanceThreshold2},
                  {"ANGLE_THRE", angleThreshold}};
    for (const auto& v : others) {
        if (std::isnan(v.value))
            return progress.fail(TINSHRINK_VALUE_ERROR, "invalid value", v.name + std::string(" nan"));
    }
    const double contourSpacing = interval / subdivision;
    // Interval 1.5 in 3 sub-divisions gives a spacing of 0.5, used when the first threshold is -1.
    // A threshold of 0 is still a bound, not a switch.
    const double maximumError = distanceThreshold1 >= 0 ? distanceThreshold1 : contourSpacing;

    progress.report("Reading the input", inputPath, 2);
    Tin input;
    try {
        input = tin::io::StlTinImporter(tin::io::StlType::Auto).importTin(inputPath.c_str());
    } catch (const std::exception& e) {
        return progress.fail(TINSHRINK_INPUT_ERROR, "cannot read the input", inputPath + ": " + e.what());
    }
    if (input.empty()) return progress.fail(TINSHRINK_INPUT_ERROR, "the input holds no facet", inputPath);

    std::vector<std::shared_ptr<Point>> points;
    const tinshrink::IndexedTin indexed = indexTin(input, &points);
    // Lets go of the imported facets before the thinning; the shared pointers in points keep the
    // vertices alive for the output.
    input = Tin();
    std::vector<std::array<int, 3>> facets;
    try {
        progress.report("Finding feature lines", std::to_string(indexed.facets.size()) + " facets", 30);
        const tinshrink::Sides sides = findSides(indexed, minimumArea, distanceThreshold2, angleThreshold);
        const std::string what = std::to_string(indexed.vertices.size()) + " points, " +
                                 std::to_string(sides.features.size()) + " feature edges, maximum vertical error " +
                                 number(maximumError) + " m";
        progress.report("Simplifying", what, 35);
        int shown = 35;
        facets = tinshrink::thin(indexed, sides, maximumError, [&](double done) {
            // Maps the share done to 35 to 85, the percentage of the next stage: 0.5 gives 60.
            // Only a rise by a whole percent is passed on, which spares the status object repeated
            // calls.
            const int percentage = 35 + static_cast<int>(50 * done);
            if (percentage > shown) progress.report("Simplifying", what, shown = percentage);
        });
    } catch (const tinshrink::NotATinError& e) {
        // Has to precede the handler for std::exception, its base class, which would otherwise
        // turn a bad input into a simplification error.
        return progress.fail(TINSHRINK_INPUT_ERROR, "the input is not a TIN", inputPath + ": " + e.what());
    } catch (const std::exception& e) {
        return progress.fail(TINSHRINK_SIMPLIFY_ERROR, "simplification failed", e.what());
    }

    progress.report("Checking the result", std::to_string(facets.size()) + " facets", 85);
    const double inputArea = planArea(indexed, indexed.facets);
    const double outputArea = planArea(indexed, facets);
    // The tolerance is relative: 1e-5 for an area of 10,000. The test for no facets is needed on
    // its own, as an input of zero plan area would pass the comparison.
    if (facets.empty() || std::fabs(outputArea - inputArea) > 1e-9 * inputArea) {
        return progress.fail(TINSHRINK_SIMPLIFY_ERROR, "the result does not cover the input",
                             "plan area " + number(outputArea) + " instead of " + number(inputArea));
    }
    Tin output;
    for (const auto& f : facets) output.addTriangle(points[f[0]], points[f[1]], points[f[2]]);

    progress.report("Writing the output", outputPath, 90);
    // Lies beside the output, so the rename stays within one folder, and carries the process id,
    // so that two processes do not share it. Each early return below deletes it through the
    // destructor.
    TemporaryFile part(outputPath + "." + std::to_string(::getpid()) + ".part");
    try {
        tin::io::StlTinExporter(tin::io::StlType::Binary).exportTin(part.path().c_str(), output);
    } catch (const std::exception& e) {
        return progress.fail(TINSHRINK_OUTPUT_ERROR, "cannot write the output", outputPath + ": " + e.what());
    }
    // On POSIX a rename replaces an existing file in one step, so the output path never shows a
    // half-written result.
    if (std::rename(part.path().c_str(), outputPath.c_str()) != 0) {
        return progress.fail(TINSHRINK_OUTPUT_ERROR, "cannot write the output", outputPath);
    }
    part.release();

    progress.report("Finished",
                    std::to_string(indexed.vertices.size()) + " points thinned to " +
                        std::to_string(output.pointCount()) + " points",
                    100);
    return TINSHRINK_OK;
}

} // namespace

int tinshrink_main(const std::string& inputPath, const std::string& outputPath, double interval, int subdivision,
                   double minimumArea, double distanceThreshold1, double distanceThreshold2, double angleThreshold,
                   StatusContainerI* status)
{
    // Declared outside the try block so that the handler can still report with the percentage
    // reached.
    Progress progress(status);
    try {
        return run(inputPath, outputPath, interval, subdivision, minimumArea, distanceThreshold1, distanceThreshold2,
                   angleThreshold, progress);
    } catch (const std::bad_alloc&) {
        return progress.fail(TINSHRINK_SIMPLIFY_ERROR, "out of memory", inputPath);
    }
}
