/*
 * Turns point discharges on the closed boundary into velocities of the surface layer.
 * INFLOW_NODE_DIRECTIONS lists the boundary nodes in ascending order, with their neighbours, a
 * direction along the boundary and the distances to both neighbours. matchInflowPoints then finds
 * the position of each inflow node in that list, and SET_INFLOW_POINTS uses this position to reach
 * the geometry when it imposes the discharge for the current time. The three must run in that
 * order, and rebuilding the list for other boundary nodes calls for matching again.
 */
#include "layerflow/hydro/InflowPoints.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/Series.h"
#include "layerflow/mesh/Geometry.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace layerflow {

namespace {

using I32 = std::int32_t;

bool closedCode(I32 code) { return code == 1 || code == 3; }

// Cosine or sine as stored: 0 below 1e-12 in size.
double tiny0(double v) { return std::abs(v) < 1e-12 ? 0.0 : v; }

// True when the edge j - other belongs to one triangle only (the boundary).
bool boundaryEdge(const Grid& grid, const ModelArrays& m, I32 j, I32 other)
{
    // Any triangle holding the edge also holds j, so scanning the triangles around j is enough. An
    // edge inside the grid gives 2, one on its rim gives 1.
    I32 shared = 0;
    for (I32 t = 1; t <= m.NODE_ELEM_COUNT(j); ++t) {
        const I32 tri = m.NODE_ELEM_LIST(j, t);
        shared += grid.ELEM_N1(tri) == other || grid.ELEM_N2(tri) == other || grid.ELEM_N3(tri) == other;
    }
    return shared == 1;
}

// Does not return, so callers may use the list position straight after their test.
[[noreturn]] void notOnTheClosedBoundary(I32 i, I32 node)
{
    stopWith({" Inflow point" + iw(i, 5) + ": node" + iw(node, 10) +
              " is not a node of the closed boundary (code 1 or 3)."});
}

} // namespace

