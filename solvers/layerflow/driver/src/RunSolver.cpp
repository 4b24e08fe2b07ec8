/*
 * Takes a prepared input through the whole run: sizes and allocates the model arrays, reads the
 * conditions into them, builds the run record, then does the mesh and state start-up, the time
 * loop and the closing of the plot file. The input, the model arrays and the two process-wide
 * records (conditions and constants) are passed by reference, so each step sees what earlier ones
 * stored. Every change to the dimensions has to come before the allocation, and the input's mesh
 * is needed until the conditions are read, after which it moves into the run's grid.
 */
#include "layerflow/driver/RunSolver.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/StartUpChecks.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/input/DensityConditions.h"
#include "layerflow/input/InflowPoints.h"
#include "layerflow/input/ReferenceSections.h"
#include "layerflow/input/SedimentConditions.h"
#include "layerflow/input/SurveySections.h"
#include "layerflow/input/WaterQualityBoundary.h"
#include "layerflow/input/WaterQualityInitial.h"
#include "layerflow/input/WaterQualityKinetics.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace layerflow {

// The callbacks hold references to the arguments, not copies, so they may be called only while
// those objects live and while the input still has its node coordinates.
HydraulicStages surveyStages(RunInput& in, ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    HydraulicStages stages;
    stages.surveySections = [&in, &m, &c] {
        const Dimensions& d = in.dims;
        readSurveySections(d.NNODE, d.NSECTION_PT, in.NODE_X, in.NODE_Y, m.DEPTH_INIT, m.BED_ELEV, m.NODE_SURVEY_SET,
                           in.fid, in.ier, c);
    };
    stages.referenceSections = [&in, &m, &gc] {
        const Dimensions& d = in.dims;
        readReferenceSections(d.NNODE, d.NSECTION, d.NSECTION_PT, m.GROUP_NSECTION, m.SECTION_LEFT_NODE,
                              m.SECTION_RIGHT_NODE, m.SECTION_NNODE, m.SECTION_NODES, m.LAY_AREA, m.NODE_LAY_GROUP,
                              m.LAY_DM_PAR, m.LAY_DM_LV, in.fid, in.ier, gc);
    };
    return stages;
}

void readRunConditions(RunInput& in, ModelArrays& m, GlobalConditions& gc, Constants& c, const Variant& variant)
{
    HydraulicStages stages = surveyStages(in, m, gc, c);
    stages.eddyMethods = variant.eddyMethods;
    // The variant's hook comes after the defaults are filled in, so it can replace or wrap any of
    // them before the hydraulic reader gets the stages.
    if (variant.hydraulicStages) variant.hydraulicStages(in, m, gc, stages);
    READ_HYDRAULIC_CONDITIONS(in.dims, m, in.fid, in.ier, gc, stages);
    if (gc.inflowPointsOn()) READ_INFLOW_POINTS(in.dims, m, in.fid, in.ier, gc);
    READ_DENSITY_CONDITIONS(in.dims, m, in.fid, in.ier, gc, c, variant.density);
    if (gc.waterQualityAsked()) {
        READ_WQ_INITIAL(in.dims, m, in.fid, in.ier, gc, variant.wqInitial);
        READ_WQ_KINETICS(in.dims, m, in.fid, in.ier, gc, c, variant.wqKinetics);
        READ_WQ_BOUNDARY(in.dims, m, in.fid, in.ier, gc);
    }
    if (gc.sedimentModel()) READ_SEDIMENT(in.dims, m, in.fid, in.ier, gc, c);
}

void startUpRun(RunInput& in, ModelArrays& m, GlobalConditions& gc, Constants& c, const Variant& variant)
{
    allocateModelArrays(m, in.dims, false, variant.arrays);
    setConstantsBlock(c);
    readRunConditions(in, m, gc, c, variant);
    if (variant.endOfStartUp) variant.endOfStartUp(in, m, gc, c);
}

namespace {

// The mesh of the input as the run keeps it: copied from an input that
// stays, moved out of one the run takes over.
template <typename Input>
Grid gridOf(Input&& in)
{
    Grid grid;
    grid.ELEM_N1 = std::forward<Input>(in).ELEM_N1;
    grid.ELEM_N2 = std::forward<Input>(in).ELEM_N2;
    grid.ELEM_N3 = std::forward<Input>(in).ELEM_N3;
    grid.NODE_X = std::forward<Input>(in).NODE_X;
    grid.NODE_Y = std::forward<Input>(in).NODE_Y;
    return grid;
}

} // namespace

Grid inputGrid(const RunInput& in) { return gridOf(in); }

// Without a test bed the input and switches stay as they are. Otherwise the sediment switches are
// forced on or off here and the sediment counts derived again from them.
void applySedimentTest(RunInput& in, GlobalConditions& gc, const SedimentTest& test)
{
    if (!test.bed) return;
    gc.icon(13) = 1;
    gc.icon(12) = test.suspended ? 1 : 0;
    SizingInputs si;
    si.NNODE = in.dims.NNODE;
    si.NELEM = in.dims.NELEM;
    si.NLAYER = in.dims.NLAYER;
    // Copied after the two switches are set, since the counts below depend on them.
    std::copy(std::begin(gc.ICON), std::end(gc.ICON), si.ICON);
    si.NGRAIN_MAX = test.grainClasses;
    // A scratch record takes the counts because the sizing inputs here are only partly filled.
    // Just the four sediment counts are carried over, and the input's other dimensions keep their
    // values.
    Dimensions d;
    applySwitchCounts(d, si);
    in.dims.NNODE_SED = d.NNODE_SED;
    in.dims.NELEM_SED = d.NELEM_SED;
    in.dims.NGRAIN_SED = d.NGRAIN_SED;
    in.dims.NBED_SED = d.NBED_SED;
}

void RUN_SOLVER(RunInput& in, const Variant& variant)
{
    // The run's records, handed down from here: the conditions that the
    // main program filled and the constants block.
    GlobalConditions& gc = conditions();
    Constants& c = constants();
    applySedimentTest(in, gc, variant.sedimentTest);
    // Like the sediment counts, this has to be settled before startUpRun allocates from the
    // dimensions.
    in.dims.NELEM_EDDY = eddyTermPositions(gc.eddyMethod(), variant.eddyMethods, in.dims.NELEM);
    ModelArrays m;
    startUpRun(in, m, gc, c, variant);
    checkLayerMode(gc);
    checkPressureOption(gc);
    // Only the five mesh arrays leave the input; its dimensions, file number and status are still
    // read in the next statement.
    const Grid grid = gridOf(std::move(in));
    Run run{grid, in.dims, m, gc, c, variant, in.fid, in.ier, RunState{}, nullptr, nullptr};
    startUpMesh(run);
    startUpState(run);
    runTimeLoop(run);
    closePlotFile(run);
    in.ier = run.ier;
    releaseModelArrays(m, variant.arrays);
}

} // namespace layerflow
