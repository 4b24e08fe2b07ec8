#pragma once

// The routines of tracer_solver. Each works on the program's one Model; the
// remaining arguments are those the routine takes in the program.

#include "tracer/Model.h"

#include <solver/Format.h>

#include <cstdint>
#include <string>

namespace tracer {

// Main program: the command line (argument count including the program
// name), both files, the run keys and the loop over the stored flow
// solutions. Ends the process (exit 0 at a normal end, non-zero at a stop).
int TRACER_MAIN(Model& m, int argc, char** argv);

// Tracer, trajectory, wind-map, fish, diffusion, vegetation and gravel
// conditions; allocates the tracer state and the unit shapes.
void READ_TRACER_CONDITIONS(Model& m, int projectFile, double ddt);

// Grid size (flow file), coordinates and cell attributes (project file) and
// the grid metrics. Sets iniVelXi = Ini_Vel_Flow * nodeDxiDx(1, nyHalf).
void READ_TRACER_GRID(Model& m, int flowFile, int projectFile, double& iniVelXi, double Ini_Vel_Flow);

// Clone and colligation keys, per-cell lists, tree and stone placement.
void INIT_CLONES_VEGE_GRAVEL(Model& m, int projectFile);

// Result names of the flow file; stops when a required one is missing.
void FIND_FLOW_LABELS(Model& m, int flowFile, int j_surface);
// The label search, then the flow and count arrays.
void INIT_FLOW_INPUT(Model& m, int flowFile, int j_surface);
void FREE_FLOW_ARRAYS(Model& m);

// Flow fields of solution i (or the uniform flow with j_flow = 1) and the
// fields derived from them.
void READ_FLOW_STEP(Model& m, int i, int flowFile, int j_flow, double iniVelXi, double Ini_Depth);
// The flow fields of the solution being written.
void WRITE_FLOW_COPY(Model& m, int projectFile);

// Ends the run with one free-form line (fatal stop, exit hooks run).
[[noreturn]] void stopRun(const solver::FormatValues& line);

} // namespace tracer
