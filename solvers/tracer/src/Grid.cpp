// The structured grid: size, coordinates, cell attributes and metrics.
#include "CalcIo.h"
#include "tracer/Engine.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>

#include <algorithm>
#include <cmath>

namespace tracer {

using solver::truncInt32;

namespace {

// Straight distance between two nodes, in the unit of the coordinates. The grid reader takes a
// result of exactly 0 as coincident nodes.
double distance(const Model& m, int i1, int j1, int i2, int j2)
{
    const double dx = m.nodeX(i2, j2) - m.nodeX(i1, j1);
    const double dy = m.nodeY(i2, j2) - m.nodeY(i1, j1);
    return std::sqrt(dx * dx + dy * dy);
}

std::string size(int ni, int nj) { return std::to_string(ni) + " x " + std::to_string(nj); }
std::string node(int i, int j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }

// Declared noreturn because the callers go on to divide by the length they have just found to be
// zero.
[[noreturn]] void coincidentNodes(int i1, int j1, int i2, int j2)
{
    stopRun({"Grid nodes coincide: node " + node(i1, j1) + " and node " + node(i2, j2)});
}

} // namespace

// Builds the data that the rest of the solver uses to go between x, y and xi, eta. The steps
// depend on each other: size, allocation, coordinates, spacing dxi and deta, then lengths and
// metrics. iniVelXi is an output.
void READ_TRACER_GRID(Model& m, int flowFile, int projectFile, double& iniVelXi, double Ini_Vel_Flow)
{
    int ier = 0;
    CG_UMBO_READ_GRID2D_STR_SIZE_F2C(&flowFile, &m.nx, &m.ny, &ier);

    // The project grid carries the coordinates and attributes: it must have
    // the size of the flow results.
    int pni = 0, pnj = 0;
    CG_UMBO_READ_GRID2D_STR_SIZE_F2C(&projectFile, &pni, &pnj, &ier);
    if (pni != m.nx || pnj != m.ny) {
        stopRun({"Grid of the project file (" + size(pni, pnj) + ") differs from the grid of the flow-result file (" +
                 size(m.nx, m.ny) + ")"});
    }
    // With a single node along a direction, dxi or deta would divide by zero and the one-sided
    // differences would have no second node.
    if (m.nx < 2 || m.ny < 2) stopRun({"Grid needs at least two nodes along i and j; it has " + size(m.nx, m.ny)});

    const int nx = m.nx, ny = m.ny;
    m.nodeX.allocate(nx, ny);
    m.nodeY.allocate(nx, ny);
    for (auto* a : {&m.Obstacle, &m.Fix_movable, &m.colligation_cell, &m.vegetation_cell, &m.gravel_cell})
        a->allocate(nx - 1, ny - 1);
    for (auto* a : {&m.xiPerLength, &m.etaPerLength, &m.cellDxDxi, &m.cellDyDxi, &m.cellDxDeta, &m.cellDyDeta,
                    &m.nodeDxiDx, &m.nodeDxiDy, &m.nodeDetaDx, &m.nodeDetaDy, &m.nodeInvJacobian})
        a->allocate(nx, ny);
    m.Fix_movable.fill(0);

    CG_UMBO_READ_GRID2D_COORDS_F2C(&projectFile, m.nodeX.data(), m.nodeY.data(), &ier);
    const auto readAttribute = [&](const std::string& name, FArray2<std::int32_t>& values) {
        CG_UMBO_READ_GRID_INTEGER_CELL_F2C(&projectFile, name.data(), values.data(), &ier, len(name));
    };
    readAttribute("Obstacle", m.Obstacle);
    readAttribute("Fix_movable", m.Fix_movable);
    readAttribute("colligation_cell", m.colligation_cell);
    readAttribute("vegetation_cell", m.vegetation_cell);
    readAttribute("gravel_cell", m.gravel_cell);

    // The division is done in single precision and then widened. With 11 nodes dxi is about
    // 0.1000000015, so ten steps do not add up to exactly 1.
    m.dxi = static_cast<double>(1.0f / static_cast<float>(nx - 1));
    m.deta = static_cast<double>(1.0f / static_cast<float>(ny - 1));
    m.nyHalf = ny / 2;
    m.xiLastInGrid = xiLastInGrid(m);
    m.etaLastInGrid = etaLastInGrid(m);

    // The start value also acts as a ceiling: with spacings all above 10000 the stored minimum is
    // 10000.
    double mins = 10000.0;
    m.centreLineLength = 0.0;
    for (int i = 1; i <= nx - 1; ++i) {
        for (int j = 1; j <= ny; ++j) {
            const double L = distance(m, i, j, i + 1, j);
            if (L == 0.0) coincidentNodes(i, j, i + 1, j);
            // Factor from a length along the grid line to a step in xi, stored at the upper node
            // of the edge, so i = 1 is not set here. With dxi 0.1 and an edge of 5, one unit of
            // length is 0.02 in xi.
            m.xiPerLength(i + 1, j) = m.dxi / L;
            mins = std::min(mins, L);
            if (j == m.nyHalf) m.centreLineLength += L;
        }
    }
    m.minSpacingXi = mins;

    // Rounds the jump distance to whole cells of mean centre-line length. With a mean of 5, a
    // distance of 12 gives 2.4 + 0.5, cut to 2, and 13 gives 3. Less than half a cell gives 0,
    // which is raised to 1.
    m.jumpCells = truncInt32(m.JumpDistance / (m.centreLineLength / (nx - 1)) + 0.5);
    if (m.jumpCells <= 0) m.jumpCells = 1;

    mins = 10000.0;
    for (int j = 1; j <= ny - 1; ++j) {
        for (int i = 1; i <= nx; ++i) {
            const double L = distance(m, i, j, i, j + 1);
            if (L == 0.0) coincidentNodes(i, j, i, j + 1);
            m.etaPerLength(i, j + 1) = m.deta / L;
            mins = std::min(mins, L);
        }
    }
    m.minSpacingEta = mins;

    const auto& x = m.nodeX;
    const auto& y = m.nodeY;
    for (int j = 1; j <= ny - 1; ++j) {
        for (int i = 1; i <= nx - 1; ++i) {
            // Averages the differences along two opposite edges, hence the doubled step. The
            // result for the cell with lower corner (i, j) is stored at (i + 1, j + 1), which
            // xiEtaToXY relies on. Edges of 5 with dxi 0.1 give 10 / 0.2 = 50.
            m.cellDxDxi(i + 1, j + 1) = (x(i + 1, j + 1) + x(i + 1, j) - x(i, j + 1) - x(i, j)) / (m.dxi + m.dxi);
            m.cellDyDxi(i + 1, j + 1) = (y(i + 1, j + 1) + y(i + 1, j) - y(i, j + 1) - y(i, j)) / (m.dxi + m.dxi);
            m.cellDxDeta(i + 1, j + 1) = (x(i + 1, j + 1) + x(i, j + 1) - x(i + 1, j) - x(i, j)) / (m.deta + m.deta);
            m.cellDyDeta(i + 1, j + 1) = (y(i + 1, j + 1) + y(i, j + 1) - y(i + 1, j) - y(i, j)) / (m.deta + m.deta);
        }
    }

    // One-sided differences on the edges, central ones inside.
    const auto dXi = [&](const FArray2<double>& f, int i, int j) {
        if (i == 1) return (f(2, j) - f(1, j)) / m.dxi;
        if (i == nx) return (f(nx, j) - f(nx - 1, j)) / m.dxi;
        return (f(i + 1, j) - f(i - 1, j)) / (m.dxi + m.dxi);
    };
    const auto dEta = [&](const FArray2<double>& f, int i, int j) {
        if (j == 1) return (f(i, 2) - f(i, 1)) / m.deta;
        if (j == ny) return (f(i, ny) - f(i, ny - 1)) / m.deta;
        return (f(i, j + 1) - f(i, j - 1)) / (m.deta + m.deta);
    };
    for (int j = 1; j <= ny; ++j) {
        for (int i = 1; i <= nx; ++i) {
            const double xXi = dXi(x, i, j), yXi = dXi(y, i, j);
            const double xEta = dEta(x, i, j), yEta = dEta(y, i, j);
            const double jac = xXi * yEta - yXi * xEta;
            // Must come before the reciprocal. Only an exact zero stops the run; a negative
            // Jacobian passes.
            if (jac == 0.0) stopRun({"Grid is folded or its nodes coincide: zero Jacobian at node " + node(i, j)});
            const double r = 1.0 / jac;
            m.nodeInvJacobian(i, j) = r;
            // The four terms are the inverse of the 2 by 2 matrix of x and y derivatives, hence
            // the swapped places and the two minus signs.
            m.nodeDxiDx(i, j) = yEta * r;
            m.nodeDxiDy(i, j) = -xEta * r;
            m.nodeDetaDx(i, j) = -yXi * r;
            m.nodeDetaDy(i, j) = xXi * r;
        }
    }

    // Scales the given speed with the metric of the first node on the nyHalf line. READ_FLOW_STEP
    // then uses this one value for the whole grid when j_flow is 1.
    iniVelXi = Ini_Vel_Flow * m.nodeDxiDx(1, m.nyHalf);
}

} // namespace tracer
