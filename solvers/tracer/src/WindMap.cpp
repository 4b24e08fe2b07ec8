// Wind-map tracers: random seeds, drift with the flow and short sampled
// traces.
#include "EngineParts.h"
#include "tracer/Routines.h"

namespace tracer {

namespace {

// Seeding draws before the run gives up on a grid without a free cell.
constexpr int kSeedAttempts = 1000000;

// The grid test must come first: it guards the Obstacle lookup against a cell index outside the
// array.
bool validCell(const Model& m, double xi, double eta)
{
    const CellPoint c = locate(m, xi, eta);
    return inGrid(m, c) && m.Obstacle(c.I, c.J) != 1;
}

// Draws points until one lies in a free cell, then restarts the trace with that point as its
// single sample. Draws come from the shared m.random, so the order of calls decides where each
// tracer lands.
void seed(Model& m, int p)
{
    int attempts = 0;
    do {
        if (++attempts > kSeedAttempts)
            stopRun(
                {"Wind-map tracers find no cell free of obstacles after " + std::to_string(kSeedAttempts) + " draws"});
        m.xiWm(p) = m.random.next();
        m.etaWm(p) = m.random.next();
    } while (!validCell(m, m.xiWm(p), m.etaWm(p)));
    m.aliveWm(p) = 1;
    m.wmStepsSinceSample(p) = 0;
    // Staggers the starting columns so that the traces do not all fill up at the same step: with
    // wmPointCount 3, tracers 1, 2, 3, 4 start at 1, 2, 3, 1.
    int s = p % m.wmPointCount;
    if (s == 0) s = m.wmPointCount;
    m.wmFirstSample(p) = s;
    m.wmLastSample(p) = s;
    m.xiWmPath(p, s) = m.xiWm(p);
    m.etaWmPath(p, s) = m.etaWm(p);
}

} // namespace

void startWindMap(Model& m)
{
    for (int p = 1; p <= m.n_wm; ++p) seed(m, p);
    m.wmStepCount = 1;
}

void stepWindMap(Model& m, double ddt)
{
    ++m.wmStepCount;
    for (int p = 1; p <= m.n_wm; ++p) {
        const double xi = m.xiWm(p), eta = m.etaWm(p);
        if (m.aliveWm(p) == 1 && validCell(m, xi, eta)) {
            const CellPoint c = locate(m, xi, eta);
            const double U = interpolate(m, m.nodeVelXi, c);
            const double V = interpolate(m, m.nodeVelEta, c);
            double xiNew, etaNew;
            advectDiffuse(m, xi, eta, c, U, V, ddt, xiNew, etaNew);
            m.xiWm(p) = xiNew;
            // The closed side eta = 1 reflects and keeps the tracer in a cell.
            if (etaNew >= 1.0) etaNew = 2.0 - etaNew;
            // Taking the absolute value reflects at eta = 0, so -0.3 becomes 0.3.
            m.etaWm(p) = intoLastCell(std::fabs(etaNew), m.etaLastInGrid);
            // The xi ends are open: a tracer on or beyond one is dropped and seeded anew below.
            m.aliveWm(p) = (0.0 < xiNew && xiNew < 1.0) ? 1 : 0;
        } else {
            m.aliveWm(p) = 0;
        }
        if (m.aliveWm(p) != 1) {
            seed(m, p);
            continue;
        }
        // With wmSampleSteps 3 the counter goes 0, 1, 2 and the third step takes the sample.
        if (m.wmStepsSinceSample(p) + 1 < m.wmSampleSteps) {
            ++m.wmStepsSinceSample(p);
            continue;
        }
        m.wmStepsSinceSample(p) = 0;
        // A full trace starts over in column 1 from a single new draw. If that point is not in a
        // free cell, the tracer is marked dead and the next step seeds it.
        if (m.wmLastSample(p) + 1 > m.wmPointCount) {
            m.wmLastSample(p) = 1;
            m.wmFirstSample(p) = 1;
            m.xiWm(p) = m.random.next();
            m.etaWm(p) = m.random.next();
            m.aliveWm(p) = validCell(m, m.xiWm(p), m.etaWm(p)) ? 1 : 0;
        } else {
            ++m.wmLastSample(p);
        }
        const int s = m.wmLastSample(p);
        m.xiWmPath(p, s) = m.xiWm(p);
        m.etaWmPath(p, s) = m.etaWm(p);
    }
}

} // namespace tracer
