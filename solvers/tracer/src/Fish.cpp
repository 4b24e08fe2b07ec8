// Fish: the release on a lattice or at random points, and the fish
// sub-step with swimming cycle, drift, random walk, jumps, the push out of
// obstacle cells and the count at a grid section.
#include "EngineParts.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>
#include <solver/TextFile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tracer {

using solver::single;

namespace {

// Starts at the cell's low corner node and adds the offsets times the cell's derivatives. Cell (I,
// J) has its derivatives stored at (I + 1, J + 1), and c must be in the grid.
void planePosition(const Model& m, const CellPoint& c, double& x, double& y)
{
    x = (m.cellDxDxi(c.I + 1, c.J + 1) * c.dx + m.nodeX(c.I, c.J)) + m.cellDxDeta(c.I + 1, c.J + 1) * c.dy;
    y = (m.cellDyDxi(c.I + 1, c.J + 1) * c.dx + m.nodeY(c.I, c.J)) + m.cellDyDeta(c.I + 1, c.J + 1) * c.dy;
}

// The surface is bed elevation plus depth at the four corners, interpolated. Cell and offsets are
// separate arguments so that stepFish can compare the same spot in two neighbouring cells.
double waterSurface(const Model& m, int I, int J, double dx, double dy)
{
    const auto s = [&](int i, int j) { return m.nodeElevation(i, j) + m.nodeDepth(i, j); };
    return CELL_INTERP(m, s(I, J), s(I + 1, J), s(I, J + 1), s(I + 1, J + 1), dx, dy);
}

// nFish must be set before the call, as it gives the length of every array here.
void allocateFish(Model& m)
{
    for (auto* a :
         {&m.fishXi, &m.fishEta, &m.fishX, &m.fishY, &m.fishBodyLength, &m.fishCruiseSpeed, &m.fishBurstSpeed,
          &m.fishCyclePeriod, &m.fishCruiseSpan, &m.fishCycleTime, &m.fishDirX, &m.fishDirY, &m.fishTimeSinceJump})
        a->allocate(m.nFish);
    for (auto* a : {&m.fishState, &m.fishType, &m.fishCellI, &m.fishCellJ, &m.fishJumped}) a->allocate(m.nFish);
}

// Moves fish p out of the obstacle cell (I, J) through a free edge.
void pushOut(Model& m, int p, int I, int J)
{
    // The shift is in grid coordinates, which run from 0 to 1 over the whole grid, not a share of
    // the cell.
    const double shift = single(0.02f);
    const double u = m.fishXi(p) - (I - 1) * m.dxi;
    const double v = m.fishEta(p) - (J - 1) * m.deta;
    enum Edge { LowEta, HighEta, LowXi, HighXi };
    // Moves the fish across one edge if the neighbour cell exists and is no obstacle, and tells
    // whether it did. One coordinate changes and the other stays: with J = 4 and deta = 0.1,
    // LowEta gives eta 0.28 and HighEta 0.42.
    const auto tryEdge = [&](Edge e) {
        switch (e) {
        case LowEta:
            // The border test comes first so that Obstacle is not read outside the grid's cells.
            if (J > 1 && m.Obstacle(I, J - 1) != 1) {
                m.fishEta(p) = (J - 1) * m.deta - shift;
                return true;
            }
            return false;
        case HighEta:
            if (J < m.ny - 1 && m.Obstacle(I, J + 1) != 1) {
                m.fishEta(p) = J * m.deta + shift;
                return true;
            }
            return false;
        case LowXi:
            if (I > 1 && m.Obstacle(I - 1, J) != 1) {
                m.fishXi(p) = (I - 1) * m.dxi - shift;
                return true;
            }
            return false;
        case HighXi:
            if (I < m.nx - 1 && m.Obstacle(I + 1, J) != 1) {
                m.fishXi(p) = I * m.dxi + shift;
                return true;
            }
            return false;
        }
        return false;
    };
    struct Test {
        bool holds;
        Edge edges[3];
        const char* message;
    };
    // The conditions are worked out here, from the position the fish came in with, so a move made
    // in the loop below does not alter them.
    const Test tests[] = {
        {(u < 0.5 && v < u) || (u >= 0.5 && v < 1.0 - u), {LowEta, LowXi, HighXi}, "Fish Gone(A)"},
        {(v < 0.5 && v >= u) || (v >= 0.5 && v < 1.0 - u), {LowXi, LowEta, HighEta}, "Fish Gone(B)"},
        {(u < 0.5 && v > 1.0 - u) || (u >= 0.5 && v >= u), {HighEta, LowXi, HighXi}, "Fish Gone(C)"},
        {(v < 0.5 && v >= 1.0 - u) || (v >= 0.5 && v < u), {HighXi, LowEta, HighEta}, "Fish Gone(D)"},
    };
    for (const Test& t : tests) {
        if (!t.holds) continue;
        // The edges are tried in the listed order and the first free one ends the search. If all
        // three are blocked, the fish stays in the cell, a message names that cell, and the run
        // goes on.
        if (!tryEdge(t.edges[0]) && !tryEdge(t.edges[1]) && !tryEdge(t.edges[2]))
            solver::console().writeFree({t.message, I, J});
    }
}

} // namespace

