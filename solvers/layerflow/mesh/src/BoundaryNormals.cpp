#include "layerflow/mesh/BoundaryNormals.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/Threads.h"

#include <solver/Pages.h>
#include <solver/Stop.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace layerflow {

namespace {

double tiny0(double v) { return std::fabs(v) < 1e-15 ? 0.0 : v; }

// The nodes just inside each discharge group: the direct neighbours of its
// nodes that are not open-boundary nodes, each listed once over all groups
// (for the first group that reaches it). The table is sized to the longest
// list, so that every group has room for what it collects.
void dischargeInnerNodes(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int64_t nnode = m.NODE_CODE.size();
    solver::FArray<std::int32_t, 1> flag(nnode);
    // Visits the inner nodes of every condition in order: f(d, node).
    auto collect = [&](auto&& f) {
        for (std::int64_t i = 1; i <= nnode; ++i) flag(i) = m.NODE_CODE(i) == 2 || m.NODE_CODE(i) == 3;
        for (std::int32_t d = 1; d <= gc.NDISCH_BC; ++d) {
            const std::int32_t g = m.DISCH_GROUP(d);
            for (std::int32_t k = 1; k <= m.BND_NNODE(g); ++k) {
                const std::int32_t p = m.BND_NODES(g, k);
                for (std::int32_t q = 2; q <= m.NODE_NNBR(p); ++q) {
                    const std::int32_t r = m.NODE_NBRS(p, q);
                    if (flag(r)) continue;
                    flag(r) = 1;
                    f(d, r);
                }
            }
        }
    };
    std::vector<std::int32_t> count(static_cast<std::size_t>(gc.NDISCH_BC) + 1, 0);
    collect([&](std::int32_t d, std::int32_t) { ++count[static_cast<std::size_t>(d)]; });
    const std::int32_t width = std::max(1, *std::max_element(count.begin(), count.end()));
    if (m.DISCH_INNER_NODES.extent(2) < width) m.DISCH_INNER_NODES.allocate(m.DISCH_INNER_NODES.extent(1), width);
    for (std::int32_t d = 1; d <= gc.NDISCH_BC; ++d) m.DISCH_INNER_NNODE(d) = 0;
    collect([&](std::int32_t d, std::int32_t r) { m.DISCH_INNER_NODES(d, ++m.DISCH_INNER_NNODE(d)) = r; });
}

} // namespace

void BOUNDARY_NORMALS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                      const FemIntegrals& fem)
{
    const auto& X = grid.NODE_X;
    const auto& Y = grid.NODE_Y;
    auto angle = [&](std::int32_t from, std::int32_t to) {
        return SAFE_ATAN2(Y(to) - Y(from), X(to) - X(from), c.HALF_PI);
    };

    for (std::int32_t g = 1; g <= gc.NBOUND; ++g) {
        const std::int32_t n = m.BND_NNODE(g);
        if (n < 1) {
            // No nodes: the chord of a zero step, no normals.
            m.BND_CHORD_COS(g) = tiny0(std::cos(c.HALF_PI));
            m.BND_CHORD_SIN(g) = tiny0(std::sin(c.HALF_PI));
            continue;
        }
        const double chord = angle(m.BND_NODES(g, 1), m.BND_NODES(g, n));
        m.BND_CHORD_COS(g) = tiny0(std::cos(chord));
        m.BND_CHORD_SIN(g) = tiny0(std::sin(chord));
        for (std::int32_t j = 1; j <= n; ++j) {
            double t;
            if (n == 1) {
                t = c.HALF_PI; // a single node: the direction of a zero step
            } else if (j == 1) {
                t = angle(m.BND_NODES(g, 1), m.BND_NODES(g, 2));
            } else if (j == n) {
                t = angle(m.BND_NODES(g, n - 1), m.BND_NODES(g, n));
            } else {
                t = angle(m.BND_NODES(g, j - 1), m.BND_NODES(g, j + 1));
            }
            m.BND_NX(g, j) = tiny0(std::cos(t + c.HALF_PI));
            m.BND_NY(g, j) = tiny0(std::sin(t + c.HALF_PI));
        }
    }

    if (gc.NDISCH_BC > 0) dischargeInnerNodes(m, gc);

    // The element matrices are formed where they are read from the triangle
    // tables and the element integrals; only the diagonals of the gradient
    // products are stored.
    m.ELEM_MASS3.bind(m.ELEM_AREA, fem.m3);
    m.ELEM_MATRIX.bind(m.ELEM_AREA, fem.m2);
    m.ELEM_MATRIX_3D.bind(m.ELEM_AREA_BED, fem.m2);
    m.ELEM_KXX.bind(m.ELEM_AREA3, m.ELEM_DNDX, m.ELEM_DNDX);
    m.ELEM_KYY.bind(m.ELEM_AREA3, m.ELEM_DNDY, m.ELEM_DNDY);
    m.ELEM_KXY.bind(m.ELEM_AREA3, m.ELEM_DNDX, m.ELEM_DNDY);
    m.ELEM_MASS4.bind(m.ELEM_AREA, fem.m4);
    const std::int32_t nelem = grid.nelem();
    for (auto* a : {&m.ELEM_GRADMASS1, &m.ELEM_GRADMASS2, &m.ELEM_GRADMASS3}) solver::preferLargePages(*a, nelem, 0, 1);
    // The diagonals block by block of elements on the threads; every entry
    // of an element depends on that element alone.
    constexpr std::int32_t block = 1024;
    parallelBlocks(nelem, block, [&](std::int32_t b) {
        const std::int32_t e0 = b * block + 1, e1 = std::min(nelem, e0 + block - 1);
        solver::FArray<double, 1>* diag[3] = {&m.ELEM_GRADMASS1, &m.ELEM_GRADMASS2, &m.ELEM_GRADMASS3};
        for (int i = 1; i <= 3; ++i) {
            for (std::int32_t e = e0; e <= e1; ++e) {
                double s = 0.0;
                for (int j = 1; j <= 3; ++j) {
                    const double gp = m.ELEM_DNDX(e, i) * m.ELEM_DNDX(e, j) + m.ELEM_DNDY(e, i) * m.ELEM_DNDY(e, j);
                    s += gp * fem.M2(i, j);
                }
                (*diag[i - 1])(e) = s;
            }
        }
    });
}

} // namespace layerflow
