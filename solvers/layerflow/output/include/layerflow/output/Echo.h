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
// `methods` numbers the eddy-viscosity methods of ICON(9): with three
// (layerflow) 1 k-epsilon, 2 zero-equation, 3 direct input, after the
// bed-evolution line; with five (layerflow_eddy4) 1 k-epsilon,
// 2 zero-equation, 3 mixing length, 4 Smagorinsky, 5 direct input, and no
// bed-evolution line. Other values write no method line.
void ECHO_RUN_CONDITIONS(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc = conditions(),
                         EddyMethods methods = EddyMethods::Three);

// ECHO_WQ_PARAMETERS: the water-quality model of ICON(7) (1 single
// substance, 2 simple, 3 detailed ecosystem): its uniform initial values
// (WQ_INIT_MODE = 0), uniform coefficients (WQ_GROUP_MODE = 0) and uniform
// diffusion (IDHP_PARA = 0), the boundary conditions of each group by
// WQ_BND_TYPE (1, 2, 7) and the loads of the NINFLOW_WQ inflow points.
// The per-group plankton lines of more than ten layers continue on further
// lines under the first value. ICON(7) = 0 writes one line.
void ECHO_WQ_PARAMETERS(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc = conditions());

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
void ECHO_WQ_SETTINGS(const Dimensions& d, const ModelArrays& m, const EchoGrid& grid,
                      const GlobalConditions& gc = conditions());

// The echo of the run conditions at start-up, after the mesh files and
// before the restart input: with the print file on (ICON(1) = 0)
// ECHO_RUN_CONDITIONS, then ECHO_WQ_PARAMETERS when ICON(7) is not 0, then
// ECHO_WQ_SETTINGS when ICON(8) = 1; nothing with the print file off.
void echoRunConditions(const Dimensions& d, const ModelArrays& m, const EchoGrid& grid,
                       const GlobalConditions& gc = conditions(), EddyMethods methods = EddyMethods::Three);

// The name of a boundary kind as the echo shows it: 40 bytes of CP932.
std::string boundaryKindName(std::int32_t kind);

} // namespace layerflow
