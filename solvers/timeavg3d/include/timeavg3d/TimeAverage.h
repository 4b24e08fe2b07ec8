#pragma once

// timeavg3d: the time mean of a three-dimensional solver's stored solutions.
//
// The program reads the window "stime".."etime" and the result file's path
// "inputfile" from the project's calculation file, sums the grid coordinates,
// the node results in use and the base-iterative real "Q" of every stored
// solution inside the window, and writes their mean as one new solution into
// the project file. The project's 3D grid becomes the mean grid.

#include <array>
#include <cstdint>
#include <string>

#include "solver/FArray.h"

namespace timeavg3d {

// When a row of the averaged-field table is read, added and written.
enum class RowUse { Always, BedMoving, SuspendedLoad, Driftwood };

// One row of the averaged-field table: the result name (read from the result
// file and written into the project file) and the messages of a failed read
// and a failed write.
struct FieldRow {
    const char* name;
    const char* readError;
    const char* writeError;
    RowUse use;
};

constexpr int kFieldCount = 32;

// The 32 averaged node results in the order of the reads and the writes.
const std::array<FieldRow, kFieldCount>& averagedFields();

// The three switches of the three-dimensional solver, read from its file.
struct Switches {
    int m_bed = 0;
    int i_SED = 0;
    int i_DRIFT = 0;
};

// Whether a row is in use for the whole run under the given switches.
bool rowInUse(const FieldRow& row, const Switches& sw);

// The averaged quantities: X, Y, Z and the 32 fields, each with a value
// array (filled by the reads, holding the mean after averageAndWrite) and a
// sum array, both of nx * ny * nz reals, i fastest, zeroed at allocation.
struct AverageState {
    int nx = 0, ny = 0, nz = 0;
    Switches sw;
    solver::FArray<double, 1> X, Y, Z, sumX, sumY, sumZ;
    std::array<solver::FArray<double, 1>, kFieldCount> value, sum;
    double time = 0.0;
    double Q = 0.0;
    double timeSum = 0.0;
    double qSum = 0.0;
    int itime = 0;

    // Allocates every array for the grid size (a count below 1 counts as 0).
    void allocate(int nxIn, int nyIn, int nzIn);
    std::int64_t nodeCount() const;
};

// Reads the grid coordinates, the fields in use and "Q" of stored solution s
// of the result file and adds them, with state.time, to the sums. A failed
// field read prints the row's message and adds what the value array holds.
void readAndAdd(AverageState& state, int resultFile, int s);

// Divides every sum by state.itime (at least 1) into the value arrays and
// writes the mean grid and one new solution into the project file, printing
// the message of each failed write. False when the grid or the solution as a
// whole did not reach the file (its end failed: see umbolib's commits).
bool averageAndWrite(AverageState& state, int projectFile);

// The program: argv[1] is the project's calculation file. Returns the exit
// status of a run that ends normally; fatal ends leave through solver::fatalStop.
int runTimeAverage(int argc, char** argv);

} // namespace timeavg3d
