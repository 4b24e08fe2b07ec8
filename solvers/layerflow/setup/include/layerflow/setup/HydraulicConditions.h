#pragma once

// READ_HYDRAULIC_CONDITIONS: the hydraulic conditions of a run, read once
// at start into the arrays that the solver routine allocates: layers,
// pressure option, latitude and Coriolis parameter, eddy viscosity,
// roughness, interface friction, wind, node attributes, vegetation and the
// open-boundary groups. Switches and constants go to the global
// conditions. Every error it finds ends the run.

#include "layerflow/Dimensions.h"

#include <solver/FArray.h>

#include <cstdint>
#include <functional>

namespace layerflow {

// The arrays the reader fills, with the extents it expects.
struct HydraulicArrays {
    template <int R> using Real = solver::FArray<double, R>;
    template <int R> using Int = solver::FArray<std::int32_t, R>;

    Real<1> INIT_DEPTH;     // NNODE: initial depth ("DEPTH_00")
    Real<1> BED_ELEV;       // NNODE: bed elevation ("Elevation")
    Int<1> NODE_SURVEY_SET; // NNODE: zeroed here, filled by the survey reader
    Real<1> ELEM_ROUGH;     // NELEM: bottom roughness
    Int<1> BND_NNODE;       // NBOUND: nodes of each group
    Int<2> BND_NODES;       // NBOUND x NBND_NODE_MAX
    Int<1> BND_TYPE;        // NBOUND: "IPON_IN" as read
    Real<2> EDDY_COEF_1;    // NELEM x NLAYER
    Real<2> EDDY_COEF_2;    // NELEM x NLAYER
    Real<1> VEG_COEF;       // NELEM
    Real<1> VEG_HEIGHT;     // NELEM
    // Typed boundary tables: one row per group of the type, NBOUND rows,
    // series columns NSERIES.
    Int<1> TIDE_BC_GROUP, TIDE_NCOMP;
    Real<2> TIDE_PERIOD, TIDE_OMEGA, TIDE_AMPLITUDE, TIDE_PHASE_S, TIDE_PHASE_N, TIDE_MEAN_LEVEL;
    Real<1> HQ_PARM_A, HQ_PARM_B;
    Int<1> LEVEL_BC_GROUP, LEVEL_SERIES_LEN;
    Real<2> LEVEL_SERIES_TIME, LEVEL_SERIES_VALUE;
    Int<1> DISCH_BC_GROUP, DISCH_SERIES_LEN;
    Real<2> DISCH_SERIES_TIME, DISCH_SERIES_VALUE, DISCH_SERIES_LEVEL;
    Int<1> HQ_BC_GROUP, LEVEL_BC_KIND;
    Real<1> LAYER_THICK_SET; // NLAYER
    Real<2> INTERFACE_FRIC;  // NELEM x NLAYER
    Real<1> WIND_SPEED_SERIES, WIND_DIR_SERIES, WIND_TIME_SERIES; // NWIND_SERIES

    // Allocates every array (zero-filled) with the extents of d.
    void allocate(const Dimensions& d);
};

// Readers of later stages that READ_HYDRAULIC_CONDITIONS calls in its
// order: the survey cross sections (when SURVEY_MODE = 1) and the
// variable-interface reference sections (NLAYER >= 2 and LAYER_MODE = 1).
// A run that needs a stage whose reader is not given stops with a message.
struct HydraulicStages {
    std::function<void()> surveySections;
    std::function<void()> referenceSections;
};

void READ_HYDRAULIC_CONDITIONS(const Dimensions& d, HydraulicArrays& a, int fid, int& ier,
                               const HydraulicStages& stages = {});

// The single stages, in the reader's order (each reads its own keys).
namespace hydraulic {
void readLayers(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readEddyLayers(const Dimensions& d, HydraulicArrays& a, int fid, int& ier, std::int32_t& option);
void readUniformRoughness(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readInterfaceLayers(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readWind(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readNodeAttributes(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readZonedRoughness(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readZonedInterfaceShear(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readEddyZones(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readVegetation(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
void readBoundaryGroups(const Dimensions& d, HydraulicArrays& a, int fid, int& ier);
} // namespace hydraulic

} // namespace layerflow
