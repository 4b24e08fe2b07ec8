// The output of one block: a solution in the project file with the flow
// copy, tracer particles and cell and node statistics, fish, trajectories,
// wind map, trees, stones and reference lines, and the console report.
#include "CalcIo.h"
#include "EngineParts.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>
#include <solver/TextFile.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace tracer {

// Finds the cell that holds the point and steps from its lower corner along the cell's mean
// derivatives. With dxi 0.1, xi 0.25 falls in cell 3 with a rest a of 0.05; at 50 per unit of xi
// that is 2.5 from the node. The metrics of READ_TRACER_GRID must be in place.
void xiEtaToXY(const Model& m, double xi, double eta, double& x, double& y)
{
    // The clamp keeps the index on an existing cell. A point on or beyond the last grid line is
    // therefore extended from the edge cell instead of reading outside the arrays.
    const int i = std::clamp(truncIndex(xi / m.dxi) + 1, 1, m.nx - 1);
    const int j = std::clamp(truncIndex(eta / m.deta) + 1, 1, m.ny - 1);
    // The rest is taken from the clamped index, so it can be negative or larger than one cell for
    // points outside the grid.
    const double a = xi - (i - 1) * m.dxi;
    const double b = eta - (j - 1) * m.deta;
    x = m.nodeX(i, j) + m.cellDxDxi(i + 1, j + 1) * a + m.cellDxDeta(i + 1, j + 1) * b;
    y = m.nodeY(i, j) + m.cellDyDxi(i + 1, j + 1) * a + m.cellDyDeta(i + 1, j + 1) * b;
}

namespace {

// Calls of one solution's writing, all on the project file; the error flag
// of each call is not examined (the solution's start and end are).
struct Writer {
    int fid;
    // Overwritten by each call, so a caller that needs the flag of one call must copy it before
    // the next, as writeBlockSolution does with the start.
    int ier = 0;