void INFLOW_NODE_DIRECTIONS(const Grid& grid, ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    const I32 nnode = grid.nnode();
    // Reset before the early return, so that a grid without nodes leaves an empty list and not the
    // count of an earlier call.
    gc.BND_LIST_COUNT = 0;
    if (nnode < 1) return;
    I32 count = 0;
    for (I32 j = 1; j <= nnode; ++j) count += closedCode(m.NODE_CODE(j)) ? 1 : 0;
    requireExtent(m.BND_NODE_LIST, "BND_NODE_LIST", 1, count);
    requireExtent(m.BND_PREV, "BND_PREV", 1, count);
    requireExtent(m.BND_NEXT, "BND_NEXT", 1, count);
    requireExtent(m.BND_COS, "BND_COS", 1, count);
    requireExtent(m.BND_SIN, "BND_SIN", 1, count);
    requireExtent(m.BND_DPREV, "BND_DPREV", 1, count);
    requireExtent(m.BND_DNEXT, "BND_DNEXT", 1, count);
    requireExtent(m.NODE_ELEM_COUNT, "NODE_ELEM_COUNT", 1, nnode);

    I32 e = 0;
    for (I32 j = 1; j <= nnode; ++j) {
        const I32 code = m.NODE_CODE(j);
        if (!closedCode(code)) continue;
        ++e;
        // Without a neighbour of the required code the node stands for it.
        I32 prev = j, next = j;
        for (I32 t = 1; t <= m.NODE_ELEM_COUNT(j); ++t) {
            const I32 tri = m.NODE_ELEM_LIST(j, t);
            const I32 n1 = grid.ELEM_N1(tri), n2 = grid.ELEM_N2(tri), n3 = grid.ELEM_N3(tri);
            I32 slot = 0, before = 0, after = 0;
            if (n1 == j) {
                slot = 1, before = n3, after = n2;
            } else if (n2 == j) {
                slot = 2, before = n1, after = n3;
            } else if (n3 == j) {
                slot = 3, before = n2, after = n1;
            } else {
                continue;
            }
            // A neighbour of the required code counts only across a
            // boundary edge: a triangle that spans a corner of the boundary
            // has boundary corners that are not the node's neighbours.
            const bool beforeEdge = boundaryEdge(grid, m, j, before), afterEdge = boundaryEdge(grid, m, j, after);
            // Corners are taken in their stored cyclic order, so prev and next of a code 1 node
            // usually come from two different triangles of the loop.
            if (code == 1) {
                if (beforeEdge && closedCode(m.NODE_CODE(before))) prev = before;
                if (afterEdge && closedCode(m.NODE_CODE(after))) next = after;
                continue;
            }
            // The end of an open group: the neighbour along the wall.
            const bool beforeWall = beforeEdge && m.NODE_CODE(before) == 1;
            const bool afterWall = afterEdge && m.NODE_CODE(after) == 1;
            if (slot == 1) {
                if (beforeWall) prev = afterWall ? after : before;
            } else if (beforeWall) {
                prev = before;
            } else if (afterWall) {
                prev = after;
            }
        }
        m.BND_NODE_LIST(e) = j;
        m.BND_PREV(e) = prev;
        m.BND_NEXT(e) = next;
    }
    gc.BND_LIST_COUNT = e;

    for (I32 k = 1; k <= e; ++k) {
        const I32 node = m.BND_NODE_LIST(k), p = m.BND_PREV(k), q = m.BND_NEXT(k);
        // The direction is the chord from prev to next, passing over the node. With prev (0,0),
        // node (1,0) and next (1,1) it is 45 degrees, so cosine and sine are both about 0.707
        // while both distances are 1.
        const double dx = grid.NODE_X(q) - grid.NODE_X(p), dy = grid.NODE_Y(q) - grid.NODE_Y(p);
        const double theta = SAFE_ATAN2(dy, dx, c.HALF_PI);
        // cos of a rounded right angle is about 6e-17, not 0; clearing it keeps a wall along an
        // axis from mixing the two velocity components.
        m.BND_COS(k) = tiny0(std::cos(theta));
        m.BND_SIN(k) = tiny0(std::sin(theta));
        m.BND_DPREV(k) =
            p == node ? 0.0 : std::hypot(grid.NODE_X(p) - grid.NODE_X(node), grid.NODE_Y(p) - grid.NODE_Y(node));
        m.BND_DNEXT(k) =
            q == node ? 0.0 : std::hypot(grid.NODE_X(q) - grid.NODE_X(node), grid.NODE_Y(q) - grid.NODE_Y(node));
    }
}

void matchInflowPoints(const ModelArrays& m, const GlobalConditions& gc, const solver::FArray<I32, 1>& nodes, I32 count,
                       solver::FArray<I32, 1>& pos, bool series)
{
    requireExtent(nodes, "INFLOW_NODE", 1, count);
    requireExtent(pos, "INFLOW_POS", 1, count);
    const I32 listed = gc.BND_LIST_COUNT;
    requireExtent(m.BND_NODE_LIST, "BND_NODE_LIST", 1, listed);
    for (I32 i = 1; i <= count; ++i) {
        const I32 node = nodes(i);
        // The list ascends by node.
        I32 lo = 1, hi = listed + 1;
        while (lo < hi) {
            const I32 mid = lo + (hi - lo) / 2;
            if (m.BND_NODE_LIST(mid) < node)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > listed || m.BND_NODE_LIST(lo) != node) notOnTheClosedBoundary(i, node);
        pos(i) = lo;
        // The series check reads row i of the arrays in m, so with `series` set, `nodes` must be
        // numbered like those rows.
        if (!series) continue;
        requireExtent(m.INFLOW_NQ, "INFLOW_NQ", 1, i);
        if (const I32 p = firstDecrease(SeriesRow(m.INFLOW_QTIME, i, "INFLOW_QTIME"), m.INFLOW_NQ(i))) {
            stopWith({" Inflow point" + iw(i, 5) + " (node" + iw(node, 10) +
                      "): the series \"ETCBQQ_00\" goes back in time at row" + iw(p, 8) + "."});
        }
    }
}

