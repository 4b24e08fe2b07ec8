/*
 * Derives TARGET_LEVEL from water levels at cross-sections, interpolated over the nodes between
 * them. SECTION_LAYER_LEVELS handles the geometry: it stores the nodes of each span between
 * neighbouring sections and their interpolation fractions in the STRETCH tables. SET_LAYER_TARGETS
 * needs those tables filled; it forms one target per section, spreads it over the spans and lowers
 * targets where the surface layer would get too thin.
 */
#include "layerflow/hydro/Relayering.h"

#include "layerflow/mesh/SectionGeometry.h"

#include <algorithm>

namespace layerflow {

namespace {

using I32 = std::int32_t;

} // namespace

void SECTION_LAYER_LEVELS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc)
{
    const I32 nnode = grid.nnode();
    const I32 ns = static_cast<I32>(m.SECTION_LEFT_NODE.extent(2));
    SectionReals xl(ns), yl(ns), xr(ns), yr(ns), slope(ns), icpt(ns), xmid(ns), ymid(ns), xc(ns), yc(ns), d1x(ns),
        d2x(ns), d1y(ns), d2y(ns), r1(ns), r2(ns), gap(ns), angle(ns);
    SectionInts spanCount(ns), span(nnode);
    for (I32 g = 1; g <= gc.NLAY_AREA; ++g) {
        const I32 nsec = m.GROUP_NSECTION(g);
        I32 members = 0;
        for (I32 n = 1; n <= nnode; ++n)
            if (m.LAY_AREA(n) == g) {
                ++members;
                // The span array is shared by all groups, so the entries of this group's nodes are
                // cleared before FTORYU gets it.
                span(n) = 0;
            }
        if (nsec < 2 && members == 0) continue;
        for (I32 s = 1; s <= nsec; ++s) {
            xl(s) = grid.NODE_X(m.SECTION_LEFT_NODE(g, s));
            yl(s) = grid.NODE_Y(m.SECTION_LEFT_NODE(g, s));
            xr(s) = grid.NODE_X(m.SECTION_RIGHT_NODE(g, s));
            yr(s) = grid.NODE_Y(m.SECTION_RIGHT_NODE(g, s));
        }
        SECTION_LINE_PARAMS(ns, nsec, xl, yl, xr, yr, slope, icpt, xmid, ymid, xc, yc, d1x, d2x, d1y, d2y, r1, r2, gap,
                            angle);
        IntervalNodes spanNodes(ns, std::max<I32>(1, members));
        IntervalValues offset(ns, std::max<I32>(1, members));
        for (I32 i = 1; i <= ns; ++i) spanCount(i) = 0;
        FTORYU(nnode, ns, g, nsec, xl, yl, xr, yr, span, spanCount, spanNodes, grid.NODE_X, grid.NODE_Y, m.LAY_AREA);
        SECTION_NODE_ANGLES(nnode, ns, nsec, slope, icpt, xmid, ymid, xc, yc, d1x, d1y, r1, spanCount, spanNodes,
                            offset, grid.NODE_X, grid.NODE_Y);
        for (I32 i = 1; i <= nsec - 1; ++i) {
            m.STRETCH_NNODE(g, i) = spanCount(i);
            m.STRETCH_FLAG(g, i) = 0;
            for (I32 k = 1; k <= spanCount(i); ++k) m.STRETCH_NODES(g, i, k) = spanNodes(i, k);
            // Both coordinates above the limit mark a pair of sections that SET_LAYER_TARGETS
            // treats as parallel. The fraction is then offset over gap, for instance 30 / 120 =
            // 0.25, and otherwise offset over angle. The gap is stored under the far section i +
            // 1, the angle under i.
            if (xc(i) > kSectionMarkLimit && yc(i) > kSectionMarkLimit) {
                m.STRETCH_FLAG(g, i) = 1;
                for (I32 k = 1; k <= spanCount(i); ++k) m.STRETCH_COEF_A(g, i, k) = offset(i, k) / gap(i + 1);
            } else {
                for (I32 k = 1; k <= spanCount(i); ++k) m.STRETCH_COEF_B(g, i, k) = offset(i, k) / angle(i);
            }
        }
    }
}

