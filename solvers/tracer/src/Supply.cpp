// Supply of primary and secondary tracers on their lattices, and the one
// release of the trajectory tracers.
#include "EngineParts.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>
#include <solver/TextFile.h>

namespace tracer {

namespace {

// Visits the lattice column by column, positions built by repeated
// addition.
template <typename Visit>
void forLattice(const double (&xiAxis)[3], const double (&etaAxis)[3], Visit visit)
{
    const std::int64_t nXi = latticeCount(xiAxis[0], xiAxis[1], xiAxis[2]);
    const std::int64_t nEta = latticeCount(etaAxis[0], etaAxis[1], etaAxis[2]);
    double xi = xiAxis[0];
    for (std::int64_t a = 0; a < nXi; ++a) {
        double eta = etaAxis[0];
        for (std::int64_t b = 0; b < nEta; ++b) {
            visit(xi, eta);
            eta += etaAxis[2];
        }
        xi += xiAxis[2];
    }
}

// The start of a trajectory tracer along one axis. A point without a cell
// starts on the last coordinate inside when it lies between the last grid
// line and 1, or when the sums of a lattice whose two ends lie in [0, 1]
// carry it past 1 (0 to 1 by 0.05 ends at 1.0000000000000002); any other
// point is kept as it is.
double trajectoryStart(double v, const double (&axis)[3], int nodes, double spacing, double last)
{
    const bool endsInside = 0.0 <= axis[0] && axis[0] <= 1.0 && 0.0 <= axis[1] && axis[1] <= 1.0;
    if (endsInside && v > 1.0 && truncIndex(v / spacing) + 1 >= nodes) return last;
    return intoLastCell(v, last);
}

} // namespace

void supplyTracers(Model& m, Group g, double cr_depth, int j_treat)
{
    Population& pop = population(m, g);
    const GroupTexts& texts = groupTexts(g);
    const double xiAxis[3] = {pop.xi_1, pop.xi_2, pop.d_trace_xi};
    const double etaAxis[3] = {pop.eta_1, pop.eta_2, pop.d_trace_eta};
    int n = pop.n;
    forLattice(xiAxis, etaAxis, [&](double xi, double eta) {
        if (!(0.0 <= xi && xi <= 1.0 && 0.0 <= eta && eta <= 1.0)) {
            solver::console().writeFree({texts.supplyRangeMessage});
            return;
        }
        // Where the grid lines end short of 1, a point between the last one
        // and the side has no cell: it takes the last coordinate inside, as
        // the walk keeps a tracer there.
        xi = intoLastCell(xi, m.xiLastInGrid);
        eta = intoLastCell(eta, m.etaLastInGrid);
        const CellPoint c = locate(m, xi, eta);
        if (!inGrid(m, c)) return;
        if (!(pop.cellListCount(c.I, c.J) < pop.maxNumberInCell)) return;
        if (m.Obstacle(c.I, c.J) == 1) return;
        if (!(interpolate(m, m.nodeDepth, c) > cr_depth) && j_treat != 1) return;
        const int slot = n + 1;
        if (slot > pop.maxTracerNumber) stopRun({texts.supplyCapacityMessage});
        pop.eta(slot) = eta;
        pop.moving(slot) = 1;
        pop.xi(slot) = xi;
        pop.alive(slot) = 1;
        pop.generation(slot) = 1;
        pop.weight(slot) = 1.0;
        n = slot;
    });
    pop.n = n;
}

void supplyCheck(Model& m, double t, double& supplyClock, double spread_start, double spread_end,
                 double spread_interval, double cr_depth, int j_treat)
{
    if (!(supplyClock > spread_interval - solver::single(1e-8f))) return;
    supplyClock = 0.0;
    if (spread_start <= t && t <= spread_end) {
        if (m.primary.j_spread == 1) supplyTracers(m, Group::Primary, cr_depth, j_treat);
        if (m.secondary.j_spread == 1) supplyTracers(m, Group::Secondary, cr_depth, j_treat);
    }
}

void releaseTrajectories(Model& m, double t, double spread_tj, int& trjReleased)
{
    if (!(t > spread_tj && trjReleased == 0)) return;
    trjReleased = 1;
    m.trjStepCounter = 0;
    m.nTrj = 0;
    m.nTrjRecords = 1;
    const double xiAxis[3] = {m.xi_1_tj, m.xi_2_tj, m.d_trace_xi_tj};
    const double etaAxis[3] = {m.eta_1_tj, m.eta_2_tj, m.d_trace_eta_tj};
    forLattice(xiAxis, etaAxis, [&](double xi, double eta) {
        const int e = m.nTrj + 1;
        m.nTrj = e;
        if (e > m.maxTracerNumber_tj) stopRun({"(4-tj)Special Tracer Numbers too much"});
        xi = trajectoryStart(xi, xiAxis, m.nx, m.dxi, m.xiLastInGrid);
        eta = trajectoryStart(eta, etaAxis, m.ny, m.deta, m.etaLastInGrid);
        m.etaTrj(e) = eta;
        m.etaTrjPath(e, 1) = eta;
        m.xiTrj(e) = xi;
        m.xiTrjPath(e, 1) = xi;
        m.aliveTrj(e) = 1;
    });
    m.trjTimes(1) = t;
}

} // namespace tracer