void SET_INFLOW_POINTS(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const I32 n = gc.NINFLOW;
    requireExtent(m.INFLOW_NODE, "INFLOW_NODE", 1, n);
    requireExtent(m.INFLOW_POS, "INFLOW_POS", 1, n);
    requireExtent(m.INFLOW_NQ, "INFLOW_NQ", 1, n);
    const bool density = gc.densityModel();
    if (density) {
        requireExtent(m.INFLOW_PRT, "INFLOW_PRT", 1, n);
        requireExtent(m.INFLOW_TEMP, "INFLOW_TEMP", 1, n);
        requireExtent(m.INFLOW_CHLOR, "INFLOW_CHLOR", 1, n);
    }
    const bool relayer = gc.RELAYER_COUNT == gc.RELAYER_INTERVAL;
    for (I32 i = 1; i <= n; ++i) {
        const I32 node = m.INFLOW_NODE(i), e = m.INFLOW_POS(i), rows = m.INFLOW_NQ(i);
        // Catches a position that no longer fits the list before it is used to index the geometry.
        if (e < 1 || e > gc.BND_LIST_COUNT || m.BND_NODE_LIST(e) != node) notOnTheClosedBoundary(i, node);

        // The point acts only within its series.
        requireExtent(m.INFLOW_QTIME, "INFLOW_QTIME", 2, rows);
        const SeriesRow times(m.INFLOW_QTIME, i, "INFLOW_QTIME");
        // Both end times count as inside. The row count is tested first, so an empty series is
        // never read.
        if (rows < 1 || !(times(1) <= gc.TIME && gc.TIME <= times(rows))) continue;
        const double Q =
            seriesValue(times, SeriesRow(m.INFLOW_Q, i, "INFLOW_Q"), rows, gc.TIME, SeriesPick::Last, true);

        // Inflow on the re-layering step wets the node and its neighbours.
        if (relayer && Q > 0.0) {
            for (I32 k = 1; k <= m.NODE_NNBR(node); ++k) {
                const I32 nb = m.NODE_NBRS(node, k);
                if (m.H_SURF(nb) >= c.HMIN) continue;
                m.H_SURF(nb) = c.HMIN;
                m.WET_LAYER(nb, 1) = 1;
                m.NODE_STEP_COUNT(nb) = 1;
            }
        }

        // Flow area: the halves next to the node of its two boundary segments.
        const double h0 = m.H_SURF(node);
        if (h0 == 0.0) continue;
        const double hp = m.H_SURF(m.BND_PREV(e)), hq = m.H_SURF(m.BND_NEXT(e));
        // Each term is half of a segment's trapezoid face. Depths 1, 2, 2 with distances 10 and 20
        // give 0.25 * (30 + 80) = 27.5. A missing neighbour has distance 0 and adds nothing; with
        // both missing, the next test avoids dividing by zero.
        const double A = 0.25 * ((hp + h0) * m.BND_DPREV(e) + (h0 + hq) * m.BND_DNEXT(e));
        if (A == 0.0) continue;

        // The normal component becomes Q / A, the tangential one stays.
        const double vn = Q / A, tc = m.BND_COS(e), ts = m.BND_SIN(e);
        // The tangent is (tc, ts) and the normal (-ts, tc), to its left. ut must be taken before
        // U_VEL is overwritten. With tc = 0, ts = 1, velocity (0.3, 0.5) and vn = 0.2, ut is 0.5
        // and the result is (-0.2, 0.5).
        const double ut = m.U_VEL(node, 1) * tc + m.V_VEL(node, 1) * ts;
        m.U_VEL(node, 1) = tc * ut - ts * vn;
        m.V_VEL(node, 1) = tc * vn + ts * ut;

        // Only layer 1 takes the inflow's values, and a point skipped above for its time, depth or
        // area leaves them unchanged.
        if (density && m.INFLOW_PRT(i) == 2) {
            m.CHLORINITY(node, 1) = m.INFLOW_CHLOR(i);
            m.TEMPERATURE(node, 1) = m.INFLOW_TEMP(i);
        }
    }
}

} // namespace layerflow
