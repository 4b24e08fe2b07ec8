#pragma once

// The echo of the run conditions in the print file, written once at the
// start of a run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/EddyMethods.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>
#include <string>

namespace layerflow {

// What the echo of layerflow_zonewind differs in; the defaults give the
// echo of layerflow.
struct EchoOptions {
    // ECHO_RUN_CONDITIONS: the numbering of the eddy-viscosity methods of
    // ICON(9). Three (layerflow): 1 k-epsilon, 2 zero-equation, 3 direct
    // input, after the bed-evolution line; five (layerflow_eddy4):
    // 1 k-epsilon, 2 zero-equation, 3 mixing length, 4 Smagorinsky, 5 direct
    // input, and no bed-evolution line. Other values write no method line.
    EddyMethods methods = EddyMethods::Three;
    // ECHO_RUN_CONDITIONS: the wind as one line after the eddy viscosity
    // (no wind block after the layers), the heat budget as its constant
    // record without heading, every density boundary in its constant form.
    // ECHO_WQ_SETTINGS: the initial values of the simple model by area for
    // at most 8 layers.
    bool heldWind = false;
    // ECHO_WQ_PARAMETERS and ECHO_WQ_SETTINGS of the simple model: the
    // model on COD, its four ratios (TOC6_RATIOS as read) and its COD
    // production rate per triangle and layer.
    const solver::FArray<double, 2>* COD6_PRC = nullptr;
    // ECHO_WQ_SETTINGS: every element's wind speed and direction (with
    // ICON(14) not 0).
    const solver::FArray<double, 1>* ELEM_WIND_SPEED = nullptr;
    const solver::FArray<double, 1>* ELEM_WIND_DIR = nullptr;
};

// ECHO_RUN_CONDITIONS: title, counts, layer-interface mode, times, print
// and plot steps, restart and model switches, eddy viscosity, vegetation
// (the number of elements with a vegetation coefficient other than 0),
// constants, the layer header, initial densities and layer thicknesses,
// wind, the open boundaries with their kind names (a kind outside 0 to 7
// after removing the offsets 10 and 20 shows 40 blanks), tides (the phases
// of more than ten constituents continue on further lines under the first
// value), level, discharge and H-Q series, the inflow points and, with the
// density model on, its parameters, heat budget and boundaries (at most 12
// layers), and with the sediment switch ICON(13) = 1 the sediment settings
// (a formula value outside its table shows 26 blanks).
void ECHO_RUN_CONDITIONS(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc,
                         const EchoOptions& o = {});

// ECHO_WQ_PARAMETERS: the water-quality model of ICON(7) (1 single
// substance, 2 simple, 3 detailed ecosystem): its uniform initial values
// (WQ_INIT_MODE = 0), uniform coefficients (WQ_GROUP_MODE = 0) and uniform
// diffusion (IDHP_PARA = 0), the boundary conditions of each group by
// WQ_BND_TYPE (1, 2, 7) and the loads of the NINFLOW_WQ inflow points.
// The per-group plankton lines of more than ten layers continue on further
// lines under the first value. ICON(7) = 0 writes one line.
void ECHO_WQ_PARAMETERS(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc,
                        const EchoOptions& o = {});

// The mesh as the echo lists it: the three nodes of each triangle and the
// node coordinates.
struct EchoGrid {
    const solver::FArray<std::int32_t, 1>& ELEM_N1;
    const solver::FArray<std::int32_t, 1>& ELEM_N2;
    const solver::FArray<std::int32_t, 1>& ELEM_N3;
    const solver::FArray<double, 1>& NODE_X;
    const solver::FArray<double, 1>& NODE_Y;
};

// ECHO_WQ_SETTINGS: the node table (code, coordinates, depth, bed, area
// and, with NLAYER >= 2 and LAY_FRX = 1, the layer group), the element
// table (nodes, area, friction, eddy viscosity, vegetation, interface
// friction of at most 7 interfaces), and what varies by area: the density
// model's initial values and diffusion (at most 8 layers), the
// water-quality diffusion, initial values and parameters of ICON(7); with
// the sediment switch ICON(13) = 1 the graded bed (two classes or more)
// and, with ICON(12) = 1, the suspended-load diffusion.
void ECHO_WQ_SETTINGS(const Dimensions& d, const ModelArrays& m, const EchoGrid& grid, const GlobalConditions& gc,
                      const EchoOptions& o = {});

// The echo of the run conditions at start-up, after the mesh files and
// before the restart input: with the print file on (ICON(1) = 0)
// ECHO_RUN_CONDITIONS, then ECHO_WQ_PARAMETERS when ICON(7) is not 0, then
// ECHO_WQ_SETTINGS when ICON(8) = 1; nothing with the print file off.
void echoRunConditions(const Dimensions& d, const ModelArrays& m, const EchoGrid& grid, const GlobalConditions& gc,
                       const EchoOptions& o = {});

// The name of a boundary kind as the echo shows it: 40 bytes of CP932.
std::string boundaryKindName(std::int32_t kind);

} // namespace layerflow
