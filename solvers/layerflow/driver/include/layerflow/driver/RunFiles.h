#pragma once

// The files a layerflow run writes beside its calculation file: the mesh
// files "Meshdata.node" and "Meshdata.ele" in the text layouts of the
// Triangle mesh generator, the plot file (a header at start-up, one record
// per plot step), and the restart files that carry the model state from
// the last step of one run into the start of the next.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>
#include <solver/Format.h>
#include <solver/TextFile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

struct Run;

// The folder of a plot file's path as the mesh files take it: everything up
// to and including its last '/' or '\' (empty for a bare file name).
std::string meshFolder(const std::string& plotFile);
std::string meshNodeFile(const std::string& plotFile); // meshFolder + "Meshdata.node"
std::string meshEleFile(const std::string& plotFile);  // meshFolder + "Meshdata.ele"

// Stops the run, naming the key, when a file the run writes (the print
// file, the plot file, the restart output, the two mesh files) is the
// calculation file, or when one of them other than the restart output is
// the restart input. Only the files whose switches are on are compared.
// Called before any file is opened for writing.
void checkRunFileNames(const GlobalConditions& gc, const std::string& calcFile);

// Start-up with the plot switch on: opens the plot file and writes its
// header (title, counts, node and triangle tables), then writes and closes
// the mesh files. A file that cannot be opened stops the run.
void openPlotFiles(Run& r);

// One plot record: the water-quality output is derived, then the time, wet
// flags, thicknesses (H_SURF in the first layer, recordedThickness) and
// velocities and the flag-led model blocks are appended. The model state is
// not changed: a plot record changes nothing of the run.
void writePlotRecord(Run& r);

// LAYER_THICK as the plot record and the restart file's flow state hold
// it: a copy whose first layer is H_SURF (the surface layer's own thickness
// differs from it between a wet/dry pass and the next step's hand-off).
solver::FArray<double, 2> recordedThickness(const ModelArrays& m, std::int32_t nnode);

// The fixed layouts of a plot record, for layerflow's record and the
// variants' own: the values of each write go into a buffer, one full pass
// of the layout a line (the last line may be shorter), and the buffer is
// written out whenever it grows large and by finish().
class PlotRecord {
public:
    explicit PlotRecord(solver::TextFile& file) : file_(file) {}
    void time(double t);                                   // (F10.2)
    void flag(std::int32_t value);                         // (I10)
    void flags(const std::int32_t* values, std::size_t n); // (12I10)
    void reals(const double* values, std::size_t n);       // (10E12.5)
    // The rows 1..rows of layers 1..layers of an array, node index fastest,
    // in one write; an array smaller than that stops the run.
    void flags(const solver::FArray<std::int32_t, 2>& a, const char* name, std::int32_t rows, std::int32_t layers);
    void reals(const solver::FArray<double, 2>& a, const char* name, std::int32_t rows, std::int32_t layers);
    void reals(const solver::FArray<double, 1>& a, const char* name, std::int32_t rows);
    // a(1), b(1), a(2), b(2), ..., a(rows), b(rows) in one write (10E12.5).
    void pairs(const solver::FArray<double, 1>& a, const solver::FArray<double, 1>& b, std::int32_t rows);
    // Writes out what the buffer holds.
    void finish();

private:
    template <typename T>
    void append(const solver::FastRecord& line, const T* values, std::size_t n);
    solver::TextFile& file_;
    std::string out_;
};

// Closes the plot file, keeping it (nothing when it is not open).
void closePlotFile(Run& r);

// The start-time rule and the restart input: without restart input TIME = 0
// and a START_TIME other than 0 stops the run; with it the restart file is
// checked record by record against the lengths this run expects and then
// read: a continuation, a reset start (START_TIME not above 0.0001 s) or a
// one-layer start (START_TIME = 0, LAY_FRX not 0, two or more layers, a
// file of one layer). The file's time must agree with START_TIME, except in
// the one-layer start and, with the variant's timeCheckAtZero off, at
// START_TIME = 0. A continuation checks the tie of the run state, a
// continuation and a reset start its seal; after the reading (and again after the put-back) the flow state's
// and the run state's integer tables are checked against their ranges and
// each other: a file that fails stops with the reading message and a line
// naming the file and what is wrong.
void restartStage(Run& r);

