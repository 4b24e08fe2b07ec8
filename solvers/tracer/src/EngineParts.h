#pragma once

// What the engine's routines share: a population by its group and the
// group's messages and result names, the cell of a position and values
// interpolated there, the advection-diffusion step, packing and lattice
// counts.

#include "tracer/Engine.h"

namespace tracer {

// The population of a group: Model::primary or Model::secondary.
inline Population& population(Model& m, Group g) { return g == Group::Primary ? m.primary : m.secondary; }

// The messages and result names of one group.
struct GroupTexts {
    const char* supplyCapacityMessage;
    const char* supplyRangeMessage;
    const char* occupancyMessage;
    const char* cloneMessages[3]; // by j_space
    const char* suffix;           // "Primary" or "Secondary"
    const char* reportLabel;
};

const GroupTexts& groupTexts(Group g);

// Cell (I, J) of a position and its offsets inside the cell.
struct CellPoint {
    int I, J;
    double dx, dy;
};

// Truncation toward zero; values beyond any grid give an index far outside.
inline int truncIndex(double v)
{
    if (v > -1.0e9 && v < 1.0e9) return static_cast<int>(v);
    return v > 0.0 ? 1000000000 : -1000000000;
}

inline CellPoint locate(const Model& m, double xi, double eta)
{
    CellPoint c;
    c.I = truncIndex(xi / m.dxi) + 1;
    c.J = truncIndex(eta / m.deta) + 1;
    c.dx = xi - (c.I - 1) * m.dxi;
    c.dy = eta - (c.J - 1) * m.deta;
    return c;
}

inline bool inGrid(const Model& m, const CellPoint& c) { return c.I >= 1 && c.I < m.nx && c.J >= 1 && c.J < m.ny; }

// Where the single-precision cell size rounds low the last grid line lies a
// little below 1 (2.2e-8 below it on 101 nodes), and a coordinate between
// that line and 1 has no cell. Such a coordinate goes to `last`, the last
// one inside (Model::xiLastInGrid, Model::etaLastInGrid); every other one
// is kept as it is.
inline double intoLastCell(double v, double last) { return v > last && v <= 1.0 ? last : v; }

// CELL_INTERP of a node field at a located point.
inline double interpolate(const Model& m, const FArray2<double>& f, const CellPoint& c)
{
    return CELL_INTERP(m, f(c.I, c.J), f(c.I + 1, c.J), f(c.I, c.J + 1), f(c.I + 1, c.J + 1), c.dx, c.dy);
}

// The advection-diffusion step of every tracer kind: advective rates U, V
// (xi and eta per unit time) and a random walk; two draws.
void advectDiffuse(Model& m, double xi, double eta, const CellPoint& c, double U, double V, double ddt, double& xiNew,
                   double& etaNew);

// Packing: tracer `from` into work slot `to` (alive), and work slots
// 1..count back into the tracer arrays, which then hold count tracers.
void copyToWork(Population& p, int from, int to);
void copyBack(Population& p, int count);

// Number of lattice points from first to last by step (0 for a step of 0).
std::int64_t latticeCount(double first, double last, double step);

} // namespace tracer