void releaseFish(Model& m)
{
    if (m.j_fishCount == 1) {
        // Both columns at the section, isc_Count - 1 and isc_Count, must be cells of the grid:
        // with nx = 50, values 2 to 49 pass.
        if (m.isc_Count < 2 || m.isc_Count >= m.nx) {
            solver::console().write("(3I5)", {m.nx, m.ny, m.isc_Count});
            stopRun({"Fish Count Section Out of Range"});
        }
        m.fishPassCount = 0;
    }
    // The fish class is the fish's index modulo icol_t.
    if (m.j_fishJump == 0 && m.icol_t < 1) stopRun({"icol_t must be at least 1 with j_fishJump = 0:", m.icol_t});

    if (m.j_fishLocation == 1) {
        const std::int64_t nXi = latticeCount(m.xi_1_fish, m.xi_2_fish, m.d_xi_fish);
        const std::int64_t nEta = latticeCount(m.eta_1_fish, m.eta_2_fish, m.d_eta_fish);
        // Each count is checked before the product is formed; two factors within 32 bits cannot
        // overflow the 64-bit product.
        if (nXi > INT32_MAX || nEta > INT32_MAX || (nXi >= 1 && nEta >= 1 && nXi * nEta > INT32_MAX))
            stopRun({"Fish lattice has too many points"});
        const std::int64_t n = nXi >= 1 && nEta >= 1 ? nXi * nEta : 0;
        m.nFish = static_cast<std::int32_t>(n);
        allocateFish(m);
        int p = 0;
        double xi = m.xi_1_fish;
        // Eta runs fastest: with three eta points, fish 4 is the first one at the second xi. The
        // nFish test skips the loop over xi when the eta range is empty.
        for (std::int64_t a = 0; a < nXi && m.nFish > 0; ++a) {
            double eta = m.eta_1_fish;
            for (std::int64_t b = 0; b < nEta; ++b) {
                ++p;
                m.fishXi(p) = xi;
                m.fishEta(p) = eta;
                eta += m.d_eta_fish;
            }
            xi += m.d_xi_fish;
        }
    } else {
        // A negative fishNumber means no fish.
        m.nFish = std::max(0, m.fishNumber);
        allocateFish(m);
        for (int p = 1; p <= m.nFish; ++p) {
            m.fishXi(p) = m.random.next();
            m.fishEta(p) = m.random.next();
        }
    }

    for (int p = 1; p <= m.nFish; ++p) {
        const CellPoint c = locate(m, m.fishXi(p), m.fishEta(p));
        const bool inside = inGrid(m, c);
        // A fish outside the grid or in water below hmin_fish keeps its place in the arrays with
        // state 0, and stepFish passes over it. The depth is interpolated just for fish inside, as
        // it needs a valid cell.
        m.fishState(p) = inside && interpolate(m, m.nodeDepth, c) >= m.hmin_fish ? 1 : 0;
        // With icol_t = 3, fish 1 to 4 get classes 1, 2, 0, 1. With jumping on, the class starts
        // at 0 and is changed by a jump.
        m.fishType(p) = m.j_fishJump != 0 ? 0 : p % m.icol_t;
        double length = m.fishLength;
        if (m.j_fishLength != 0) {
            switch (m.j_valRange) {
            // The three ranges are 0.5 to 1.5, 0.7 to 1.3 and 0.9 to 1.1 times fishLength; another
            // j_valRange keeps the length as it is and draws nothing.
            case 1: length = (m.random.next() + 0.5) * m.fishLength; break;
            case 2: length = (m.random.next() * single(0.6f) + single(0.7f)) * m.fishLength; break;
            case 3: length = (m.random.next() * single(0.2f) + single(0.9f)) * m.fishLength; break;
            default: break;
            }
        }
        m.fishBodyLength(p) = length;
        // With j_vel_fish set, speed grows with length: a fish of 0.3 with fishLength 0.2 and
        // vel_fish 1 swims at 1.5.
        m.fishCruiseSpeed(p) = m.j_vel_fish != 0 ? (m.vel_fish * length) / m.fishLength : m.vel_fish;
        m.fishCyclePeriod(p) = m.alphaCruise * length;
        // The cycle phase is the fish clock modulo the period.
        if (m.fishCyclePeriod(p) == 0.0)
            stopRun({"Fish swim cycle of length 0: alphaCruise and fishLength must not be 0; fish", p});
        // The cruising part comes first in the cycle: a period of 8 with tRatio 0.25 leaves 6 for
        // cruising and 2 for the burst.
        m.fishCruiseSpan(p) = (1.0 - m.tRatio) * m.fishCyclePeriod(p);
        m.fishBurstSpeed(p) = m.fishCruiseSpeed(p) * m.vRatio;
        // A random start within the cycle keeps the fish from bursting all at the same time.
        m.fishCycleTime(p) = m.fishCyclePeriod(p) * m.random.next();
        m.fishDirX(p) = 0.0;
        m.fishDirY(p) = 0.0;
        m.fishTimeSinceJump(p) = 0.0;
        m.fishJumped(p) = 0;
        // Obstacle and the plane position need a valid cell, so a fish outside the grid gets
        // neither.
        if (inside) {
            if (m.Obstacle(c.I, c.J) == 1) m.fishState(p) = 0;
            planePosition(m, c, m.fishX(p), m.fishY(p));
        }
    }
}

