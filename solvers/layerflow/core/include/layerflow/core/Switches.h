#pragma once

// What the model switches ICON(1) .. ICON(16) mean, as named tests. The
// records that hold the switches (the global conditions and the sizing
// inputs of the main program) take them from this base; code tests a
// switch only through these. Each test keeps the exact values of its
// switch: a value outside those named is neither on nor off unless said.

#include <cstdint>

namespace layerflow {

template <class Record>
struct Switches {
    // ICON(1) = 0: the print file is written.
    bool printFileOn() const { return sw(1) == 0; }

    // ICON(2): the bottom-roughness mode (copied to ROUGH_MODE).
    std::int32_t roughnessMode() const { return sw(2); }

    // ICON(3), ICON(4), ICON(5) hold the channel of the restart input, the
    // restart output and the plot file when the run asks for them, else 0.
    bool restartInputOn() const { return sw(3) != 0; }
    bool restartOutputOn() const { return sw(4) != 0; }
    bool plotFileOn() const { return sw(5) != 0; }

    // ICON(6): 1 = the density model (temperature, chlorinity, heat
    // budget), 0 = no density model; the main program's checks of the
    // models that need it skip any other value.
    bool densityModel() const { return sw(6) == 1; }
    bool densityModelOff() const { return sw(6) == 0; }

    // ICON(7): the water-quality model, 0 none, 1 the single substance,
    // 2 the simple ecosystem model, 3 the detailed ecosystem model.
    std::int32_t waterQualityModelNumber() const { return sw(7); }
    // One of the three models runs.
    bool waterQualityModel() const { return sw(7) >= 1 && sw(7) <= 3; }
    // Any value but 0: the water-quality conditions are read and echoed.
    bool waterQualityAsked() const { return sw(7) != 0; }
    bool singleSubstanceModel() const { return sw(7) == 1; }
    bool simpleEcosystemModel() const { return sw(7) == 2; }
    bool detailedEcosystemModel() const { return sw(7) == 3; }
    // Model 2 or above: the models with nutrients and oxygen.
    bool nutrientModel() const { return sw(7) >= 2; }

    // ICON(8) = 1: the echo lists the node and element settings (the main
    // program always sets it).
    bool settingsListing() const { return sw(8) == 1; }

    // ICON(9): the eddy-viscosity method.
    std::int32_t eddyMethod() const { return sw(9); }

    // ICON(10) = 1: inflow/outflow points.
    bool inflowPointsOn() const { return sw(10) == 1; }

    // ICON(12) = 1: the suspended load of the sediment model; ICON(13) = 1:
    // the sediment model (the main program keeps both 0).
    bool suspendedLoad() const { return sw(12) == 1; }
    bool sedimentModel() const { return sw(13) == 1; }

    // ICON(14): the wind, 0 none, 1 constant, 2 a time series.
    bool windOn() const { return sw(14) >= 1; }
    bool noWind() const { return sw(14) == 0; }
    bool constantWind() const { return sw(14) == 1; }
    bool windSeries() const { return sw(14) == 2; }

    // ICON(15): the vegetation. Above 0 its conditions are read; its drag
    // counts as a tree density with 1, as a permeability coefficient with 2.
    bool vegetationInput() const { return sw(15) > 0; }
    bool treeDensityVegetation() const { return sw(15) == 1; }
    bool permeabilityVegetation() const { return sw(15) == 2; }
    bool vegetationDrag() const { return treeDensityVegetation() || permeabilityVegetation(); }
    std::int32_t vegetationForm() const { return sw(15); }

private:
    std::int32_t sw(int i) const { return static_cast<const Record&>(*this).ICON[i - 1]; }
};

} // namespace layerflow
