/*
 * Turns the node coordinates into per-triangle areas, shape-function gradients, extents and
 * sloping bed areas, then into boundary segment lengths and tide phases at the boundary nodes.
 * Each stage feeds the next: areas give the minimum that scales the relative areas, and segment
 * lengths give the weights for the phases. BOUNDARY_NORMALS reads the gradients and binds the area
 * tables, so its element diagonals need this work done first. Bad input such as a non-positive
 * triangle or a tide group without nodes goes to a stop call with a message.
 */
#include "layerflow/mesh/Geometry.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/mesh/Threads.h"

#include <solver/Stop.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace layerflow {

// A zero step (x and y both 0) yields +halfPi, where std::atan2 would give 0 for positive zeros;
// BOUNDARY_NORMALS relies on that direction for groups whose chord has no length.
double SAFE_ATAN2(double y, double x, double halfPi)
{
    if (x == 0.0) return y >= 0.0 ? halfPi : -halfPi;
    return std::atan2(y, x);
}

void ELEMENT_AREAS_GRADIENTS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                             ExtentOutput mode, const ExtentSquares& squares)
{
    const std::int64_t nnode = m.DEPTH_INIT.size();
    const std::int32_t nelem = grid.nelem();
    const auto& N1 = grid.ELEM_N1;
    const auto& N2 = grid.ELEM_N2;
    const auto& N3 = grid.ELEM_N3;
    const auto& X = grid.NODE_X;
    const auto& Y = grid.NODE_Y;

    // Depth floor with the HMIN in force.
    for (std::int64_t i = 1; i <= nnode; ++i) {
        // A depth under HMIN drops to 0 rather than being raised to HMIN; a depth equal to HMIN
        // stays.
        if (m.DEPTH_INIT(i) < c.HMIN) m.DEPTH_INIT(i) = 0.0;
    }

    // The unsigned cast turns negative codes into large numbers, so one comparison rejects
    // everything outside 0 to 2.
    if (static_cast<std::uint32_t>(gc.GRADIENT_CODE) > 2u) stopText("GRADIENT CODE ERROR");

    // Every triangle on its own, on the threads; the first triangle in
    // number order without a positive area stops the run.
    std::atomic<std::int32_t> firstBad{0};
    parallelFor(std::int32_t{1}, nelem + 1, [&](std::int32_t e) {
        const double x1 = X(N1(e)), x2 = X(N2(e)), x3 = X(N3(e));
        const double y1 = Y(N1(e)), y2 = Y(N2(e)), y3 = Y(N3(e));
        // Twice the signed area, positive when the three nodes run counterclockwise. Nodes (0,0),
        // (2,0), (0,1) give d = 2, area 1, DNDX = -0.5, 0.5, 0 and DNDY = -1, 0, 1; each set of
        // gradients sums to 0.
        const double d = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
        m.ELEM_AREA(e) = 0.5 * d;
        m.ELEM_AREA3(e) = m.ELEM_AREA(e) * c.ONE_THIRD;
        // Written as a negation so that a NaN from bad coordinates is caught too.
        if (!(d > 0.0)) {
            std::int32_t seen = firstBad.load();
            // Keeps the lowest bad number whatever the thread timing: a failed exchange reloads
            // seen, and the test runs again. If 12 is stored first, 7 replaces it; if 7 is there,
            // 12 gives up.
            while ((seen == 0 || e < seen) && !firstBad.compare_exchange_weak(seen, e)) {}
            return;
        }
        const double r = 1.0 / d;
        m.ELEM_DNDX(e, 1) = (y2 - y3) * r;
        m.ELEM_DNDX(e, 2) = (y3 - y1) * r;
        m.ELEM_DNDX(e, 3) = (y1 - y2) * r;
        m.ELEM_DNDY(e, 1) = (x3 - x2) * r;
        m.ELEM_DNDY(e, 2) = (x1 - x3) * r;
        m.ELEM_DNDY(e, 3) = (x2 - x1) * r;
        m.ELEM_SPAN_X(e) = std::max({std::fabs(x2 - x3), std::fabs(x3 - x1), std::fabs(x1 - x2)});
        m.ELEM_SPAN_Y(e) = std::max({std::fabs(y2 - y3), std::fabs(y3 - y1), std::fabs(y1 - y2)});
    });
    if (const std::int32_t e = firstBad.load(); e != 0) {
        printLine("");
        printLine(" AREA OF ELEMENT(" + iw(e, 5) + ") IS NEGATIVE OR ZERO ... STOP");
        std::fflush(printFile());
        stopWith({});
    }

    double amin = 1e10;
    for (std::int32_t e = 1; e <= nelem; ++e) amin = std::min(amin, m.ELEM_AREA(e));
    parallelFor(std::int32_t{1}, nelem + 1, [&](std::int32_t e) {
        const double sx = m.ELEM_SPAN_X(e), sy = m.ELEM_SPAN_Y(e);
        // The square tables are filled only in the other mode, and there only if the caller passed
        // them; Doubled leaves them untouched.
        if (mode == ExtentOutput::Doubled) {
            m.ELEM_SPAN2_X(e) = 2.0 * sx;
            m.ELEM_SPAN2_Y(e) = 2.0 * sy;
        } else {
            m.ELEM_SPAN2_X(e) = sx;
            m.ELEM_SPAN2_Y(e) = sy;
            if (squares.spanSquareX) (*squares.spanSquareX)(e) = sx * sx;
            if (squares.spanSquareY) (*squares.spanSquareY)(e) = sy * sy;
        }
        m.ELEM_AREA_REL(e) = m.ELEM_AREA(e) / amin;
    });

    parallelFor(std::int32_t{1}, nelem + 1, [&](std::int32_t e) {
        const std::int32_t n[3] = {N1(e), N2(e), N3(e)};
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            p[k][0] = X(n[k]);
            p[k][1] = Y(n[k]);
            p[k][2] = m.BED_ELEV(n[k]);
        }
        auto dist = [&](int a, int b) {
            const double dx = p[a][0] - p[b][0], dy = p[a][1] - p[b][1], dz = p[a][2] - p[b][2];
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        const double a = dist(0, 1), b = dist(1, 2), cc = dist(2, 0);
        // Heron's formula on the 3D side lengths, so a sloping bed gives more than the plan area.
        // Sides 3, 4, 5 give s = 6 and sqrt(3 * 6 * 2 * 1) = 6.
        const double s = (a + b + cc) * 0.5;
        // A sliver can round Heron's product just below 0: its area is 0, not NaN.
        m.ELEM_AREA_BED(e) = std::sqrt(std::max(0.0, (s - a) * s * (s - b) * (s - cc)));
    });

    // Boundary-edge lengths and group lengths.
    const std::int32_t nbound = gc.NBOUND;
    solver::FArray<double, 1> length(nbound);
    for (std::int32_t g = 1; g <= nbound; ++g) {
        const std::int32_t n = m.BND_NNODE(g);
        for (std::int32_t j = 1; j <= n - 1; ++j) {
            const std::int32_t a = m.BND_NODES(g, j), b = m.BND_NODES(g, j + 1);
            const double dx = X(a) - X(b), dy = Y(a) - Y(b);
            m.BND_SEG_LEN(g, j) = std::sqrt(dx * dx + dy * dy);
            length(g) += m.BND_SEG_LEN(g, j);
        }
    }

    // Tide phases along each tide group, linear in the boundary length.
    for (std::int32_t t = 1; t <= gc.NTIDE_BC; ++t) {
        const std::int32_t g = m.TIDE_GROUP(t);
        if (g < 1 || g > nbound) {
            stopWith({" TIDE GROUP " + iw(t, 5) + " REFERS TO BOUNDARY GROUP " + iw(g, 5) + " WHICH DOES NOT EXIST"});
        }
        const std::int32_t n = m.BND_NNODE(g);
        const std::int32_t nc = m.TIDE_COUNT(t);
        // Must precede the writes below, which use n as an index.
        if (n < 1) {
            stopWith({" TIDE GROUP " + iw(t, 5) + " HAS NO BOUNDARY NODES"});
        }
        const double total = length(g);
        // Only interior nodes divide by the total, so groups of one or two nodes may have zero
        // length.
        if (n >= 3 && !(total > 0.0)) {
            stopWith({" TIDE GROUP " + iw(t, 5) + " HAS A BOUNDARY OF ZERO LENGTH"});
        }
        m.TIDE_NODES(t, 1) = m.BND_NODES(g, 1);
        m.TIDE_NODES(t, n) = m.BND_NODES(g, n);
        for (std::int32_t k = 1; k <= nc; ++k) {
            m.TIDE_PHASE_NODE(t, 1, k) = m.PHASE_S(t, k);
            // With a single node both end writes hit the same entry, and PHASE_N, written last,
            // stays.
            m.TIDE_PHASE_NODE(t, n, k) = m.PHASE_N(t, k);
        }
        if (n >= 3) {
            double s = 0.0;
            for (std::int32_t j = 2; j <= n - 1; ++j) {
                // s is the distance along the boundary from the first node to node j. With
                // segments of 100 and 300, node 2 gets w = 0.25, and end phases 10 and 30 give it
                // 15.
                s += m.BND_SEG_LEN(g, j - 1);
                const double w = s / total;
                for (std::int32_t k = 1; k <= nc; ++k) {
                    m.TIDE_PHASE_NODE(t, j, k) = m.PHASE_S(t, k) + (m.PHASE_N(t, k) - m.PHASE_S(t, k)) * w;
                }
                m.TIDE_NODES(t, j) = m.BND_NODES(g, j);
            }
        }
    }
}

} // namespace layerflow
