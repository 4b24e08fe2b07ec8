// Per-block cell work of the primary and secondary tracers: the occupancy
// limit and the cell lists, the cell statistics, cloning, colligation and
// the final packing.
#include "EngineParts.h"
#include "tracer/Routines.h"

#include <algorithm>

namespace tracer {

namespace {

// The cell-list location: I = trunc(xi/dxi + 2), J = trunc(eta/deta + 2);
// the tracer lies in cell (I-1, J-1) when 2 <= I <= nx and 2 <= J <= ny.
bool listCell(const Model& m, double xi, double eta, int& I, int& J)
{
    // With nx = 5 and dxi = 0.25, xi = 0.6 gives 4.4 and so I = 4, which is cell 3. A tracer at xi
    // = 1 gives I = 6 and counts as outside, and xi = -0.1 gives 1.6, so I = 1, which the lower
    // bound rejects.
    I = truncIndex(xi / m.dxi + 2.0);
    J = truncIndex(eta / m.deta + 2.0);
    return I >= 2 && I <= m.nx && J >= 2 && J <= m.ny;
}

} // namespace

// Copies one tracer into slot to of the work arrays, which become the packed population once
// copyBack runs. Every tracer copied here is marked alive, so callers pass only the ones they
// keep.
void copyToWork(Population& pop, int from, int to)
{
    pop.xiWork(to) = pop.xi(from);
    pop.etaWork(to) = pop.eta(from);
    pop.movingWork(to) = pop.moving(from);
    pop.generationWork(to) = pop.generation(from);
    pop.weightWork(to) = pop.weight(from);
    pop.aliveWork(to) = 1;
}

// Slots beyond count keep their old values; pop.n alone marks where the valid tracers end.
void copyBack(Population& pop, int count)
{
    for (int k = 1; k <= count; ++k) {
        pop.xi(k) = pop.xiWork(k);
        pop.eta(k) = pop.etaWork(k);
        pop.moving(k) = pop.movingWork(k);
        pop.alive(k) = pop.aliveWork(k);
        pop.generation(k) = pop.generationWork(k);
        pop.weight(k) = pop.weightWork(k);
    }
    pop.n = count;
}

// Drops tracers outside the grid and those beyond maxNumberInCell in their cell, then packs the
// rest in their old order. Within a full cell the lowest tracer numbers stay.
void limitCellOccupancy(Model& m, Group g)
{
    Population& pop = population(m, g);
    pop.numberInCell.fill(0.0);
    pop.cellListCount.fill(0);
    pop.cellWeightedNumber.fill(0.0);
    pop.cellTracerNumber.fill(0.0);
    pop.cellCloneWeightedNumber.fill(0.0);
    pop.cellCloneNumber.fill(0.0);
    const int n = pop.n;
    if (n < 1) {
        pop.n = 0;
        return;
    }
    int kept = 0;
    for (int k = 1; k <= n; ++k) {
        int I, J;
        if (!listCell(m, pop.xi(k), pop.eta(k), I, J)) continue;
        const int c = pop.cellListCount(I - 1, J - 1);
        if (c >= pop.maxNumberInCell) continue;
        // cellListCount is indexed by the cell (I-1, J-1), while numberInCell and cellTracers use
        // the shifted pair (I, J). The other routines here rely on the same offset, so the two
        // index forms must not be mixed.
        pop.cellListCount(I - 1, J - 1) = c + 1;
        pop.numberInCell(I, J) += 1.0;
        // The list stores the number k from before the packing. Once a tracer has been dropped,
        // later ones move down and these entries no longer match, until rebuildCellLists numbers
        // them again.
        pop.cellTracers(I, J, c + 1) = k;
        ++kept;
        // Checked before the copy, so that no write goes past maxTracerNumber; stopRun does not
        // return.
        if (kept > pop.maxTracerNumber) stopRun({groupTexts(g).occupancyMessage});
        copyToWork(pop, k, kept);
    }
    copyBack(pop, kept);
}

// Fills the lists with the current tracer numbers without moving or removing a tracer. It has to
// follow a packing before anything reads weights or generations through cellTracers.
void rebuildCellLists(Model& m, Group g)
{
    Population& pop = population(m, g);
    pop.cellListCount.fill(0);
    pop.numberInCell.fill(0.0);
    for (int k = 1; k <= pop.n; ++k) {
        int I, J;
        if (!listCell(m, pop.xi(k), pop.eta(k), I, J)) continue;
        const int c = pop.cellListCount(I - 1, J - 1);
        if (c <= pop.maxNumberInCell) {
            pop.cellListCount(I - 1, J - 1) = c + 1;
            pop.numberInCell(I, J) += 1.0;
            pop.cellTracers(I, J, c + 1) = k;
        }
    }
}

// Takes both the plain and the weighted count from the cell lists, so the entries must hold
// current tracer numbers. The clone counts get the same sums, but only in cells with Fix_movable
// equal to 1; elsewhere they stay zero.
void countCellTracers(Model& m, Group g)
{
    Population& pop = population(m, g);
    pop.cellTracerNumber.fill(0.0);
    pop.cellWeightedNumber.fill(0.0);
    pop.cellCloneNumber.fill(0.0);
    pop.cellCloneWeightedNumber.fill(0.0);
    for (int i = 1; i <= m.nx - 1; ++i) {
        for (int j = 1; j <= m.ny - 1; ++j) {
            const int c = pop.cellListCount(i, j);
            for (int e = 1; e <= c; ++e) {
                const int p = pop.cellTracers(i + 1, j + 1, e);
                pop.cellTracerNumber(i, j) += 1.0;
                pop.cellWeightedNumber(i, j) += pop.weight(p);
                if (m.Fix_movable(i, j) == 1) {
                    pop.cellCloneNumber(i, j) += 1.0;
                    pop.cellCloneWeightedNumber(i, j) += pop.weight(p);
                }
            }
        }
    }
}

// Adds up numberInCell across eta for each i and stores that one sum at every j of the section.
// With ny = 5 and counts 3, 0, 1, 4 the sum is 8 and the average over the ny - 1 = 4 cells is 2.
void sumSections(Model& m, Group g)
{
    Population& pop = population(m, g);
    for (int i = 2; i <= m.nx; ++i) {
        double S = 0.0;
        for (int j = 2; j <= m.ny; ++j) S += pop.numberInCell(i, j);
        for (int j = 1; j <= m.ny; ++j) {
            pop.numberInSection(i, j) = S;
            pop.sectionAverageNumber(i, j) = S / static_cast<double>(m.ny - 1);
        }
    }
}

// Accumulates count times ddt across calls and never resets the sum itself. Counts of 4 and then 2
// with ddt = 0.5 give 3, and a blockTime of 1 makes the average 3.
void integrateCounts(Model& m, Group g, double ddt, double blockTime)
{
    Population& pop = population(m, g);
    for (int j = 1; j <= m.ny - 1; ++j)
        for (int i = 1; i <= m.nx - 1; ++i) pop.cellTimeIntegratedCount(i, j) += pop.numberInCell(i + 1, j + 1) * ddt;
    // At time zero there is nothing to divide by, and the averages keep their previous values.
    if (blockTime > 0.0) {
        for (int j = 1; j <= m.ny - 1; ++j)
            for (int i = 1; i <= m.nx - 1; ++i)
                pop.cellAveragedCount(i, j) = pop.cellTimeIntegratedCount(i, j) / blockTime;
    }
}

// Adds at most one tracer per cell, in cells that are deep enough and hold no obstacle. With
// j_space 0 it seeds empty cells; with 1 or 2 it splits the tracer of a cell that holds exactly
// one. It relies on numberInCell and the cell lists being current.
void cloneTracers(Model& m, Group g, double cr_depth, int& cloneCount)
{
    Population& pop = population(m, g);
    // pop.n keeps the old count during the cell loop while next moves through the new slots; the
    // closing pass finds the new tracers from pop.n + 1 on.
    int next = pop.n;
    int added = 0;
    for (int i = 1; i <= m.nx - 1; ++i) {
        for (int j = 1; j <= m.ny - 1; ++j) {
            const double mean =
                (m.nodeDepth(i, j) + m.nodeDepth(i + 1, j) + m.nodeDepth(i, j + 1) + m.nodeDepth(i + 1, j + 1)) * 0.25;
            if (!(mean > cr_depth)) continue;
            const int c = truncIndex(pop.numberInCell(i + 1, j + 1) + 0.5);
            if (m.Obstacle(i, j) != 0) continue;
            bool made = false;
            if (pop.j_space == 0) {
                if (c != 0) continue;
                // The counter belongs to the caller and runs on between calls, so only every
                // reduc_fac-th empty cell is seeded. With reduc_fac = 3 and a counter of 0, the
                // third such cell gets the tracer and the count starts again.
                if (++cloneCount != pop.reduc_fac) continue;
                cloneCount = 0;
                ++next;
                if (next > pop.maxTracerNumber) stopRun({groupTexts(g).cloneMessages[0]});
                // This is the cell centre, (i - 0.5) * dxi; for i = 3 it is 2.5 * dxi.
                pop.xi(next) = m.dxi * static_cast<double>(i + (i - 1)) * 0.5;
                pop.eta(next) = static_cast<double>(j + (j - 1)) * m.deta * 0.5;
                pop.weight(next) = 1.0;
                pop.generation(next) = 1;
                made = true;
            } else if (pop.j_space == 1 || pop.j_space == 2) {
                if (c != 1 || pop.cellListCount(i, j) < 1) continue;
                if (pop.j_space == 2 && m.Fix_movable(i, j) != 1) continue;
                const int p = pop.cellTracers(i + 1, j + 1, pop.cellListCount(i, j));
                // The generation limit ends the splitting, which would otherwise halve the weights
                // without end.
                if (!(pop.generation(p) < pop.max_generation)) continue;
                ++next;
                if (next > pop.maxTracerNumber) stopRun({groupTexts(g).cloneMessages[pop.j_space]});
                pop.xi(next) = pop.xi(p);
                pop.eta(next) = pop.eta(p);
                // The clone reads the parent's generation and weight before the parent's own are
                // changed; the other order would give it one generation too many and a quarter of
                // the weight. A parent of weight 1 and generation 1 leaves two tracers of weight
                // 0.5 and generation 2, so the total weight is kept.
                pop.generation(next) = pop.generation(p) + 1;
                pop.generation(p) = pop.generation(p) + 1;
                pop.weight(next) = pop.weight(p) * 0.5;
                pop.weight(p) = pop.weight(p) * 0.5;
                made = true;
            }
            if (!made) continue;
            pop.cellListCount(i, j) += 1;
            pop.cellTracers(i + 1, j + 1, pop.cellListCount(i, j)) = next;
            pop.numberInCell(i + 1, j + 1) = c + 1;
            ++added;
            const int now = c + 1;
            if (now > pop.maxNumberInCell) {
                const int e = now - pop.maxNumberInCell;
                pop.numberInCell(i + 1, j + 1) = pop.maxNumberInCell;
                pop.cellListCount(i, j) -= e;
                added -= e;
            }
        }
    }
    // The cell loop sets neither alive nor moving for the new tracers, so both are decided here.
    if (added > 0) {
        for (int k = pop.n + 1; k <= pop.n + added; ++k) {
            const double xi = pop.xi(k), eta = pop.eta(k);
            if (0.0 <= xi && xi <= 1.0 && 0.0 <= eta && eta <= 1.0) {
                pop.alive(k) = 1;
                const CellPoint c = locate(m, xi, eta);
                // A point on the last grid line takes the last cell.
                const CellPoint in{std::min(c.I, m.nx - 1), std::min(c.J, m.ny - 1),
                                   xi - (std::min(c.I, m.nx - 1) - 1) * m.dxi,
                                   eta - (std::min(c.J, m.ny - 1) - 1) * m.deta};
                const double h = interpolate(m, m.nodeDepth, in);
                // The depth is tested again at the tracer's own position, because a cell whose
                // mean depth passes can still be too shallow at that point.
                pop.moving(k) = (h > cr_depth && m.Obstacle(in.I, in.J) == 0) ? 1 : 0;
            } else {
                pop.alive(k) = 0;
                pop.moving(k) = 0;
            }
        }
        pop.n += added;
    }
}

// Merges the tracers of a marked cell into the first one of its list when the cell holds exactly
// nColligation of them. The others are only marked dead and keep their slots, so the list numbers
// stay valid until packTracers removes them.
void colligateTracers(Model& m, Group g)
{
    Population& pop = population(m, g);
    for (int i = 1; i <= m.nx - 1; ++i) {
        for (int j = 1; j <= m.ny - 1; ++j) {
            const int c = pop.cellListCount(i, j);
            // The test c < 1 matters when nColligation is 0: without it an empty cell would go on
            // to read list entry 1.
            if (c != pop.nColligation || c < 1 || m.colligation_cell(i, j) != 1) continue;
            const int p1 = pop.cellTracers(i + 1, j + 1, 1);
            double W = pop.weight(p1);
            // Starting from at most 0 makes the merged generation -1 or lower, which leaves room
            // for new splits under max_generation. Weights 0.5, 0.25, 0.25 with generations 2, 3,
            // 3 become one tracer of weight 1 and generation -1.
            int gen = std::min(pop.generation(p1), 0);
            int s = pop.moving(p1);
            for (int e = 2; e <= c; ++e) {
                const int p = pop.cellTracers(i + 1, j + 1, e);
                gen = std::min(gen, pop.generation(p));
                W = W + pop.weight(p);
                s = s + pop.moving(p);
                pop.generation(p) = 0;
                pop.alive(p) = 0;
                pop.moving(p) = 0;
                pop.weight(p) = 0.0;
            }
            // The merged tracer moves if at least one of its members was moving.
            pop.moving(p1) = s >= 1 ? 1 : 0;
            pop.alive(p1) = 1;
            pop.generation(p1) = gen - 1;
            pop.weight(p1) = W;
            pop.cellListCount(i, j) = 1;
            pop.numberInCell(i + 1, j + 1) = 1.0;
            pop.cellTracerNumber(i, j) = 1.0;
            pop.cellWeightedNumber(i, j) = W;
        }
    }
}

// Closes the gaps left by dead tracers and keeps the order of the others. Tracer numbers change
// here, so cell lists built earlier no longer fit after a removal.
void packTracers(Model& m, Group g)
{
    Population& pop = population(m, g);
    int kept = 0;
    for (int k = 1; k <= pop.n; ++k) {
        if (pop.alive(k) != 1) continue;
        ++kept;
        copyToWork(pop, k, kept);
    }
    copyBack(pop, kept);
}

} // namespace tracer