void SET_LAYER_TARGETS(ModelArrays& m, const GlobalConditions& gc)
{
    const I32 nnode = static_cast<I32>(m.NODE_NLAYER.size());
    const I32 ng = static_cast<I32>(m.GROUP_NSECTION.size());
    const I32 ns = static_cast<I32>(m.SECTION_LEFT_NODE.extent(2));
    const double lay1 = m.LAY_DEP(1);
    solver::FArray<double, 2> target(ng, ns);
    solver::FArray<I32, 2> hasTarget(ng, ns);
    const I32 ngroups = std::min(gc.NLAY_AREA, ng);
    for (I32 g = 1; g <= ngroups; ++g) {
        for (I32 s = 1; s <= m.GROUP_NSECTION(g); ++s) {
            double sum = 0.0;
            I32 count = 0;
            for (I32 k = 1; k <= m.SECTION_NNODE(g, s); ++k) {
                const I32 n = m.SECTION_NODES(g, s, k);
                if (m.ACTIVE_LAYER(n, 1) != 1) continue;
                sum += m.WATER_LEVEL(n);
                ++count;
            }
            // A section without active nodes gets no target from the mean, and spans that touch a
            // section without a target are skipped.
            if (count > 0) {
                target(g, s) = sum / count - lay1;
                hasTarget(g, s) = 1;
            }
            // A prescribed level replaces the mean and also serves a section that has no active
            // node.
            if (m.LAY_DM_PAR(g, s) > 0) {
                target(g, s) = m.LAY_DM_LV(g, s) - lay1;
                hasTarget(g, s) = 1;
            }
        }
    }
    // Nodes that no span reaches keep this value. The exact copy matters: decideColumn compares
    // the two levels for equality and then leaves a node of several layers alone.
    for (I32 n = 1; n <= nnode; ++n) m.TARGET_LEVEL(n) = m.Z_BOT(n, 1);

    solver::FArray<double, 1> minGap(ns), deficit(ns);
    for (I32 g = 1; g <= ngroups; ++g) {
        const I32 nsec = m.GROUP_NSECTION(g);
        if (nsec < 2) continue;
        // Interpolates the section targets along every span with nodes and
        // targets at both ends; the first pass also finds the thinnest
        // surface layer of each span.
        auto interpolate = [&](bool findGaps) {
            for (I32 i = 1; i <= nsec - 1; ++i) {
                if (m.STRETCH_NNODE(g, i) <= 0 || !hasTarget(g, i) || !hasTarget(g, i + 1)) continue;
                const double P = target(g, i), Q = target(g, i + 1);
                const bool parallel = m.STRETCH_FLAG(g, i) == 1;
                for (I32 k = 1; k <= m.STRETCH_NNODE(g, i); ++k) {
                    const I32 n = m.STRETCH_NODES(g, i, k);
                    const double f = parallel ? m.STRETCH_COEF_A(g, i, k) : m.STRETCH_COEF_B(g, i, k);
                    // A fraction of 0 gives the target of section i and 1 that of section i + 1.
                    const double t = f * (Q - P) + P;
                    m.REF_LEVEL(n) = lay1 + t;
                    if (m.WET_LAYER(n, 1) == 1) {
                        m.TARGET_LEVEL(n) = t;
                        // This difference is the surface thickness the node would get;
                        // single-layer nodes have no interface to move and do not count.
                        if (findGaps && m.NODE_NLAYER(n) >= 2) minGap(i) = std::min(minGap(i), m.WATER_LEVEL(n) - t);
                    } else {
                        m.TARGET_LEVEL(n) = m.BED_ELEV(n);
                    }
                }
            }
        };
        // The large start value leaves a span without layered nodes free of any deficit, as long
        // as LAYER_REF is smaller.
        for (I32 i = 1; i <= nsec - 1; ++i) minGap(i) = widen(99999.9f);
        interpolate(true);
        bool lower = false;
        for (I32 i = 1; i <= nsec - 1; ++i) {
            deficit(i) = gc.LAYER_REF > minGap(i) ? gc.LAYER_REF - minGap(i) : 0.0;
            if (deficit(i) > 0.0) lower = true;
        }
        if (!lower) continue;
        target(g, 1) -= deficit(1);
        // An inner section borders two spans and takes the larger deficit. With deficits 0.3 and
        // 0.1 over three sections the targets drop by 0.3, 0.3 and 0.1, so each span falls by at
        // least its own deficit for fractions from 0 to 1.
        for (I32 s = 2; s <= nsec - 1; ++s) target(g, s) -= std::max(deficit(s - 1), deficit(s));
        target(g, nsec) -= deficit(nsec - 1);
        // The second pass overwrites the levels of the first and does not measure the gaps again.
        interpolate(false);
    }
}

} // namespace layerflow
