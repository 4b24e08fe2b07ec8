// The engine's frame: output blocks of sub-steps, the phases of a sub-step
// and of a block, and the motion of primary, secondary and trajectory
// tracers.
#include "EngineParts.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>

#include <algorithm>
#include <cmath>

namespace tracer {

using solver::single;

// Returns a reference to function-local statics, built at the first call and alive until the
// program ends, so a caller may keep the reference.
const GroupTexts& groupTexts(Group g)
{
    static const GroupTexts primary{
        "(4)Tracer Numbers too much",
        "Tracer supply point is out of range",
        "(2)Tracer Numbers too much",
        {"(3-1) Tracer Numbers too much", "(3-2) Tracer Numbers too much", "(3-3) Tracer Numbers too much"},
        "Primary",
        "total primary tracer number : "};
    static const GroupTexts secondary{
        "(42)Tracer Numbers too much",
        "Tracer supply point is out of range 2",
        "(22)Tracer Numbers too much",
        {"(32-1) Tracer Numbers too much", "(32-2) Tracer Numbers too much", "(32-3) Tracer Numbers too much"},
        "Secondary",
        "total Secondary tracer number : "};
    return g == Group::Primary ? primary : secondary;
}

// Bilinear interpolation: first along xi on the low and high eta sides, then along eta between the
// two. dx and dy are offsets in grid coordinates, not fractions, hence the divisions. Corner
// values 1, 3, 5, 7 at the middle of a cell give a = 2, c = 6 and the result 4.
double CELL_INTERP(const Model& m, double f1, double f2, double f3, double f4, double dx, double dy)
{
    const double a = f1 + ((f2 - f1) * dx) / m.dxi;
    const double c = f3 + ((f4 - f3) * dx) / m.dxi;
    return a + ((c - a) * dy) / m.deta;
}

// The advection-diffusion step shared by all tracers: advective rates U, V
// and a random walk with the local diffusivity. U1 is taken from (0, 1] so
// that its logarithm stays finite.
void advectDiffuse(Model& m, double xi, double eta, const CellPoint& c, double U, double V, double ddt, double& xiNew,
                   double& etaNew)
{
    const double Q = interpolate(m, m.nodeEddyViscosity, c);
    const double D = Q * m.a_diff + m.b_diff;
    // The standard deviation of a diffusive step in one direction, sqrt(2 D ddt), as a length.
    const double s = std::sqrt((ddt * 2.0) * D);
    // The two draws are made in this order for each step; swapping them, or skipping one, changes
    // the random sequence for whatever draws next.
    const double U1 = 1.0 - m.random.next();
    const double U2 = m.random.next();
    const double lnU1 = std::log(U1);
    // Box-Muller: R with the cosine and sine of a uniform angle gives two independent normal
    // numbers. U1 = 0.5 gives R of about 1.18.
    const double R = std::sqrt(-(lnU1 + lnU1));
    const double theta = single(6.283184f) * U2;
    const double dx = c.dx, dy = c.dy;
    const double fx = (m.xiPerLength(c.I + 1, c.J) * dy + (m.deta - dy) * m.xiPerLength(c.I + 1, c.J + 1)) / m.deta;
    const double fy = (m.etaPerLength(c.I, c.J + 1) * dx + (m.dxi - dx) * m.etaPerLength(c.I + 1, c.J + 1)) / m.dxi;
    // U and V are already rates in xi and eta and need just the time step; the walk is a length,
    // so fx and fy convert it.
    xiNew = (U * ddt + ((s * std::cos(theta)) * fx) * R) + xi;
    etaNew = (V * ddt + ((s * std::sin(theta)) * fy) * R) + eta;
}

namespace {

// Ends the run with the tracer's index, cell and position and the grid size, so the code after a
// caller's grid test may index the fields with c.
[[noreturn]] void outOfRange(const Model& m, const char* text, int index, const CellPoint& c, double xi, double eta)
{
    stopRun({text, index, c.I, c.J, m.nx, m.ny, xi, eta});
}

// The grid lines of one direction end at (nodes - 1) * spacing. The spacing
// is a single-precision value, so that product is exact in double precision
// (below 2^29 nodes): where it is at most 1, locate's quotient is nodes - 1
// and the double below the product is the last coordinate inside; where it
// is above 1 (the spacing rounded high), 1 is inside or the double below it
// is. At most one step of one double down.
double lastInGrid(int nodes, double spacing)
{
    // With 5 nodes spaced 0.25 the product is 1, its quotient 4 gives cell 5, which does not
    // exist, and one step down lands in cell 4.
    double v = std::min(1.0, (nodes - 1) * spacing);
    while (v > 0.0 && truncIndex(v / spacing) + 1 >= nodes) v = std::nextafter(v, 0.0);
    return v;
}

} // namespace

double etaLastInGrid(const Model& m) { return lastInGrid(m.ny, m.deta); }

double xiLastInGrid(const Model& m) { return lastInGrid(m.nx, m.dxi); }

// Moves the tracers of one group by one sub-step and closes the gaps. A tracer that reaches the
// end of the loop body alive is copied to the next work slot; one dropped by a "continue" gets no
// slot and is gone after copyBack. If the second of three tracers leaves, the third becomes number
// 2.
void moveTracers(Model& m, Group g, int j_rep, double cr_depth, int j_treat, double ddt)
{
    Population& pop = population(m, g);
    // The sides xi = 0 and xi = 1 are open: a tracer there has left. The
    // sides eta = 0 and eta = 1 are closed walls: the walk reflects a tracer
    // there and it stays in the grid.
    const double upper = single(0.999f);
    int kept = 0;
    for (int p = 1; p <= pop.n; ++p) {
        const double xi = pop.xi(p), eta = pop.eta(p);
        // Removal starts at xi = 0.999, not at 1, so a tracer at 0.9995 goes at its next sub-step.
        // The negated test also removes a NaN position.
        if (!(0.0 < xi && xi < upper)) {
            pop.moving(p) = 0;
            pop.alive(p) = 0;
            pop.generation(p) = 0;
            pop.weight(p) = 0.0;
            continue;
        }
        // A tracer that is not moving gets no work slot, so it too disappears with copyBack.
        if (pop.moving(p) != 1) continue;
        const CellPoint c = locate(m, xi, eta);
        if (!inGrid(m, c)) outOfRange(m, "領域外", p, c, xi, eta);
        const double h = interpolate(m, m.nodeDepth, c);
        // A depth equal to cr_depth counts as too shallow. Depth and velocity are both taken at
        // the position before the step.
        if (h > cr_depth) {
            pop.moving(p) = 1;
            const double U = interpolate(m, m.nodeVelXi, c);
            const double V = interpolate(m, m.nodeVelEta, c);
            double xiNew, etaNew;
            advectDiffuse(m, xi, eta, c, U, V, ddt, xiNew, etaNew);
            // Periodic xi takes a tracer out at one side and in at the other: 1.02 becomes 0.02.
            // One wrap is made, so a step that is still outside after it fails the range test
            // below.
            if (j_rep == 1) {
                if (xiNew > 1.0) xiNew -= 1.0;
                if (xiNew < 0.0) xiNew += 1.0;
            }
            // The order matters: the first reflection can go below 0, and the second then catches
            // it. 1.03 becomes 0.97, while 2.4 becomes -0.4 and then 0.4.
            if (etaNew >= 1.0) etaNew = 2.0 - etaNew;
            if (etaNew <= 0.0) etaNew = -etaNew;
            // A step longer than the grid is wide ends on the wall eta = 1.
            etaNew = intoLastCell(std::min(etaNew, 1.0), m.etaLastInGrid);
            pop.xi(p) = xiNew;
            pop.eta(p) = etaNew;
            if (0.0 <= xiNew && xiNew <= 1.0 && 0.0 <= etaNew && etaNew <= 1.0) {
                pop.moving(p) = 1;
                pop.alive(p) = 1;
            } else {
                pop.moving(p) = 0;
                pop.alive(p) = 0;
                pop.generation(p) = 0;
                pop.weight(p) = 0.0;
                continue;
            }
        } else if (j_treat == 1) {
            // The tracer waits where it is and tries again in the next sub-step; with another
            // j_treat it is dropped in the branch below.
            pop.moving(p) = 1;
        } else {
            pop.moving(p) = 0;
            continue;
        }
        // kept never exceeds p, so the work slot stays within the capacity, and the survivors keep
        // their order.
        if (pop.alive(p) == 1) copyToWork(pop, p, ++kept);
    }
    copyBack(pop, kept);
}

// Trail tracers are not packed: number e must stay the same row of the path arrays for the whole
// run. One that has left is just skipped from then on.
void moveTrajectories(Model& m, double cr_depth, double ddt)
{
    for (int e = 1; e <= m.nTrj; ++e) {
        if (m.aliveTrj(e) != 1) continue;
        const double xi = m.xiTrj(e), eta = m.etaTrj(e);
        const CellPoint c = locate(m, xi, eta);
        if (!inGrid(m, c)) outOfRange(m, "Special Tracer Out of Range", e, c, xi, eta);
        const double h = interpolate(m, m.nodeDepth, c);
        // In shallow water the advective rates are 0, but the random walk still acts.
        double U = 0.0, V = 0.0;
        if (h > cr_depth) {
            U = interpolate(m, m.nodeVelXi, c);
            V = interpolate(m, m.nodeVelEta, c);
        }
        double xiNew, etaNew;
        advectDiffuse(m, xi, eta, c, U, V, ddt, xiNew, etaNew);
        // The closed side eta = 1 reflects; a tracer that moves on keeps a
        // cell for its next step.
        if (etaNew >= 1.0) etaNew = 2.0 - etaNew;
        etaNew = intoLastCell(std::fabs(etaNew), m.etaLastInGrid);
        m.etaTrj(e) = etaNew;
        if (0.0 <= xiNew && xiNew <= 1.0 && 0.0 <= etaNew && etaNew <= 1.0) {
            m.xiTrj(e) = intoLastCell(xiNew, m.xiLastInGrid);
            m.aliveTrj(e) = 1;
        } else {
            // A tracer that leaves is put on the border it crossed, so its trail ends at the edge
            // of the grid: 1.03 is stored as 1.
            m.xiTrj(e) = std::max(0.0, std::min(xiNew, 1.0));
            m.aliveTrj(e) = 0;
        }
    }
}

void recordTrails(Model& m, double t)
{
    // With intervalTrj = 3 the counter goes 0, 1, 2 and the third call records, then starts over.
    if (m.trjStepCounter + 1 == m.intervalTrj) {
        m.trjStepCounter = 0;
        // When the table is full, later records are dropped and the earlier ones stay.
        if (m.nTrjRecords + 1 > m.maxTrjTimes) {
            m.nTrjRecords = m.maxTrjTimes;
            return;
        }
        const int r = ++m.nTrjRecords;
        m.trjTimes(r) = t;
        // Tracers that have left are written too, with their last position, so every record has a
        // value for each trail.
        for (int e = 1; e <= m.nTrj; ++e) {
            m.xiTrjPath(e, r) = m.xiTrj(e);
            m.etaTrjPath(e, r) = m.etaTrj(e);
        }
    } else {
        ++m.trjStepCounter;
    }
}

// Runs moi output blocks of stepsPerBlock sub-steps each. The reference arguments (supplyClock,
// fishStarted, trjReleased, outputCount and the clone counts) are the caller's and carry state
// from one call to the next.
void ADVANCE_TRACERS(Model& m, int projectFile, double tRel, int solutionIndex, int& outputCount, double dtFlow,
                     int j_rep, double cr_depth, int j_treat, double ddt, double spread_start, double spread_end,
                     double spread_interval, double& supplyClock, int& fishStarted, int moi, int stepsPerBlock,
                     double spread_tj, int& trjReleased, int& cloneCountPrimary, int& cloneCountSecondary)
{
    if (moi < 1) return;
    const int A = stepsPerBlock;
    for (int k = 1; k <= moi; ++k) {
        // Below index 2 the tracers neither move nor are supplied, but the fish and the block
        // phases with their output still run.
        if (solutionIndex >= 2) {
            for (int j = 1; j <= A; ++j) {
                // The time comes from the sub-step number, so rounding does not add up over the
                // sub-steps: k = 2, A = 10, j = 3 is 13 sub-steps after tRel.
                const double t = static_cast<double>((k - 1) * A + j) * ddt + tRel;
                supplyClock += ddt;
                // Moving comes before supply and release, so a tracer added in this sub-step makes
                // its first move in the next one.
                moveTracers(m, Group::Primary, j_rep, cr_depth, j_treat, ddt);
                if (m.secondary.j_spread == 1) moveTracers(m, Group::Secondary, j_rep, cr_depth, j_treat, ddt);
                if (m.j_spread_tj == 1 && m.nTrj > 0) {
                    moveTrajectories(m, cr_depth, ddt);
                    recordTrails(m, t);
                }
                // Stepping is tested before starting, so points started in this sub-step are first
                // moved in the next.
                if (m.j_winMap == 1 && m.wmStepCount > 0) stepWindMap(m, ddt);
                if (m.primary.j_spread == 1 || m.secondary.j_spread == 1)
                    supplyCheck(m, t, supplyClock, spread_start, spread_end, spread_interval, cr_depth, j_treat);
                if (m.j_spread_tj == 1) releaseTrajectories(m, t, spread_tj, trjReleased);
                if (m.j_winMap == 1 && m.wmStepCount == 0) startWindMap(m);
            }
        }

        if (m.j_fish == 1) {
            // The fish are released once; the flag keeps a later block or call from releasing them
            // again.
            if (fishStarted == 0) {
                releaseFish(m);
                fishStarted = 1;
            }
            for (int j = 1; j <= A; ++j) stepFish(m, ddt, outputCount);
        }

        // The start of block k: with dtFlow = 60 and moi = 4, block 3 is at tRel + 30.
        const double blockTime = tRel + static_cast<double>(static_cast<float>(k - 1)) *
                                            (dtFlow / static_cast<double>(static_cast<float>(moi)));
        const bool second = m.secondary.j_spread == 1;
        // The phases have a fixed order: occupancy limit, cell lists, counts, sums over time.
        // Cloning and colligation follow, so the counts of this block are taken before them, and
        // packing comes last before the output.
        limitCellOccupancy(m, Group::Primary);
        if (second) limitCellOccupancy(m, Group::Secondary);
        rebuildCellLists(m, Group::Primary);
        if (second) rebuildCellLists(m, Group::Secondary);
        if (m.primary.j_spread == 1) countCellTracers(m, Group::Primary);
        if (second) countCellTracers(m, Group::Secondary);
        if (m.nx >= 2) sumSections(m, Group::Primary);
        if (second) sumSections(m, Group::Secondary);
        integrateCounts(m, Group::Primary, ddt, blockTime);
        if (second) integrateCounts(m, Group::Secondary, ddt, blockTime);
        if (m.primary.j_add == 1) cloneTracers(m, Group::Primary, cr_depth, cloneCountPrimary);
        if (m.primary.j_colligation == 1) colligateTracers(m, Group::Primary);
        if (second && m.secondary.j_add == 1) cloneTracers(m, Group::Secondary, cr_depth, cloneCountSecondary);
        if (second && m.secondary.j_colligation == 1) colligateTracers(m, Group::Secondary);
        packTracers(m, Group::Primary);
        if (second) packTracers(m, Group::Secondary);

        writeBlockSolution(m, projectFile, blockTime, outputCount);
    }
}

std::int64_t latticeCount(double first, double last, double step)
{
    // The number of intervals plus one, cut to a whole number: 0 to 1 by 0.25 gives 1.25 / 0.25 =
    // 5 points.
    const double n = (last + step - first) / step;
    // Covers an empty range, such as 1 to 0 by 0.25 with n = -3, and the negated form covers NaN
    // too.
    if (!(n >= 1.0)) return 0;
    // Converting a double beyond the 64-bit range is undefined, so large counts are cut off before
    // the cast.
    if (n > 9.0e18) return INT64_MAX;
    return static_cast<std::int64_t>(n);
}

} // namespace tracer