void stepFish(Model& m, double ddt, int outputCount)
{
    for (int p = 1; p <= m.nFish; ++p) {
        if (m.fishState(p) != 1) continue;
        // Not const, because a jump moves the cell later in this sub-step.
        CellPoint c = locate(m, m.fishXi(p), m.fishEta(p));
        // The cell before the move is kept for the section count at the end of the sub-step.
        m.fishCellJ(p) = c.J;
        m.fishCellI(p) = c.I;
        // The grid test must come first, as the other two read fields at the cell. Nothing in this
        // routine sets the state back to 1, so a fish stopped here stays where it is.
        if (!inGrid(m, c) || m.Obstacle(c.I, c.J) == 1 || interpolate(m, m.nodeDepth, c) < m.hmin_fish) {
            m.fishState(p) = 0;
            continue;
        }
        planePosition(m, c, m.fishX(p), m.fishY(p));
        const double a = interpolate(m, m.nodeDxiDx, c);
        const double b = interpolate(m, m.nodeDxiDy, c);
        const double cc = interpolate(m, m.nodeDetaDx, c);
        const double d = interpolate(m, m.nodeDetaDy, c);
        double uf = interpolate(m, m.nodeVelX, c);
        double vf = interpolate(m, m.nodeVelY, c);

        const double Q = interpolate(m, m.nodeEddyViscosity, c);
        const double s = std::sqrt((ddt * 2.0) * (Q * m.a_diff + m.b_diff));
        const double U1 = 1.0 - m.random.next();
        const double U2 = m.random.next();
        const double lnU1 = std::log(U1);
        const double R = std::sqrt(-(lnU1 + lnU1));
        const double theta = single(6.283184f) * U2;
        // The random step is divided by ddt to make it a velocity in x and y; the move below
        // multiplies by ddt again.
        const double rx = ((std::cos(theta) * s) * R) / ddt;
        const double ry = ((std::sin(theta) * s) * R) / ddt;

        const double speed = std::sqrt(uf * uf + vf * vf);
        // The direction is that of the flow, against which the fish swims below. In nearly still
        // water the division is avoided and the former direction stays.
        if (speed > single(1e-10f)) {
            m.fishDirX(p) = uf / speed;
            m.fishDirY(p) = vf / speed;
        } else if (outputCount == 0) {
            double u = m.random.next();
            // (-1 + u) + u maps a draw to -1 to 1, and a tenth of it is mixed into the old
            // direction: u = 0.75 adds 0.05 to nine tenths of the former value.
            m.fishDirX(p) = ((-1.0 + u) + u) * single(0.1f) + m.fishDirX(p) * single(0.9f);
            u = m.random.next();
            m.fishDirY(p) = ((-1.0 + u) + u) * single(0.1f) + m.fishDirY(p) * single(0.9f);
        }

        const double phase = std::fmod(m.fishCycleTime(p), m.fishCyclePeriod(p));
        // Early in a cycle the jump flag is cleared, so the fish can jump again in the coming
        // burst.
        if (m.j_fishJump == 1 && phase <= 2.0 * ddt) m.fishJumped(p) = 0;
        double w;
        if (phase < m.fishCruiseSpan(p)) {
            w = m.fishCruiseSpeed(p);
        } else {
            w = m.fishBurstSpeed(p);
            // A jump needs a burst, no jump since the flag was cleared, a bed step higher than
            // try_height and a water surface rise within JumpHeight. The column test keeps the
            // landing cell in the grid: with jumpCells = 2, column 3 lands in column 1.
            if (m.fishJumped(p) == 0 && c.I > m.jumpCells &&
                m.cellElevation(c.I - 1, c.J) - m.cellElevation(c.I, c.J) > m.try_height &&
                m.JumpHeight >= waterSurface(m, c.I - 1, c.J, c.dx, c.dy) - waterSurface(m, c.I, c.J, c.dx, c.dy)) {
                m.fishXi(p) -= static_cast<double>(static_cast<float>(m.jumpCells)) * m.dxi;
                m.fishJumped(p) = 1;
                m.fishTimeSinceJump(p) = 0.0;
                m.fishType(p) = 2;
                c.I -= m.jumpCells;
                // The fish now moves with the flow of the landing cell. The offsets dx and dy
                // still hold because the jump is a whole number of cells.
                uf = interpolate(m, m.nodeVelX, c);
                vf = interpolate(m, m.nodeVelY, c);
            }
        }

        // Swimming is opposite to the flow direction: a flow of 1 along x and a swimming speed of
        // 1.5 give -0.5, a move upstream.
        const double ut = (rx + uf) + (-m.fishDirX(p)) * w;
        const double vt = (ry + vf) + (-m.fishDirY(p)) * w;
        // The chain rule turns the plane velocity into rates of xi and eta.
        const double xiRate = a * ut + b * vt;
        const double etaRate = cc * ut + d * vt;
        double xiNew = xiRate * ddt + m.fishXi(p);
        const double etaNew = etaRate * ddt + m.fishEta(p);

        if (m.j_rep_fish == 1) {
            // Periodic xi: the fish stays in the grid, in a cell.
            if (xiNew < 0.0) xiNew += 1.0;
            if (xiNew > 1.0) xiNew -= 1.0;
            xiNew = intoLastCell(xiNew, m.xiLastInGrid);
        } else {
            if (xiNew < 0.0) {
                // Without the periodic side, a fish that crosses it is left on the border with
                // state 0 and takes no further steps.
                xiNew = 0.0;
                m.fishState(p) = 0;
            }
            if (xiNew > 1.0) {
                xiNew = 1.0;
                m.fishState(p) = 0;
            }
        }
        // The limits keep the Obstacle lookup within the cells: xi = 1 belongs to the last column,
        // nx - 1.
        const int In = std::clamp(truncIndex(xiNew / m.dxi) + 1, 1, m.nx - 1);
        const int Jn = std::clamp(truncIndex(etaNew / m.deta) + 1, 1, m.ny - 1);
        m.fishXi(p) = xiNew;
        // The fish is held off the side walls: an eta of 1.3 becomes 0.98. This comes before
        // pushOut, which starts from the stored position and may change it.
        m.fishEta(p) = std::clamp(etaNew, single(0.02f), single(0.98f));
        if (m.Obstacle(In, Jn) == 1) pushOut(m, p, In, Jn);

        m.fishCycleTime(p) += ddt;
        if (m.j_fishJump == 1) {
            // Class 2 marks a fish that has jumped; after TimeCchange it goes back to class 0.
            if (m.fishType(p) == 2) m.fishTimeSinceJump(p) += ddt;
            if (m.fishTimeSinceJump(p) > m.TimeCchange) m.fishType(p) = 0;
        }

        // The net number of passages towards lower xi: with isc_Count = 10, going from column 10
        // to 9 adds one and from 9 to 10 takes one off. The row may change by at most one, and a
        // fish stopped in this sub-step is left out.
        if (m.j_fishCount == 1 && m.fishState(p) == 1) {
            const CellPoint now = locate(m, m.fishXi(p), m.fishEta(p));
            const int Io = m.fishCellI(p), Jo = m.fishCellJ(p);
            const bool row = now.J >= 1 && now.J <= m.ny - 1 && std::abs(now.J - Jo) <= 1;
            if (Io == m.isc_Count && now.I == m.isc_Count - 1 && row) ++m.fishPassCount;
            if (Io == m.isc_Count - 1 && now.I == m.isc_Count && row) --m.fishPassCount;
        }
    }
}

} // namespace tracer
