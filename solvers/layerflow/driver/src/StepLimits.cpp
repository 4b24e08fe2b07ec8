/*
 * Works out how close a run's time step is to two stability limits and words the result for the
 * user. One path starts from triangle heights and water depths, finds the node with the largest
 * Courant number and prints it with the longest step that stays within the limit. The other path
 * takes one node layer that has diverged, computes its Courant and vertical diffusion numbers and
 * returns a line of advice for the stop message. Both paths read the run's arrays without changing
 * them, and a quantity that cannot be computed counts as 0, which never exceeds a limit.
 */
#include "layerflow/driver/StepLimits.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/mixing/VerticalTransport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// A number in the lines: fixed with `decimals`, as wide as it needs.
std::string number(double v, int decimals)
{
    // snprintf cuts a text longer than the buffer instead of writing past it, so a huge value
    // loses its last digits.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Whether the tables of the scalar transport hold every listed position
// and layer of the interfaces of node layers down to `layers`.
bool holdsExchangeTables(const ModelArrays& m, I32 positions, I32 layers)
{
    // Interfaces number one fewer than layers, hence layers - 1 for the diffusivities, while the
    // mass and volume tables need the layer below the last interface too.
    return m.EDDY_DIFF_V.extent(1) >= positions && m.EDDY_DIFF_V.extent(2) >= layers - 1 &&
           m.ELEM_MASS_INVH.extent(1) >= positions && m.ELEM_MASS_INVH.extent(3) >= layers &&
           m.ACTIVE_ELEM_NLAYER.extent(1) >= positions && m.ELEM_LIST_NODES.extent(1) >= positions &&
           m.NODE_DT_VOLUME.extent(2) >= layers;
}

} // namespace

// Gives each node the smallest height among the triangles that touch it. Entries are indexed by
// node number from 1, so entry 0 is unused, and a node in no triangle keeps 0.
std::vector<double> nodeTriangleHeights(const Grid& grid)
{
    const I32 nnode = grid.nnode();
    std::vector<double> height(static_cast<std::size_t>(nnode) + 1, 0.0);
    // Tells a first height from a later one; without it the minimum would be taken with the
    // initial 0 and stay there.
    std::vector<bool> seen(height.size(), false);
    for (I32 e = 1; e <= grid.nelem(); ++e) {
        const I32 n[3] = {grid.ELEM_N1(e), grid.ELEM_N2(e), grid.ELEM_N3(e)};
        if (std::any_of(n, n + 3, [&](I32 v) { return v < 1 || v > nnode; })) continue;
        const double x[3] = {grid.NODE_X(n[0]), grid.NODE_X(n[1]), grid.NODE_X(n[2])};
        const double y[3] = {grid.NODE_Y(n[0]), grid.NODE_Y(n[1]), grid.NODE_Y(n[2])};
        // Twice the triangle's area; divided by the longest side it gives the shortest height.
        // Sides 3, 4 and 5 give 12 / 5 = 2.4.
        const double area2 = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
        double longest = 0.0;
        for (int j = 0; j < 3; ++j)
            longest = std::max(longest, std::hypot(x[(j + 1) % 3] - x[j], y[(j + 1) % 3] - y[j]));
        const double h = longest > 0.0 ? area2 / longest : 0.0;
        for (const I32 v : n) {
            const auto s = static_cast<std::size_t>(v);
            height[s] = seen[s] ? std::min(height[s], h) : h;
            seen[s] = true;
        }
    }
    return height;
}

double nodeDepth(const ModelArrays& m, std::int32_t i)
{
    // The layer count is capped at the columns the thickness table has; a node with no layers gets
    // depth 0.
    const I32 layers = std::min<I32>(m.NODE_NLAYER(i), static_cast<I32>(m.LAYER_THICK.extent(2)));
    double depth = 0.0;
    for (I32 k = 1; k <= layers; ++k) depth += m.LAYER_THICK(i, k);
    return depth;
}

double courantNumber(double gravity, double depth, double height, double dt)
{
    // Written as negated comparisons so that NaN also gives 0, as dry nodes and nodes without a
    // triangle do.
    if (!(depth > 0.0) || !(height > 0.0)) return 0.0;
    return std::sqrt(gravity * depth) * dt / height;
}

CourantPeak courantPeak(const Run& r)
{
    const std::vector<double> height = nodeTriangleHeights(r.grid);
    CourantPeak peak;
    // The strict comparison below keeps the lowest-numbered node when several tie.
    for (I32 i = 1; i <= r.d.NNODE && i < static_cast<I32>(height.size()); ++i) {
        const double c = courantNumber(r.gc.GRAVITY, nodeDepth(r.m, i), height[static_cast<std::size_t>(i)], r.gc.DT);
        if (c > peak.number) {
            peak.number = c;
            peak.node = i;
        }
    }
    // The Courant number is proportional to DT, so the step scales by limit over peak: at 1.6
    // times the limit, a DT of 8 s becomes 5 s.
    if (peak.number > 0.0) peak.largestStep = r.gc.DT * kCourantLimit / peak.number;
    return peak;
}

