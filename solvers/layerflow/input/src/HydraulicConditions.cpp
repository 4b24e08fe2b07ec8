/*
 * Reads the hydraulic part of the calculation conditions into the model arrays and the global
 * conditions. One driver calls the readers in a fixed order: layers, uniform values, node
 * attributes, then zoned values that overwrite or complete the uniform ones. Optional stages
 * passed by the caller replace or extend single steps. The readers share the file id and the error
 * variable, and the modes stored in gc by earlier steps steer the later ones.
 */
#include "layerflow/input/HydraulicConditions.h"

#include "ReaderUtil.h"
#include "layerflow/core/Conditions.h"

#include <solver/FloatingPoint.h>

#include <cmath>

namespace layerflow {

namespace hydraulic {

// Reads the thickness of every layer but the last, so 3 layers need 2 rows. With fewer than 2
// layers nothing is read and LAYER_MODE stays 0.
void readLayers(const Dimensions& d, ModelArrays& a, int fid, int& ier, GlobalConditions& gc)
{
    CalcAccess calc(fid, ier);
    gc.LAYER_MODE = 0;
    if (d.NLAYER < 2) return;
    solver::FArray<double, 1> N, D;
    auto message = [](std::int32_t i) {
        return std::vector<std::string>{" 第" + iw(i, 3) + " 層の層厚が設定されていません"};
    };
    readLayerTable(calc, "LAY_DEP", "LAY_NM2", "DEP_INT", d.NLAYER - 1, N, D, message);
    for (std::int32_t i = 1; i <= d.NLAYER - 1; ++i) {
        const std::int32_t k = rowNumber(N(i));
        if (k < 1 || k > d.NLAYER) stopWith(message(i));
        a.LAY_DEP(i) = D(i);
        // The negated comparison also rejects NaN, which a plain D(i) <= 0.0 would let through.
        if (!(D(i) > 0.0)) stopWith(message(i));
    }
    calc.integer("LAY_FRX", gc.LAYER_MODE);
}

void readNodeAttributes(const Dimensions& d, ModelArrays& a, int fid, int& ier)
{
    CalcAccess calc(fid, ier);
    // Clears the survey marks of all nodes, so a stage that sets them has to run after this
    // function.
    a.NODE_SURVEY_SET.fill(0);
    solver::FArray<double, 1> elevation(d.NNODE), depth(d.NNODE);
    calc.nodeReals("Elevation", elevation.data(), d.NNODE);
    calc.nodeReals("DEPTH_00", depth.data(), d.NNODE);
    for (std::int32_t n = 1; n <= d.NNODE; ++n) {
        a.BED_ELEV(n) = elevation(n);
        a.DEPTH_INIT(n) = depth(n);
    }
}

} // namespace hydraulic

void READ_HYDRAULIC_CONDITIONS(const Dimensions& d, ModelArrays& a, int fid, int& ier, GlobalConditions& gc,
                               const HydraulicStages& stages)
{
    CalcAccess calc(fid, ier);

    hydraulic::readLayers(d, a, fid, ier, gc);
    gc.PRSS_FRX = 0;
    if (stages.pressureOption) calc.integer("PRSS_FRX", gc.PRSS_FRX);
    calc.real("LATITUDE", gc.LATITUDE);
    // Carries the choice made in readEddyLayers down to the readEddyZones call, which is skipped
    // unless the option is 1.
    std::int32_t eddyOption = 0;
    hydraulic::readEddyLayers(d, a, fid, ier, gc, eddyOption, stages.eddyMethods);

    gc.IDH_PARA = 0;
    gc.DEN_INT_P = 0;
    gc.GRAVITY = solver::single(9.8f);
    constexpr double kPi = 3.141592653589793;
    // The latitude is in degrees and is converted to radians for the sine. At 30 degrees the sine
    // is 0.5 and the result 7.2722e-5; a negative latitude gives a negative value.
    gc.CORIOLIS = 1.45444e-4 * std::sin(gc.LATITUDE * kPi / 180.0);

    gc.ROUGH_MODE = gc.roughnessMode();
    hydraulic::readUniformRoughness(d, a, fid, ier, gc);
    hydraulic::readInterfaceLayers(d, a, fid, ier, gc);
    // A wind stage from the caller takes the place of the built-in reader, so the two never both
    // run.
    if (stages.wind) {
        stages.wind();
    } else {
        hydraulic::readWind(d, a, fid, ier, gc);
    }
    hydraulic::readNodeAttributes(d, a, fid, ier);
    hydraulic::readZonedRoughness(d, a, fid, ier, gc);
    hydraulic::readZonedInterfaceShear(d, a, fid, ier, gc);
    if (stages.windZones) stages.windZones();

    if (gc.surveySections()) {
        // A requested feature without its stage stops the run, since going on would silently
        // ignore the input.
        if (!stages.surveySections) {
            stopWith({" Key \"IBH_00\" = 1: survey cross sections are not read by this build of the solver."});
        }
        stages.surveySections();
    }
    if (eddyOption == 1) hydraulic::readEddyZones(d, a, fid, ier, gc, stages.eddyMethods);
    if (d.NLAYER >= 2 && gc.sectionInterfaces()) {
        if (!stages.referenceSections) {
            stopWith({" Key \"LAY_FRX\" = 1: variable-interface reference sections are not read by this build of"
                      " the solver."});
        }
        stages.referenceSections();
    }
    hydraulic::readVegetation(d, a, fid, ier, gc);
    hydraulic::readBoundaryGroups(d, a, fid, ier, gc);
}

} // namespace layerflow
