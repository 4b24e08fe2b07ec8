/*
 * Gathers sums over stored solutions and turns them into a mean, driven by one table of named node
 * results. After allocate has zeroed the arrays, the caller sets state.time, counts state.itime
 * and calls readAndAdd for each chosen solution, then averageAndWrite once. Reading, dividing and
 * writing walk the table in the same order with the same rowInUse test, so a field that was not
 * summed is not written either. The value arrays serve twice: as the read buffer during summing
 * and as the mean afterwards.
 */
#include "timeavg3d/TimeAverage.h"

#include <cstring>

#include "solver/TextFile.h"
#include "umbolib/umbolib.h"

namespace timeavg3d {

namespace {

void say(const char* message) { solver::console().writeFree({message}); }

// The calls that take a name get its length by value as a trailing argument, without the
// terminating null.
int length(const char* text) { return static_cast<int>(std::strlen(text)); }

// Adds the value array into the sum array node by node.
void addInto(solver::FArray<double, 1>& sum, const solver::FArray<double, 1>& value)
{
    double* s = sum.data();
    const double* v = value.data();
    // The bound comes from the sum array alone, so the value array must be at least as long;
    // allocate gives both the same size.
    const std::int64_t n = sum.size();
    for (std::int64_t i = 0; i < n; ++i) s[i] += v[i];
}

// Sets each value to its sum divided by n (a true division per element).
void divideInto(solver::FArray<double, 1>& value, const solver::FArray<double, 1>& sum, double n)
{
    double* v = value.data();
    const double* s = sum.data();
    // Here the value array sets the bound. With n equal to 0 the zeroed sums would become 0/0, not
    // a number, so a count of 0 has to be caught before the call.
    const std::int64_t count = value.size();
    for (std::int64_t i = 0; i < count; ++i) v[i] = s[i] / n;
}

} // namespace

// Row r is also index r of AverageState::value and sum. A row added without raising kFieldCount
// does not compile; a count raised without a row leaves a null name, which length would pass to
// strlen.
const std::array<FieldRow, kFieldCount>& averagedFields()
{
    static const std::array<FieldRow, kFieldCount> rows{{
        {"VelocityX", "VelocityX read ERROR", "VelocityX write ERROR", RowUse::Always},
        {"VelocityY", "VelocityY read ERROR", "VelocityY write ERROR", RowUse::Always},
        {"VelocityZ", "VelocityZ read ERROR", "VelocityZ write ERROR", RowUse::Always},
        {"Dynamic_P", "DynamicZ  read ERROR", "DynamicZ write ERROR", RowUse::Always},
        {"turb_k", "turb_k    read ERROR", "turb_k write ERROR", RowUse::Always},
        {"Water Elevation", "Suii3D    read ERROR", "Sii    write ERROR", RowUse::Always},
        {"Depth", "Dep3D     read ERROR", "Dep    write ERROR", RowUse::Always},
        {"Bed height", "Bed3D     read ERROR", "Bed    write ERROR", RowUse::Always},
        {"Elevation Change", "Elg3D   read ERROR", "Elg3D write ERROR", RowUse::BedMoving},
        {"Obstacle", "GLCB    read ERROR", "GLCB write ERROR", RowUse::Always},
        {"Vegetation", "GVEG    read ERROR", "GVEG write ERROR", RowUse::Always},
        {"Vor.stream", "vorg    read ERROR", "vorg write ERROR", RowUse::Always},
        {"Vor.lateral", "vory    read ERROR", "vory write ERROR", RowUse::Always},
        {"Vor.vertical", "vort    read ERROR", "vort write ERROR", RowUse::Always},
        {"Vorticity all", "vora    read ERROR", "vora write ERROR", RowUse::Always},
        {"Weiss F", "weiss   read ERROR", "weiss write ERROR", RowUse::Always},
        {"Eddy vis.", "eddy_vis read ERROR", "eddy_vis write ERROR", RowUse::Always},
        {"uu", "uu      read ERROR", "uu write ERROR", RowUse::Always},
        {"vv", "vv      read ERROR", "vv write ERROR", RowUse::Always},
        {"ww", "ww      read ERROR", "ww write ERROR", RowUse::Always},
        {"uv", "uv      read ERROR", "uv write ERROR", RowUse::Always},
        {"vw", "vw      read ERROR", "vw write ERROR", RowUse::Always},
        {"wu", "wu      read ERROR", "wu write ERROR", RowUse::Always},
        {"Bed shear", "Bed shear stress read ERROR", "Bed shear stress write ERROR", RowUse::Always},
        {"C sus.load", "Suspended load read error", "C sus.load write ERROR", RowUse::SuspendedLoad},
        {"Depth-ave velocity", "Depth-ave velocity read ERROR", "Depth-ave velocity write ERROR", RowUse::Always},
        {"DriftWood", "DriftWood      read ERROR", "DriftWood        write ERROR", RowUse::Driftwood},
        {"drift_obst", "drift+obst     read ERROR", "drift+obst       write ERROR", RowUse::Driftwood},
        {"driftwood fence", "Driftwood fence read ERROR", "Driftwood fence  write ERROR", RowUse::Driftwood},
        {"Velocity_stream", "Velocity_stream   read ERROR", "Velocity_stream   write ERROR", RowUse::Always},
        {"Velocity_lateral", "Velocity_lateral  read ERROR", "Velocity_lateral  write ERROR", RowUse::Always},
        {"Velocity_vertical", "Velocity_vertical read ERROR", "Velocity_vertical write ERROR", RowUse::Always},
    }};
    return rows;
}

// With m_bed 0 and i_DRIFT 0, 27 of the 32 rows are in use; m_bed 1 adds one, i_SED 2 or 3 on top
// of that another, and a positive i_DRIFT three more.
bool rowInUse(const FieldRow& row, const Switches& sw)
{
    switch (row.use) {
    case RowUse::Always: return true;
    case RowUse::BedMoving: return sw.m_bed == 1;
    // m_bed has to be exactly 1 here too: with m_bed 2 and i_SED 2 the row is out of use.
    case RowUse::SuspendedLoad: return sw.m_bed == 1 && (sw.i_SED == 2 || sw.i_SED == 3);
    case RowUse::Driftwood: return sw.i_DRIFT > 0;
    }
    // Reached only by a value outside the enumeration; such a row counts as not in use.
    return false;
}

std::int64_t AverageState::nodeCount() const
{
    // Each count is widened before multiplying, since 2000 * 2000 * 1000 nodes is already past the
    // range of a 32-bit int.
    return static_cast<std::int64_t>(nx) * static_cast<std::int64_t>(ny) * static_cast<std::int64_t>(nz);
}

void AverageState::allocate(int nxIn, int nyIn, int nzIn)
{
    // Each count is clamped by itself, because two negative ones would multiply to a positive
    // size: -2 * -3 * 4 gives 24.
    nx = nxIn < 1 ? 0 : nxIn;
    ny = nyIn < 1 ? 0 : nyIn;
    nz = nzIn < 1 ? 0 : nzIn;
    const std::int64_t n = nodeCount();
    for (auto* a : {&X, &Y, &Z, &sumX, &sumY, &sumZ}) a->allocate(n);
    // Rows the switches leave out get their arrays as well, so r can index without a check.
    for (int r = 0; r < kFieldCount; ++r) {
        value[r].allocate(n);
        sum[r].allocate(n);
    }
    timeSum = 0.0;
    qSum = 0.0;
    itime = 0;
}

void readAndAdd(AverageState& state, int resultFile, int s)
{
    const auto& rows = averagedFields();
    // Without grid nodes there is nothing to read into.
    const bool haveNodes = state.nodeCount() > 0;
    int ier = 0;
    if (haveNodes)
        CG_UMBO_READ_SOL_GRID3D_COORDS_F2C(&resultFile, &s, state.X.data(), state.Y.data(), state.Z.data(), &ier);
    // Each array is added to its sum right after its read, while it is still
    // in cache; every sum receives the same values in the same order as
    // when all reads come first.
    addInto(state.sumX, state.X);
    addInto(state.sumY, state.Y);
    addInto(state.sumZ, state.Z);
    for (int r = 0; r < kFieldCount; ++r) {
        if (!rowInUse(rows[r], state.sw)) continue;
        // Preset to failure, so that a grid without nodes reports each row in use as unread
        // instead of keeping the result of an earlier call.
        ier = 1;
        if (haveNodes)
            CG_UMBO_READ_SOL_NODE_REAL_F2C(&resultFile, &s, rows[r].name, state.value[r].data(), &ier,
                                           length(rows[r].name));
        if (ier != 0) say(rows[r].readError);
        addInto(state.sum[r], state.value[r]);
    }
    // Q belongs to the solution and not to the nodes, so it is read even when the grid is empty.
    CG_UMBO_READ_SOL_BASEITERATIVE_REAL_F2C(&resultFile, &s, "Q", &state.Q, &ier, 1);
    if (ier != 0) say("Q read ERROR");
    state.timeSum += state.time;
    state.qSum += state.Q;
}

bool averageAndWrite(AverageState& state, int projectFile)
{
    const auto& rows = averagedFields();
    // state.itime must be at least 1; runTimeAverage stops earlier when no solution was counted.
    const double n = static_cast<double>(state.itime);
    divideInto(state.X, state.sumX, n);
    divideInto(state.Y, state.sumY, n);
    divideInto(state.Z, state.sumZ, n);
    for (int r = 0; r < kFieldCount; ++r) {
        if (rowInUse(rows[r], state.sw)) divideInto(state.value[r], state.sum[r], n);
    }
    state.Q = state.qSum / n;
    state.time = state.timeSum / n;

    int ier = 0;
    CG_UMBO_WRITE_GRID3D_COORDS_F2C(&projectFile, &state.nx, &state.ny, &state.nz, state.X.data(), state.Y.data(),
                                    state.Z.data(), &ier);
    // Kept aside because the calls below reuse ier.
    const bool gridWritten = ier == 0;
    // The time, coordinates, fields and Q written from here on belong to the new solution until
    // the end call closes it.
    CG_UMBO_WRITE_SOL_START_F2C(&projectFile, &ier);
    CG_UMBO_WRITE_SOL_TIME_F2C(&projectFile, &state.time, &ier);
    if (ier != 0) say("CG_UMBO_WRITE_SOL_TIME ERROR");
    CG_UMBO_WRITE_SOL_GRID3D_COORDS_F2C(&projectFile, state.X.data(), state.Y.data(), state.Z.data(), &ier);
    if (ier != 0) say("gridcoor3d write ERROR");
    for (int r = 0; r < kFieldCount; ++r) {
        if (!rowInUse(rows[r], state.sw)) continue;
        CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&projectFile, rows[r].name, state.value[r].data(), &ier, length(rows[r].name));
        // A failed field is reported and the loop goes on; the return value rests on the grid and
        // on the end call alone.
        if (ier != 0) say(rows[r].writeError);
    }
    CG_UMBO_WRITE_SOL_BASEITERATIVE_REAL_F2C(&projectFile, "Q", &state.Q, &ier, 1);
    if (ier != 0) say("Q write ERROR");
    CG_UMBO_WRITE_SOL_END_F2C(&projectFile, &ier);
    return gridWritten && ier == 0;
}

} // namespace timeavg3d