std::vector<std::string> courantLines(const CourantPeak& peak, double dt)
{
    const std::string limit = number(kCourantLimit, 2);
    if (peak.node == 0) return {" Courant number sqrt(g h) DT / (smallest triangle height): no node holds water."};
    std::vector<std::string> lines = {" Courant number sqrt(g h) DT / (smallest triangle height): largest " +
                                      number(peak.number, 3) + " at node" + iw(peak.node, 8) +
                                      " (DT = " + number(dt, 3) + " s); time steps up to " +
                                      number(peak.largestStep, 3) + " s keep it at or below " + limit + "."};
    // A warning is added but the run goes on; a number exactly at the limit does not trigger it.
    if (peak.number > kCourantLimit) {
        lines.push_back(" WARNING: the Courant number " + number(peak.number, 3) + " is above " + limit +
                        ", where runs stop with \"DO NOT CONVERGE\"; set DLETA_T to " + number(peak.largestStep, 3) +
                        " s or less.");
    }
    return lines;
}

void courantReport(Run& r)
{
    const std::vector<std::string> lines = courantLines(courantPeak(r), r.gc.DT);
    for (const std::string& line : lines) std::puts(line.c_str());
    std::fflush(stdout);
    // When the print file is standard output itself, the lines are already there and would appear
    // twice.
    if (r.gc.printFileOn() && printFile() != stdout) {
        for (const std::string& line : lines) printLine(line);
    }
}

// Returns the larger diffusion number of the two interfaces bounding layer k at node i, or 0 when
// no scalar is transported, there is a single layer, or the tables are too small.
double verticalDiffusionNumber(const Run& r, std::int32_t i, std::int32_t k)
{
    const ModelArrays& m = r.m;
    const bool transported = r.gc.densityModel() || r.gc.waterQualityModel() || r.gc.suspendedLoad();
    // The extent test must come before the next line, which reads the element counts of layers 1
    // and 2.
    if (!transported || r.d.NLAYER < 2 || m.LAYER_NELEM.extent(1) < 2) return 0.0;
    const I32 positions = std::min<I32>(m.LAYER_NELEM(1), m.LAYER_NELEM(2));
    // With three layers, k = 1 uses interface 1, k = 2 uses interfaces 1 and 2, and k = 3 uses
    // interface 2; the loop skips the rest.
    const I32 layers = std::min<I32>(r.d.NLAYER, k + 1);
    if (positions < 1 || !holdsExchangeTables(m, positions, layers)) return 0.0;
    // The interfaces k - 1 (above layer k) and k (below it): the weights of
    // the interface's matrix, as the transport takes them, over the two
    // layers' node volumes. Only nodes 1 .. i are summed: node i's weights
    // are those of the whole mesh.
    solver::FArray<double, 2> weights(i, layers - 1);
    verticalDiffusionWeights(m, i, layers, weights);
    // This local hides the formatting helper of the same name for the rest of the function.
    double number = 0.0;
    for (const I32 j : {k - 1, k}) {
        if (j < 1 || j >= layers) continue;
        number = std::max(number, std::fabs(interfaceDiffusionNumber(weights(i, j), m.NODE_DT_VOLUME(i, j),
                                                                     m.NODE_DT_VOLUME(i, j + 1))));
    }
    return number;
}

std::string divergenceAdvice(std::int32_t i, std::int32_t k, double courant, double diffusion, double dt)
{
    std::string setting;
    // The time step is tested first, so when both limits are exceeded the advice names DLETA_T
    // alone.
    if (courant > kCourantLimit) {
        setting = "shorten the time step DLETA_T to " + number(dt * kCourantLimit / courant, 3) + " s or less.";
    } else if (diffusion > kVerticalDiffusionLimit) {
        setting = "thicken the layers (LAY_DEP) or lower the vertical diffusivity (DEN_RAT_V, DIFF_RAT_V).";
    } else {
        setting = "both are within their limits: shorten the time step DLETA_T (now " + number(dt, 3) + " s).";
    }
    return "     NODE" + iw(i, 8) + "  LAYER" + iw(k, 4) + ": Courant number " + number(courant, 2) + " (limit " +
           number(kCourantLimit, 2) + "), vertical diffusion number " + number(diffusion, 2) + " (limit " +
           number(kVerticalDiffusionLimit, 2) + "); " + setting;
}

std::string divergenceAdvice(const Run& r, std::int32_t i, std::int32_t k)
{
    const std::vector<double> height = nodeTriangleHeights(r.grid);
    // The depth a diverging step leaves is no measure of the step: the
    // start-up depth is, where the node had water then.
    double depth = r.m.DEPTH_INIT.extent(1) >= i ? r.m.DEPTH_INIT(i) : 0.0;
    // Also taken when the start-up table has no entry for the node.
    if (!(depth > 0.0)) depth = nodeDepth(r.m, i);
    const double h = i < static_cast<I32>(height.size()) ? height[static_cast<std::size_t>(i)] : 0.0;
    const double courant = courantNumber(r.gc.GRAVITY, depth, h, r.gc.DT);
    return divergenceAdvice(i, k, courant, verticalDiffusionNumber(r, i, k), r.gc.DT);
}

} // namespace layerflow