// The restart output of the last step: the time, layer count, flow state
// (its LAYER_THICK with H_SURF in the first layer, recordedThickness) and
// the blocks of the models that are on, and after them the run state, go
// to a temporary file beside OR_FILE that replaces it when complete. The
// model state is not changed.
//
// The run state follows the records of the file layout, so that readers of
// that layout never reach it: a tag record (kRunStateTag, 16 bytes), the
// tie (kRunStateTieName), then one record per array of runStateArrays, its
// name in 32 blank-padded bytes followed by its elements, and last the seal
// (kRunStateSealName). It holds what the next step reads from
// the last one besides the flow state and cannot rebuild from it: the
// per-node wet/dry holds and limits, the active node layers and triangle
// lists, the layer levels and re-layering fields, the edge directions, the
// tables kept by list position, the volume exchange of the last wet/dry
// pass, the surface layer's own thickness, and the program's own arrays
// that its Variant names. A continuation takes it back (a file without it
// still continues, the start-up rebuilding those arrays from the flow
// state). A continuation refuses a run state whose tie is not that of its
// run, a tied one without its seal or whose records do not give the seal's
// sum; the integer tables of every file are checked before the start-up
// uses them (restartStage).
void restartOutput(Run& r);

// The tag record that opens the run state of a restart file.
inline constexpr char kRunStateTag[] = "LAYERFLOW STATE2";
// The tag of the run state's first form, which files written before the
// present form hold; such a run state is read as far as it goes.
inline constexpr char kRunStateTagFirst[] = "LAYERFLOW STATE1";

// The records that tie the run state to its run and seal the file, in the
// layout of the run-state records (a name in 32 blank-padded bytes, then
// the data), so that readers that know only the arrays pass over them: the
// tie follows the tag (the counts, sums of the node coordinates, the
// triangle table, the layer depths and the program's own run-state names,
// with LAY_FRX), the seal ends the file (the RestartSum of the data of
// every record before it). A run state that begins with the tie ends with
// the seal.
inline constexpr char kRunStateTieName[] = "RUN_STATE_TIE";
inline constexpr char kRunStateSealName[] = "RUN_STATE_SUM";

// A 64-bit sum of a stream of bytes that any change of a byte changes (not
// a safeguard against intent): the seal of a restart file sums the data of
// its records in their order, whatever pieces they are given in. Four lanes
// of 8 bytes (the rounds of xxHash64), so that it keeps up with reading.
class RestartSum {
public:
    void add(const void* data, std::size_t bytes);
    std::uint64_t value() const;

private:
    void block(const unsigned char* p); // 32 bytes, one word a lane
    std::uint64_t lanes_[4] = {0x60ea27eeadc0b5d6ull, 0xc2b2ae3d27d4eb4full, 0x0ull, 0x61c8864e7a143579ull};
    unsigned char pending_[32] = {};
    unsigned fill_ = 0;
    std::uint64_t bytes_ = 0;
};

// The names of layerflow's run-state arrays in their order; those the
// restart output of a run writes: the pressure only with the pressure
// option (PRSS_FRX = 1), then the program's own (Variant::runState).
const std::vector<std::string>& runStateArrays();
std::vector<std::string> runStateArrays(const Run& r);

// A continuation whose restart file holds the run state, which the input
// reads straight into the model record so that the start-up rebuilds the
// lists and step tables from it: the restart stage calls it to note what
// the end of the start-up puts back (the run state, the flow state and the
// water-quality fields), keeping the file open and a copy of the fields the
// file did not give; the start-up calls it at its end (`last`), which reads
// the records of those arrays once more straight into them, over what the
// start-up rebuilt, puts the copies back and closes the file.
void restartRunState(Run& r, bool last);

// Whether a restart file written at fileTime continues a run starting at
// startTime: equal times, or equal millisecond counts (64-bit) as the
// rounding of the time check takes them.
bool restartTimesAgree(double startTime, double fileTime);

// The byte length of every restart record this run expects, for the tests
// and the benchmark: the flow state of `layers` layers.
std::int64_t flowStateBytes(const Dimensions& d, std::int32_t layers);

} // namespace layerflow
