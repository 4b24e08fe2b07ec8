#pragma once

// The tracer engine: one flow interval in output blocks of sub-steps, the
// per-block cell work and the output of every block.

#include "tracer/Model.h"

namespace tracer {

// The two tracer populations that carry weights and generations
// (Model::primary and Model::secondary).
enum class Group { Primary, Secondary };

// Bilinear value at offsets (dx, dy) of a cell with the corner values f1
// (I, J), f2 (I+1, J), f3 (I, J+1), f4 (I+1, J+1).
double CELL_INTERP(const Model& m, double f1, double f2, double f3, double f4, double dx, double dy);

// The largest eta in [0, 1] whose cell row J lies in the grid (J < ny): the
// place of a tracer that the walk leaves on the closed side eta = 1. Found
// from ny and deta in one step at most; READ_TRACER_GRID keeps it in the
// model (Model::etaLastInGrid).
double etaLastInGrid(const Model& m);

// The same along xi: the largest xi in [0, 1] whose cell column I lies in
// the grid (I < nx), from nx and dxi (Model::xiLastInGrid).
double xiLastInGrid(const Model& m);

// Advances every marker over the flow interval that ends at solution
// solutionIndex and writes moi result solutions into the project file.
void ADVANCE_TRACERS(Model& m, int projectFile, double tRel, int solutionIndex, int& outputCount, double dtFlow,
                     int j_rep, double cr_depth, int j_treat, double ddt, double spread_start, double spread_end,
                     double spread_interval, double& supplyClock, int& fishStarted, int moi, int stepsPerBlock,
                     double spread_tj, int& trjReleased, int& cloneCountPrimary, int& cloneCountSecondary);

// Sub-step phases.
void moveTracers(Model& m, Group g, int j_rep, double cr_depth, int j_treat, double ddt);
void moveTrajectories(Model& m, double cr_depth, double ddt);
void recordTrails(Model& m, double t);
void supplyCheck(Model& m, double t, double& supplyClock, double spread_start, double spread_end,
                 double spread_interval, double cr_depth, int j_treat);
void supplyTracers(Model& m, Group g, double cr_depth, int j_treat);
void releaseTrajectories(Model& m, double t, double spread_tj, int& trjReleased);
void startWindMap(Model& m);
void stepWindMap(Model& m, double ddt);

// Fish: the one release and one fish sub-step of every fish.
void releaseFish(Model& m);
void stepFish(Model& m, double ddt, int outputCount);

// Per-block cell work.
void limitCellOccupancy(Model& m, Group g);
void rebuildCellLists(Model& m, Group g);
void countCellTracers(Model& m, Group g);
void sumSections(Model& m, Group g);
void integrateCounts(Model& m, Group g, double ddt, double blockTime);
void cloneTracers(Model& m, Group g, double cr_depth, int& cloneCount);
void colligateTracers(Model& m, Group g);
void packTracers(Model& m, Group g);

// Output of one block.
void xiEtaToXY(const Model& m, double xi, double eta, double& x, double& y);
void writeBlockSolution(Model& m, int projectFile, double blockTime, int& outputCount);

// Output shapes and cell-to-node values.
void FISH_OUTLINE(double px, double py, double ax, double ay, double L, double t, int n, FArray1<double>& outlineX,
                  FArray1<double>& outlineY);
void TREE_STEM_POLYGONS(Model& m, int i, int j);
void TREE_LEAF_POLYGONS(Model& m, int i, int j);
void GRAVEL_POLYGONS(Model& m, int i, int j);
void INNER_CELLS(int nx, int ny, const FArray2<double>& work, FArray2<double>& cell);
void CELL_TO_NODE(int nx, int ny, const FArray2<double>& work, FArray2<double>& node);

} // namespace tracer