    void polyBegin(const std::string& name)
    {
        CG_UMBO_WRITE_SOL_POLYDATA_GROUPBEGIN_F2C(&fid, name.data(), &ier, len(name));
    }
    void polyEnd() { CG_UMBO_WRITE_SOL_POLYDATA_GROUPEND_F2C(&fid, &ier); }
    void polygon(int n, const double* x, const double* y)
    {
        CG_UMBO_WRITE_SOL_POLYDATA_POLYGON_F2C(&fid, &n, x, y, &ier);
    }
    void polyline(int n, const double* x, const double* y)
    {
        CG_UMBO_WRITE_SOL_POLYDATA_POLYLINE_F2C(&fid, &n, x, y, &ier);
    }
    // The functions below call this directly after the shape the value belongs to; keep that order
    // when adding shapes.
    void polyValue(const std::string& name, int value)
    {
        CG_UMBO_WRITE_SOL_POLYDATA_INTEGER_F2C(&fid, name.data(), &value, &ier, len(name));
    }
    void baseInteger(const std::string& name, int value)
    {
        CG_UMBO_WRITE_SOL_BASEITERATIVE_INTEGER_F2C(&fid, name.data(), &value, &ier, len(name));
    }
};

void report(const std::string& label, int value) { solver::console().write("(A40, I10)", {label, value}); }

// Writes one population: its particles, then its cell fields, then its node fields. The group's
// suffix goes into the result names, which keeps the primary and secondary results apart within
// one solution.
void writePopulation(Model& m, Writer& w, Group g)
{
    Population& pop = population(m, g);
    const std::string suffix = groupTexts(g).suffix;
    report(groupTexts(g).reportLabel, pop.n);
    // Without tracers the particle group is left out, but the fields below are still written, so
    // they appear in each solution of an active population.
    if (pop.n > 0) {
        const std::string group = suffix + " Normal Tracers";
        const std::string generation = "Generation(" + suffix + ")";
        const std::string weight = "Tracer Wight(" + suffix + ")";
        CG_UMBO_WRITE_SOL_PARTICLEGROUP_GROUPBEGIN_F2C(&w.fid, group.data(), &w.ier, len(group));
        for (int p = 1; p <= pop.n; ++p) {
            double x, y;
            // Tracers are held in xi and eta; the file takes x and y.
            xiEtaToXY(m, pop.xi(p), pop.eta(p), x, y);
            CG_UMBO_WRITE_SOL_PARTICLEGROUP_POS2D_F2C(&w.fid, &x, &y, &w.ier);
            CG_UMBO_WRITE_SOL_PARTICLEGROUP_INTEGER_F2C(&w.fid, generation.data(), &pop.generation(p), &w.ier,
                                                        len(generation));
            CG_UMBO_WRITE_SOL_PARTICLEGROUP_REAL_F2C(&w.fid, weight.data(), &pop.weight(p), &w.ier, len(weight));
        }
        CG_UMBO_WRITE_SOL_PARTICLEGROUP_GROUPEND_F2C(&w.fid, &w.ier);
    }
    // Fills the cell arrays from the offset layout and must run before those arrays are written
    // further down.
    INNER_CELLS(m.nx, m.ny, pop.sectionAverageNumber, pop.cellSectionAverageNumber);
    INNER_CELLS(m.nx, m.ny, pop.numberInSection, pop.cellNumberInSection);
    // Closes the bracket that each head leaves open.
    const auto name = [&](const std::string& head) { return head + suffix + ")"; };
    writeCellReal(w.fid, name("Numbers of tracers ("), pop.cellTracerNumber.data());
    writeCellReal(w.fid, name("Weighted numbers of tracers ("), pop.cellWeightedNumber.data());
    writeCellReal(w.fid, name("Tracer numbers in each section("), pop.cellNumberInSection.data());
    writeCellReal(w.fid, name("Cross-sectional averaged tracer numbers("), pop.cellSectionAverageNumber.data());
    writeCellReal(w.fid, name("Time-integrated Particle Counts in Cells ("), pop.cellTimeIntegratedCount.data());
    writeCellReal(w.fid, name("Averaged Particle Counts ("), pop.cellAveragedCount.data());
    writeCellReal(w.fid, name("Tracers Numbers(Clone, "), pop.cellCloneNumber.data());
    writeCellReal(w.fid, name("Weighted numbers(Clone, "), pop.cellCloneWeightedNumber.data());
    // The node fields are derived anew from the cell counts at each output, so whatever the node
    // arrays held before is lost.
    CELL_TO_NODE(m.nx, m.ny, pop.numberInCell, pop.nodeNumberInCell);
    CELL_TO_NODE(m.nx, m.ny, pop.sectionAverageNumber, pop.nodeSectionAverageNumber);
    CELL_TO_NODE(m.nx, m.ny, pop.numberInSection, pop.nodeNumberInSection);
    writeNodeReal(w.fid, name("Numbers of tracers in each cell("), pop.nodeNumberInCell.data());
    writeNodeReal(w.fid, name("Tracer numbers in each section("), pop.nodeNumberInSection.data());
    writeNodeReal(w.fid, name("Cross-sectional averaged tracer numbers("), pop.nodeSectionAverageNumber.data());
}

void writeFish(Model& m, Writer& w)
{
    // Dead or unused entries stay in the arrays with a state other than 1, so the number to report
    // has to be counted.
    int alive = 0;
    for (int k = 1; k <= m.nFish; ++k)
        if (m.fishState(k) == 1) ++alive;
    w.baseInteger("FishNumbers", alive);
    w.baseInteger("FishPN", m.fishPassCount);
    report("total fish number : ", alive);
    // The two numbers above are written even when no fish is left; only the polygon group is
    // dropped.
    if (alive <= 0) return;
    w.polyBegin("03_Fish");
    for (int k = 1; k <= m.nFish; ++k) {
        if (m.fishState(k) != 1) continue;
        // FISH_OUTLINE puts the tip of the shape on the positive side of the direction it gets, so
        // the negated direction makes the tip point against fishDirX, fishDirY. fishMag enlarges
        // the drawing only, not the stored length.
        FISH_OUTLINE(m.fishX(k), m.fishY(k), -m.fishDirX(k), -m.fishDirY(k), m.fishMag * m.fishBodyLength(k),
                     m.fishCycleTime(k), m.fishOutlineSegments, m.fishOutlineX, m.fishOutlineY);
        // fishOutlinePoints must equal 2 * fishOutlineSegments + 3, the number of points
        // FISH_OUTLINE fills. The outline arrays are shared by all fish, so each polygon is
        // written before the next one is built.
        w.polygon(m.fishOutlinePoints, m.fishOutlineX.data(), m.fishOutlineY.data());
        w.polyValue("Type", m.fishType(k));
    }
    w.polyEnd();
}

void writeTrajectories(Model& m, Writer& w)
{
    report("total Special tracer number : ", m.nTrj);
    // Needs a tracer and a record: without them there is no line to draw, and a negative record
    // count would turn into a huge vector size.
    if (m.nTrj <= 0 || m.nTrjRecords <= 0) return;
    w.polyBegin("Trajectory");
    std::vector<double> x(static_cast<std::size_t>(m.nTrjRecords)), y(x.size());
    for (int k = 1; k <= m.nTrj; ++k) {
        // Path arrays count from 1, the vectors from 0.
        for (int r = 1; r <= m.nTrjRecords; ++r)
            xiEtaToXY(m, m.xiTrjPath(k, r), m.etaTrjPath(k, r), x[r - 1], y[r - 1]);
        w.polyline(m.nTrjRecords, x.data(), y.data());
        w.polyValue("Trajectory Lines", k);
    }
    w.polyEnd();
}

// Draws each path as separate two-point lines so that each piece can carry its own value, then
// marks the head of each path with a particle.
void writeWindMap(Model& m, Writer& w)
{
    w.polyBegin("Winmap");
    report("total windmap tracer number : ", m.n_wm);
    std::vector<double> x, y;
    for (int k = 1; k <= m.n_wm; ++k) {
        const int first = m.wmFirstSample(k), last = m.wmLastSample(k);
        // Skips a path whose sample range is empty or outside the recorded points. Its head is
        // still drawn below.
        if (first < 1 || last > m.wmPointCount || last < first) continue;
        x.resize(static_cast<std::size_t>(last - first + 1));
        y.resize(x.size());
        for (int s = first; s <= last; ++s)
            xiEtaToXY(m, m.xiWmPath(k, s), m.etaWmPath(k, s), x[s - first], y[s - first]);
        // Starts at the second sample, so a path of one sample gives no line.
        for (std::size_t p = 1; p < x.size(); ++p) {
            m.segmentX(1) = x[p - 1];
            m.segmentY(1) = y[p - 1];
            m.segmentX(2) = x[p];
            m.segmentY(2) = y[p];
            w.polyline(2, m.segmentX.data(), m.segmentY.data());
            const double length = std::hypot(x[p] - x[p - 1], y[p] - y[p - 1]);
            // The value is the piece's length times 100, cut to an integer: 0.237 gives 23.
            w.polyValue("Winmap Lines", solver::truncInt32(100.0 * length));
        }
    }
    // A negative count would become a huge size in the conversion below.
    const int n = std::max(0, m.n_wm);
    std::vector<double> hx(static_cast<std::size_t>(n)), hy(hx.size());
    std::vector<int> heads(hx.size(), 1);
    for (int k = 1; k <= n; ++k) {
        const int s = m.wmLastSample(k);
        // The head sits at the last recorded sample. When that index is out of range, the tracer's
        // current position is used, so there is one head for each tracer.
        if (s >= 1 && s <= m.wmPointCount)
            xiEtaToXY(m, m.xiWmPath(k, s), m.etaWmPath(k, s), hx[k - 1], hy[k - 1]);
        else
            xiEtaToXY(m, m.xiWm(k), m.etaWm(k), hx[k - 1], hy[k - 1]);
    }
    CG_UMBO_WRITE_SOL_PARTICLE_POS2D_F2C(&w.fid, &n, hx.data(), hy.data(), &w.ier);
    const std::string head = "Head";
    CG_UMBO_WRITE_SOL_PARTICLE_INTEGER_F2C(&w.fid, head.data(), heads.data(), &w.ier, len(head));
    w.polyEnd();
}

// The cells of a tree or stone lattice; a step below 1 visits none.
template <typename Visit>
void forPlacedCells(const Model& m, int iStep, int jStep, Visit visit)
{
    // A step of 0 would never leave the loops below. With nx 11 and a step of 3, the cells i = 1,
    // 4, 7 and 10 are visited.
    if (iStep < 1 || jStep < 1) return;
    for (int i = 1; i <= m.nx - 1; i += iStep)
        for (int j = 1; j <= m.ny - 1; j += jStep) visit(i, j);
}

void writeTrees(Model& m, Writer& w)
{
    // Mode 1 places trees where the water is no deeper than h_crVege, and mode 2 where the cell
    // attribute is 1; any other mode places none.
    const auto hasTree = [&](int i, int j) {
        return (m.j_vegeCond == 1 && m.cellDepth(i, j) <= m.h_crVege) ||
               (m.j_vegeCond == 2 && m.vegetation_cell(i, j) == 1);
    };
    w.polyBegin("01_TreeStem");
    forPlacedCells(m, m.iv_step, m.jv_step, [&](int i, int j) {
        if (!hasTree(i, j)) return;
        // Fills the stem buffers in the model, which the next tree overwrites, so the polygon has
        // to be written at once.
        TREE_STEM_POLYGONS(m, i, j);
        w.polygon(m.stemShapePoints, m.stemPolyX.data(), m.stemPolyY.data());
    });
    w.polyEnd();
    w.polyBegin("02_TreeLeaves");
    // A second pass over the same cells, because stems and leaves belong to separate groups and
    // one group is ended before the next begins.
    forPlacedCells(m, m.iv_step, m.jv_step, [&](int i, int j) {
        if (!hasTree(i, j)) return;
        TREE_LEAF_POLYGONS(m, i, j);
        w.polygon(m.crownShape1Points, m.crown1PolyX.data(), m.crown1PolyY.data());
        w.polygon(m.crownShape2Points, m.crown2PolyX.data(), m.crown2PolyY.data());
        w.polygon(m.crownShape3Points, m.crown3PolyX.data(), m.crown3PolyY.data());
    });
    w.polyEnd();
}

void writeGravel(Model& m, Writer& w)
{
    w.polyBegin("09_GravelBed");
    forPlacedCells(m, m.ig_step, m.jg_step, [&](int i, int j) {
        // Same choice as for trees, with the stones' own limit and attribute.
        const bool stone =
            (m.j_graCond == 1 && m.cellDepth(i, j) <= m.h_crGra) || (m.j_graCond == 2 && m.gravel_cell(i, j) == 1);
        if (!stone) return;
        GRAVEL_POLYGONS(m, i, j);
        w.polygon(m.gravelShapePoints, m.gravelPolyX.data(), m.gravelPolyY.data());
    });
    w.polyEnd();
}

// Draws one whole grid line. With alongI the index is a j and the line runs over i; otherwise the
// index is an i and the line runs over j.
void writeGridLine(Model& m, Writer& w, const std::string& name, bool alongI, int index)
{
    w.polyBegin(name);
    const int n = alongI ? m.nx : m.ny;
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size());
    for (int k = 1; k <= n; ++k) {
        x[k - 1] = alongI ? m.nodeX(k, index) : m.nodeX(index, k);
        y[k - 1] = alongI ? m.nodeY(k, index) : m.nodeY(index, k);
    }
    w.polyline(n, x.data(), y.data());
    w.polyEnd();
}

} // namespace

