// Clone and colligation keys, per-cell tracer lists, trees and stones.
#include "CalcIo.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>

namespace tracer {

namespace {

// One tree or stone on every iStep-th cell along i and jStep-th along j,
// at the cell centre plus a jitter, with an optional random size factor.
// A step below 1 places nothing.
void placeOnLattice(Model& m, int iStep, int jStep, int variation, double jitterX, double jitterY,
                    FArray2<double>& factor, FArray2<double>& px, FArray2<double>& py)
{
    if (iStep < 1 || jStep < 1) return;
    // Rounds (nx - 1) / iStep up. With nx = 11 and iStep = 3 this gives 4 places, i = 1, 4, 7, 10;
    // the last stays within nx - 1, so node i + 1 exists.
    const int ni = (m.nx + iStep - 2) / iStep;
    const int nj = (m.ny + jStep - 2) / jStep;
    for (int a = 0; a < ni; ++a) {
        const int i = 1 + a * iStep;
        for (int b = 0; b < nj; ++b) {
            const int j = 1 + b * jStep;
            // The factor lies in [0.5, 1.5). Without variation no number is drawn, so this switch
            // also shifts every later draw from the shared source. Cells off the lattice keep the
            // zeros of the allocation.
            factor(i, j) = variation == 1 ? m.random.next() + 0.5 : 1.0;
            // The jitter moves the point by at most half of jitterX to either side of the centre.
            px(i, j) = 0.25 * (m.nodeX(i, j) + m.nodeX(i + 1, j) + m.nodeX(i, j + 1) + m.nodeX(i + 1, j + 1)) +
                       (m.random.next() - 0.5) * jitterX;
            py(i, j) = 0.25 * (m.nodeY(i, j) + m.nodeY(i + 1, j) + m.nodeY(i, j + 1) + m.nodeY(i + 1, j + 1)) +
                       (m.random.next() - 0.5) * jitterY;
        }
    }
}

} // namespace

// Needs the grid, the minimum spacings, the lattice steps and maxNumberInCell to be set already.
// Trees draw from the random source before stones, and swapping the two would change both layouts.
void INIT_CLONES_VEGE_GRAVEL(Model& m, int projectFile)
{
    const int f = projectFile;
    readInteger(f, "j_add", m.primary.j_add);
    readInteger(f, "j_space", m.primary.j_space);
    readInteger(f, "max_generation", m.primary.max_generation);
    readInteger(f, "reduc_fac", m.primary.reduc_fac);
    readInteger(f, "j_colligation", m.primary.j_colligation);
    readInteger(f, "nColligation", m.primary.nColligation);
    readInteger(f, "j_add2", m.secondary.j_add);
    readInteger(f, "j_space2", m.secondary.j_space);
    readInteger(f, "max_generation2", m.secondary.max_generation);
    readInteger(f, "reduc_fac2", m.secondary.reduc_fac);
    readInteger(f, "j_colligation2", m.secondary.j_colligation);
    readInteger(f, "nColligation2", m.secondary.nColligation);

    for (Population* pop : {&m.primary, &m.secondary}) {
        // The spare entries leave room for cloneTracers, which appends to a list before it cuts
        // the count back. With maxNumberInCell = 1 a split writes entry 2 of a list of length 11.
        pop->cellListLen = pop->maxNumberInCell + 10;
        pop->cellTracers.allocate(m.nx, m.ny, pop->cellListLen);
    }

    m.treeX.allocate(m.nx, m.ny);
    m.treeY.allocate(m.nx, m.ny);
    m.treeHeightFactor.allocate(m.nx, m.ny);
    // The jitter width grows with the lattice step: a step of 4 and a minimum spacing of 0.5 give
    // 2, so a tree shifts by up to 1 either way.
    m.treeJitterX = static_cast<float>(m.iv_step) * m.minSpacingXi;
    m.treeJitterY = static_cast<float>(m.jv_step) * m.minSpacingEta;
    placeOnLattice(m, m.iv_step, m.jv_step, m.j_vhVar, m.treeJitterX, m.treeJitterY, m.treeHeightFactor, m.treeX,
                   m.treeY);

    m.gravelX.allocate(m.nx, m.ny);
    m.gravelY.allocate(m.nx, m.ny);
    m.gravelDiamFactor.allocate(m.nx, m.ny);
    m.gravelJitterX = static_cast<float>(m.ig_step) * m.minSpacingXi;
    m.gravelJitterY = static_cast<float>(m.jg_step) * m.minSpacingEta;
    placeOnLattice(m, m.ig_step, m.jg_step, m.j_gdVar, m.gravelJitterX, m.gravelJitterY, m.gravelDiamFactor, m.gravelX,
                   m.gravelY);
}

} // namespace tracer
