/*
 * Sets up one run: allocates the model arrays, sets the constants, reads the conditions and
 * releases the arrays. The hydraulic reader gets the survey and reference-section readers as
 * callbacks, so that they run inside its own reading order and share in.fid and in.ier with the
 * stages that follow.
 */
#include "layerflow/setup/RunSolver.h"

#include "layerflow/Conditions.h"
#include "layerflow/Constants.h"
#include "layerflow/inflow/DensityConditions.h"
#include "layerflow/inflow/InflowPoints.h"
#include "layerflow/survey/ReferenceSections.h"
#include "layerflow/survey/SurveySections.h"

namespace layerflow {

// The callbacks keep references to in and m, not copies, so both must outlive the returned stages;
// readRunConditions uses them up within a single call.
HydraulicStages surveyStages(RunInput& in, ModelArrays& m)
{
    HydraulicStages stages;
    stages.surveySections = [&in, &m] {
        const Dimensions& d = in.dims;
        readSurveySections(d.NNODE, d.NSECTION_PT, in.NODE_X, in.NODE_Y, m.DEPTH_INIT, m.BED_ELEV, m.NODE_SURVEY_SET,
                           in.fid, in.ier);
    };
    stages.referenceSections = [&in, &m] {
        const Dimensions& d = in.dims;
        readReferenceSections(d.NNODE, d.NSECTION, d.NSECTION_PT, m.GROUP_NSECTION, m.SECTION_LEFT_NODE,
                              m.SECTION_RIGHT_NODE, m.SECTION_NNODE, m.SECTION_NODES, m.LAY_AREA, m.NODE_LAY_GROUP,
                              m.LAY_DM_PAR, m.LAY_DM_LV, in.fid, in.ier);
    };
    return stages;
}

void readRunConditions(RunInput& in, ModelArrays& m)
{
    READ_HYDRAULIC_CONDITIONS(in.dims, m, in.fid, in.ier, surveyStages(in, m));
    if (conditions().icon(10) == 1) READ_INFLOW_POINTS(in.dims, m, in.fid, in.ier);
    READ_DENSITY_CONDITIONS(in.dims, m, in.fid, in.ier);
}

void RUN_SOLVER(RunInput& in)
{
    ModelArrays m;
    allocateModelArrays(m, in.dims, false);
    setConstantsBlock(constants());
    readRunConditions(in, m);
    releaseModelArrays(m);
}

} // namespace layerflow