// Everything between the start and end calls belongs to one solution. The flow fields, positions
// and counts must be up to date before the call, since they are written as they stand.
void writeBlockSolution(Model& m, int projectFile, double blockTime, int& outputCount)
{
    Writer w{projectFile};
    // Counted before anything is written, so the console line and the error text name the output
    // being attempted, and the count stays raised after a failure.
    ++outputCount;
    CG_UMBO_WRITE_SOL_START_F2C(&w.fid, &w.ier);
    // Saved here because the next call overwrites the flag.
    const bool started = w.ier == 0;
    CG_UMBO_WRITE_SOL_TIME_F2C(&w.fid, &blockTime, &w.ier);
    WRITE_FLOW_COPY(m, projectFile);
    if (m.primary.j_spread == 1 || m.secondary.j_spread == 1 || m.j_fish == 1 || m.j_spread_tj == 1) {
        solver::console().write("(A, I5, A, F8.2)", {"  >>Output tracer calculation results   output solID : ",
                                                     outputCount, "  output time: ", blockTime});
    }
    if (m.primary.j_spread == 1) writePopulation(m, w, Group::Primary);
    if (m.secondary.j_spread == 1) writePopulation(m, w, Group::Secondary);
    if (m.j_fish == 1) writeFish(m, w);
    if (m.j_spread_tj == 1) writeTrajectories(m, w);
    if (m.j_winMap == 1) writeWindMap(m, w);
    if (m.j_vege == 1) writeTrees(m, w);
    if (m.j_gra == 1) writeGravel(m, w);
    if (m.j_c_draw == 1) writeGridLine(m, w, "LongtudinalLine", true, m.nyHalf);
    if (m.j_fish == 1 && m.j_fishCount == 1) writeGridLine(m, w, "FishCountLine", false, m.isc_Count);
    // A solution's end fails when it did not reach the file whole (a write
    // failed; umbolib keeps the file as it was before the solution).
    CG_UMBO_WRITE_SOL_END_F2C(&w.fid, &w.ier);
    if (!started || w.ier != 0) {
        throw std::runtime_error("Write error on the project file \"" + projectFilePath() + "\": output " +
                                 std::to_string(outputCount) + " was not written.");
    }
}

} // namespace tracer
