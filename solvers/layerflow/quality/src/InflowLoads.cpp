/*
 * Sets the layer 1 gain of each constituent at the inflow nodes to the series load at TIME less
 * the concentration times the boundary flow q. A point counts as active only if TIME lies within
 * its series and both H_SURF and the section A are nonzero.
 */
#include "layerflow/core/Series.h"
#include "layerflow/core/Extents.h"
#include "layerflow/quality/Kinetics.h"

namespace layerflow {

// With resetInactive false, the gains of an inactive point keep the values they had before the
// call.
void inflowLoads(ModelArrays& m, const GlobalConditions& gc, std::initializer_list<InflowLoad> loads,
                 bool resetInactive)
{
    const std::int32_t np = gc.NINFLOW_WQ;
    if (np < 1) return;
    requireTable(m.WQ_INFLOW_NODE, "WQ_INFLOW_NODE", np);
    requireTable(m.WQ_INFLOW_POS, "WQ_INFLOW_POS", np);
    requireTable(m.INFLOW_WQ_NROW, "INFLOW_WQ_NROW", np);
    requireTable(m.INFLOW_WQ_TIME, "INFLOW_WQ_TIME", np);
    for (const InflowLoad& l : loads) requireTable(*l.series, "inflow load series", np);
    for (std::int32_t i = 1; i <= np; ++i) {
        const std::int32_t n = m.WQ_INFLOW_NODE(i), j = m.WQ_INFLOW_POS(i), rows = m.INFLOW_WQ_NROW(i);
        for (const InflowLoad& l : loads) {
            requireTable(*l.gain, "inflow load gain", n, 1);
            requireTable(*l.C, "inflow load constituent", n, 1);
        }
        bool active = rows >= 1;
        if (active) {
            requireExtent(m.INFLOW_WQ_TIME, "INFLOW_WQ_TIME", 2, rows);
            // Both ends count, so a one-row series is active only when TIME equals its single
            // time.
            active = m.INFLOW_WQ_TIME(i, 1) <= gc.TIME && gc.TIME <= m.INFLOW_WQ_TIME(i, rows);
        }
        double q = 0.0;
        if (active) {
            requireTable(m.BND_PREV, "BND_PREV", j);
            requireTable(m.BND_NEXT, "BND_NEXT", j);
            const double h = m.H_SURF(n);
            // Mean H_SURF of each neighbouring segment times half its length: H_SURF 2 throughout
            // and lengths 10 and 10 give 0.25 * (40 + 40) = 20.
            const double A = 0.25 * ((m.H_SURF(m.BND_PREV(j)) + h) * m.BND_DPREV(j) +
                                     (h + m.H_SURF(m.BND_NEXT(j))) * m.BND_DNEXT(j));
            active = h != 0.0 && A != 0.0;
            q = (m.V_VEL(n, 1) * m.BND_COS(j) - m.U_VEL(n, 1) * m.BND_SIN(j)) * A;
        }
        if (!active) {
            if (resetInactive)
                for (const InflowLoad& l : loads) (*l.gain)(n, 1) = 0.0;
            continue;
        }
        // The last interval holding TIME gives the load; a zero-length
        // interval is never divided by.
        const SeriesRow times(m.INFLOW_WQ_TIME, i, "INFLOW_WQ_TIME");
        for (const InflowLoad& l : loads) {
            // The gain is assigned, not added, so the last active point listed for a node wins.
            const double v = seriesValue(times, SeriesRow(*l.series, i, "inflow load series"), rows, gc.TIME,
                                         SeriesPick::Last, true);
            (*l.gain)(n, 1) = v - (*l.C)(n, 1) * q;
        }
    }
}

} // namespace layerflow
