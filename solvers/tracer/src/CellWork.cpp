// Per-block cell work of the primary and secondary tracers: the occupancy
// limit and the cell lists, the cell statistics, cloning, colligation and
// the final packing.
#include "Family.h"
#include "tracer/Routines.h"

#include <algorithm>

namespace tracer {

namespace {

// The cell-list location: I = trunc(xi/dxi + 2), J = trunc(eta/deta + 2);
// the tracer lies in cell (I-1, J-1) when 2 <= I <= nx and 2 <= J <= ny.
bool listCell(const Model& m, double xi, double eta, int& I, int& J)
{
    I = truncIndex(xi / m.dxi + 2.0);
    J = truncIndex(eta / m.deta + 2.0);
    return I >= 2 && I <= m.nx && J >= 2 && J <= m.ny;
}

} // namespace

void copyToWork(Family& f, int from, int to)
{
    f.xiWork(to) = f.xi(from);
    f.etaWork(to) = f.eta(from);
    f.movingWork(to) = f.moving(from);
    f.generationWork(to) = f.generation(from);
    f.weightWork(to) = f.weight(from);
    f.aliveWork(to) = 1;
}

void copyBack(Family& f, int count)
{
    for (int k = 1; k <= count; ++k) {
        f.xi(k) = f.xiWork(k);
        f.eta(k) = f.etaWork(k);
        f.moving(k) = f.movingWork(k);
        f.alive(k) = f.aliveWork(k);
        f.generation(k) = f.generationWork(k);
        f.weight(k) = f.weightWork(k);
    }
    f.n = count;
}

void limitCellOccupancy(Model& m, Group g)
{
    Family f = family(m, g);
    f.numberInCell.fill(0.0);
    f.cellListCount.fill(0);
    f.cellWeightedNumber.fill(0.0);
    f.cellTracerNumber.fill(0.0);
    f.cellCloneWeightedNumber.fill(0.0);
    f.cellCloneNumber.fill(0.0);
    const int n = f.n;
    if (n < 1) {
        f.n = 0;
        return;
    }
    int kept = 0;
    for (int k = 1; k <= n; ++k) {
        int I, J;
        if (!listCell(m, f.xi(k), f.eta(k), I, J)) continue;
        const int c = f.cellListCount(I - 1, J - 1);
        if (c >= f.cellLimit) continue;
        f.cellListCount(I - 1, J - 1) = c + 1;
        f.numberInCell(I, J) += 1.0;
        f.cellTracers(I, J, c + 1) = k;
        ++kept;
        if (kept > f.capacity) stopRun({f.occupancyMessage});
        copyToWork(f, k, kept);
    }
    copyBack(f, kept);
}

void rebuildCellLists(Model& m, Group g)
{
    Family f = family(m, g);
    f.cellListCount.fill(0);
    f.numberInCell.fill(0.0);
    for (int k = 1; k <= f.n; ++k) {
        int I, J;
        if (!listCell(m, f.xi(k), f.eta(k), I, J)) continue;
        const int c = f.cellListCount(I - 1, J - 1);
        if (c <= f.cellLimit) {
            f.cellListCount(I - 1, J - 1) = c + 1;
            f.numberInCell(I, J) += 1.0;
            f.cellTracers(I, J, c + 1) = k;
        }
    }
}

void countCellTracers(Model& m, Group g)
{
    Family f = family(m, g);
    f.cellTracerNumber.fill(0.0);
    f.cellWeightedNumber.fill(0.0);
    f.cellCloneNumber.fill(0.0);
    f.cellCloneWeightedNumber.fill(0.0);
    for (int i = 1; i <= m.nx - 1; ++i) {
        for (int j = 1; j <= m.ny - 1; ++j) {
            const int c = f.cellListCount(i, j);
            for (int e = 1; e <= c; ++e) {
                const int p = f.cellTracers(i + 1, j + 1, e);
                f.cellTracerNumber(i, j) += 1.0;
                f.cellWeightedNumber(i, j) += f.weight(p);
                if (m.Fix_movable(i, j) == 1) {
                    f.cellCloneNumber(i, j) += 1.0;
                    f.cellCloneWeightedNumber(i, j) += f.weight(p);
                }
            }
        }
    }
}

void sumSections(Model& m, Group g)
{
    Family f = family(m, g);
    for (int i = 2; i <= m.nx; ++i) {
        double S = 0.0;
        for (int j = 2; j <= m.ny; ++j) S += f.numberInCell(i, j);
        for (int j = 1; j <= m.ny; ++j) {
            f.numberInSection(i, j) = S;
            f.sectionAverageNumber(i, j) = S / static_cast<double>(m.ny - 1);
        }
    }
}

void integrateCounts(Model& m, Group g, double ddt, double blockTime)
{
    Family f = family(m, g);
    for (int j = 1; j <= m.ny - 1; ++j)
        for (int i = 1; i <= m.nx - 1; ++i) f.cellTimeIntegratedCount(i, j) += f.numberInCell(i + 1, j + 1) * ddt;
    if (blockTime > 0.0) {
        for (int j = 1; j <= m.ny - 1; ++j)
            for (int i = 1; i <= m.nx - 1; ++i) f.cellAveragedCount(i, j) = f.cellTimeIntegratedCount(i, j) / blockTime;
    }
}

void cloneTracers(Model& m, Group g, double cr_depth, int& cloneCount)
{
    Family f = family(m, g);
    int next = f.n;
    int added = 0;
    for (int i = 1; i <= m.nx - 1; ++i) {
        for (int j = 1; j <= m.ny - 1; ++j) {
            const double mean =
                (m.nodeDepth(i, j) + m.nodeDepth(i + 1, j) + m.nodeDepth(i, j + 1) + m.nodeDepth(i + 1, j + 1)) * 0.25;
            if (!(mean > cr_depth)) continue;
            const int c = truncIndex(f.numberInCell(i + 1, j + 1) + 0.5);
            if (m.Obstacle(i, j) != 0) continue;
            bool made = false;
            if (f.j_space == 0) {
                if (c != 0) continue;
                if (++cloneCount != f.reduc_fac) continue;
                cloneCount = 0;
                ++next;
                if (next > f.capacity) stopRun({f.cloneMessages[0]});
                f.xi(next) = m.dxi * static_cast<double>(i + (i - 1)) * 0.5;
                f.eta(next) = static_cast<double>(j + (j - 1)) * m.deta * 0.5;
                f.weight(next) = 1.0;
                f.generation(next) = 1;
                made = true;
            } else if (f.j_space == 1 || f.j_space == 2) {
                if (c != 1 || f.cellListCount(i, j) < 1) continue;
                if (f.j_space == 2 && m.Fix_movable(i, j) != 1) continue;
                const int p = f.cellTracers(i + 1, j + 1, f.cellListCount(i, j));
                if (!(f.generation(p) < f.max_generation)) continue;
                ++next;
                if (next > f.capacity) stopRun({f.cloneMessages[f.j_space]});
                f.xi(next) = f.xi(p);
                f.eta(next) = f.eta(p);
                f.generation(next) = f.generation(p) + 1;
                f.generation(p) = f.generation(p) + 1;
                f.weight(next) = f.weight(p) * 0.5;
                f.weight(p) = f.weight(p) * 0.5;
                made = true;
            }
            if (!made) continue;
            f.cellListCount(i, j) += 1;
            f.cellTracers(i + 1, j + 1, f.cellListCount(i, j)) = next;
            f.numberInCell(i + 1, j + 1) = c + 1;
            ++added;
            const int now = c + 1;
            if (now > f.cellLimit) {
                const int e = now - f.cellLimit;
                f.numberInCell(i + 1, j + 1) = f.cellLimit;
                f.cellListCount(i, j) -= e;
                added -= e;
            }
        }
    }
    if (added > 0) {
        for (int k = f.n + 1; k <= f.n + added; ++k) {
            const double xi = f.xi(k), eta = f.eta(k);
            if (0.0 <= xi && xi <= 1.0 && 0.0 <= eta && eta <= 1.0) {
                f.alive(k) = 1;
                const CellPoint c = locate(m, xi, eta);
                // A point on the last grid line takes the last cell.
                const CellPoint in{std::min(c.I, m.nx - 1), std::min(c.J, m.ny - 1),
                                   xi - (std::min(c.I, m.nx - 1) - 1) * m.dxi,
                                   eta - (std::min(c.J, m.ny - 1) - 1) * m.deta};
                const double h = interpolate(m, m.nodeDepth, in);
                f.moving(k) = (h > cr_depth && m.Obstacle(in.I, in.J) == 0) ? 1 : 0;
            } else {
                f.alive(k) = 0;
                f.moving(k) = 0;
            }
        }
        f.n += added;
    }
}

void colligateTracers(Model& m, Group g)
{
    Family f = family(m, g);
    for (int i = 1; i <= m.nx - 1; ++i) {
        for (int j = 1; j <= m.ny - 1; ++j) {
            const int c = f.cellListCount(i, j);
            if (c != f.nColligation || c < 1 || m.colligation_cell(i, j) != 1) continue;
            const int p1 = f.cellTracers(i + 1, j + 1, 1);
            double W = f.weight(p1);
            int gen = std::min(f.generation(p1), 0);
            int s = f.moving(p1);
            for (int e = 2; e <= c; ++e) {
                const int p = f.cellTracers(i + 1, j + 1, e);
                gen = std::min(gen, f.generation(p));
                W = W + f.weight(p);
                s = s + f.moving(p);
                f.generation(p) = 0;
                f.alive(p) = 0;
                f.moving(p) = 0;
                f.weight(p) = 0.0;
            }
            f.moving(p1) = s >= 1 ? 1 : 0;
            f.alive(p1) = 1;
            f.generation(p1) = gen - 1;
            f.weight(p1) = W;
            f.cellListCount(i, j) = 1;
            f.numberInCell(i + 1, j + 1) = 1.0;
            f.cellTracerNumber(i, j) = 1.0;
            f.cellWeightedNumber(i, j) = W;
        }
    }
}

void packTracers(Model& m, Group g)
{
    Family f = family(m, g);
    int kept = 0;
    for (int k = 1; k <= f.n; ++k) {
        if (f.alive(k) != 1) continue;
        ++kept;
        copyToWork(f, k, kept);
    }
    copyBack(f, kept);
}

} // namespace tracer
