#pragma once

// What the model switches ICON(1) .. ICON(16) and the run-wide option keys
// mean, as named tests. The records that hold the switches (the global
// conditions and the sizing inputs of the main program) take them from
// these bases; code tests a switch or a key only through these. Each test
// keeps the exact values of its switch: a value outside those named is
// neither on nor off unless said.

#include <cstdint>

namespace layerflow {

// The water-quality models of ICON(7); None also stands for a value that
// names no model (see waterQualityAsked).
enum class WaterQualityModel : std::int32_t { None = 0, Single = 1, Simple = 2, Detailed = 3 };

// The number of a model (ICON(7), the block flag of the run files).
constexpr std::int32_t modelNumber(WaterQualityModel model) { return static_cast<std::int32_t>(model); }

// The model of number n, None for a number that names none.
constexpr WaterQualityModel modelOfNumber(std::int32_t n)
{
    return n >= 1 && n <= 3 ? static_cast<WaterQualityModel>(n) : WaterQualityModel::None;
}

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
    WaterQualityModel qualityModel() const { return modelOfNumber(sw(7)); }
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

// The forms of a horizontal-diffusion key: "IDH_PARA" (density),
// "IDHP_PARA" (water quality), "ITYPE_SUS" (suspended load).
struct HorizontalDiffusion {
    std::int32_t key = 0;
    // 0: a coefficient per layer over the whole mesh; 1: coefficients per
    // element group; 2: a ratio to the eddy viscosity per layer over the
    // whole mesh; 3: ratios per element group.
    bool uniformCoefficients() const { return key == 0; }
    bool groupCoefficients() const { return key == 1; }
    bool uniformRatios() const { return key == 2; }
    bool groupRatios() const { return key == 3; }
    // 0 or 1: the values are diffusivities (any other value: ratios).
    bool coefficients() const { return uniformCoefficients() || groupCoefficients(); }
    // 1 or 3: the values of the element groups.
    bool byGroups() const { return groupCoefficients() || groupRatios(); }
};

// The forms of a vertical-diffusion key: "IDV_PARA" (density), "IDVP_PARA"
// (water quality), "DTYPE_SUS" (suspended load, whose uniform ratio is its
// 0: suspendedUniformRatio).
struct VerticalDiffusion {
    std::int32_t key = 0;
    // 1: a ratio to the horizontal value over the whole mesh; 2: ratios per
    // element group; 3: the Richardson diffusivity.
    bool uniformRatio() const { return key == 1; }
    bool groupRatios() const { return key == 2; }
    bool richardson() const { return key == 3; }
};

// The forms of a bed switch of the detailed model: "DIF_PARA11_FIX"
// (phosphorus release and surplus share), "DIF_PARA12_FIX" (nitrogen),
// "DIF_PARA13_FIX" (oxygen consumption).
struct BedValues {
    std::int32_t key = 0;
    // 0: one value over the whole mesh; 1: values per group of
    // "DIF_PARA_10".
    bool uniform() const { return key == 0; }
    bool byGroups() const { return key == 1; }
};

// The entrainment formulas of suspended sediment ("IEES_00"); a value that
// names none picks nothing up.
enum class EntrainmentFormula : std::int32_t { ItakuraKishi = 0, GarciaParker = 1, Einstein = 2, ErosionRate = 3 };

// What the run-wide option keys mean, as named tests on the record that
// holds them (the global conditions; the sizing inputs hold "QS_PARA"
// only). The readers store each key as read; production code tests a key
// only through these, and each test keeps the exact values of its key.
template <class Record>
struct KeySwitches {
    // "LAY_FRX" (LAYER_MODE): 0 fixed layer interfaces, 1 interfaces
    // interpolated between the reference sections, 2 interfaces moved node
    // by node; above 0 the interfaces move (the re-layering pass).
    bool fixedInterfaces() const { return key(&Record::LAYER_MODE) == 0; }
    bool sectionInterfaces() const { return key(&Record::LAYER_MODE) == 1; }
    bool nodeInterfaces() const { return key(&Record::LAYER_MODE) == 2; }
    bool movingInterfaces() const { return key(&Record::LAYER_MODE) > 0; }
    bool knownLayerMode() const { return key(&Record::LAYER_MODE) >= 0 && key(&Record::LAYER_MODE) <= 2; }

    // "PRSS_FRX" = 1: the pressure by a Poisson equation.
    bool poissonPressure() const { return key(&Record::PRSS_FRX) == 1; }

    // ROUGH_MODE (ICON(2)): 1 Manning's n over the whole mesh
    // ("ROUGH_CONST_MN"), 2 Manning's n per element group, 3 a bed friction
    // coefficient over the whole mesh ("ROUGH_CONST_CO"), 4 coefficients
    // per element group ("ROUGH_MN" holds the groups of 2 and 4).
    bool uniformManning() const { return key(&Record::ROUGH_MODE) == 1; }
    bool uniformFrictionCoefficient() const { return key(&Record::ROUGH_MODE) == 3; }
    bool manningRoughness() const { return uniformManning() || key(&Record::ROUGH_MODE) == 2; }
    bool coefficientRoughness() const { return uniformFrictionCoefficient() || key(&Record::ROUGH_MODE) == 4; }
    bool zonedRoughness() const { return key(&Record::ROUGH_MODE) == 2 || key(&Record::ROUGH_MODE) == 4; }
    // Modes above 2 (3, 4 and any higher value): the roughness is a bed
    // friction coefficient, headed "せん断力" in the element table of the
    // echo rather than a Manning's n.
    bool frictionCoefficientModes() const { return key(&Record::ROUGH_MODE) > 2; }

    // "LAY_FRC_PARA": the interface friction, 0 Manning's n per layer
    // interface, 1 a coefficient per interface, 2 per element group
    // ("INTER_STRESS").
    bool manningInterfaces() const { return key(&Record::LAY_FRC_PARA) == 0; }
    bool coefficientInterfaces() const { return key(&Record::LAY_FRC_PARA) == 1; }
    bool zonedInterfaceShear() const { return key(&Record::LAY_FRC_PARA) == 2; }

    // "IBH_00" (SURVEY_MODE) = 1: survey cross sections give the depths.
    bool surveySections() const { return key(&Record::SURVEY_MODE) == 1; }

    // "QS_PARA" (HEAT_SERIES_MODE) = 1: the surface heat budget is a time
    // series.
    bool heatSeries() const { return key(&Record::HEAT_SERIES_MODE) == 1; }

    // "DEN_INT_P": the initial temperature and chlorinity, 0 per layer,
    // 1 per node region.
    bool densityLayerInitial() const { return key(&Record::DEN_INT_P) == 0; }
    bool densityRegionInitial() const { return key(&Record::DEN_INT_P) == 1; }

    // WQ_INIT_MODE: the initial water quality, 0 per-layer constants, 1 node
    // groups.
    bool qualityLayerInitial() const { return key(&Record::WQ_INIT_MODE) == 0; }
    bool qualityGroupInitial() const { return key(&Record::WQ_INIT_MODE) == 1; }

    // WQ_GROUP_MODE: the model whose kinetic coefficients are read per
    // element group (None: one set over the whole mesh).
    WaterQualityModel qualityGroupPass() const { return modelOfNumber(key(&Record::WQ_GROUP_MODE)); }

    // The diffusion forms of the density, the water quality and the
    // suspended load.
    HorizontalDiffusion densityHorizontal() const { return {key(&Record::IDH_PARA)}; }
    VerticalDiffusion densityVertical() const { return {key(&Record::IDV_PARA)}; }
    HorizontalDiffusion qualityHorizontal() const { return {key(&Record::IDHP_PARA)}; }
    VerticalDiffusion qualityVertical() const { return {key(&Record::IDVP_PARA)}; }
    HorizontalDiffusion suspendedHorizontal() const { return {key(&Record::ITYPE_SUS)}; }
    VerticalDiffusion suspendedVertical() const { return {key(&Record::DTYPE_SUS)}; }
    // "DTYPE_SUS" = 0: the suspended load's vertical ratio "DFC_RAT_V" over
    // the whole mesh (else the default ratio).
    bool suspendedUniformRatio() const { return key(&Record::DTYPE_SUS) == 0; }

    // The sediment options. "IBK_00" = 1: the slope collapse of the bed
    // step (BED_ANGLE in radians). "I_TAU" = 1: the hiding effect, the
    // critical shear by Egiazaroff. "ISDM" = 1: transition and substrate
    // layers with distributions of their own.
    bool slopeCollapse() const { return key(&Record::IBK_00) == 1; }
    bool hidingEffect() const { return key(&Record::I_TAU) == 1; }
    bool separateBedDistributions() const { return key(&Record::ISDM) == 1; }
    // "SNS_PAR": 1 the secondary flow (strength "SNS", the start-up's
    // friction velocity by FRICTION_VELOCITY), 0 none (multi-layer nodes
    // take the near-bed flow from their bottom layer); any other value is
    // neither.
    bool secondaryFlow() const { return key(&Record::SNS_PAR) == 1; }
    bool secondaryFlowOff() const { return key(&Record::SNS_PAR) == 0; }

    // The suspended-sediment options. "WWW_PAR" = 1: the settling velocity
    // by Stokes (else Rubey).
    bool stokesSettling() const { return key(&Record::WWW_PAR) == 1; }
    // "IEES_00": the entrainment formula; 3, the erosion-rate formula, reads
    // "IEES_ALF" and "IEES_RWC".
    EntrainmentFormula entrainmentFormula() const { return static_cast<EntrainmentFormula>(key(&Record::IEES_00)); }
    bool erosionRateEntrainment() const { return key(&Record::IEES_00) == 3; }
    // "ICAS_00": the profile of the reference concentration, 0 the modified
    // Lane-Kalinske form, 1 Lane-Kalinske, 2 Rouse; with any other value no
    // reference concentration is formed.
    bool knownReferenceProfile() const { return key(&Record::ICAS_00) >= 0 && key(&Record::ICAS_00) <= 2; }
    bool modifiedLaneKalinskeProfile() const { return key(&Record::ICAS_00) == 0; }

    // The water-quality kinetics. "DIF_PARA6_FIX" = 1: the simple model's
    // coefficients per element group of "DIF_PARA_6" (the group pass).
    bool simpleGroupCoefficients() const { return key(&Record::DIF_PARA6_FIX) == 1; }
    // The bed switches of the detailed model.
    BedValues phosphorusBed() const { return {key(&Record::DIF_PARA11_FIX)}; }
    BedValues nitrogenBed() const { return {key(&Record::DIF_PARA12_FIX)}; }
    BedValues oxygenBed() const { return {key(&Record::DIF_PARA13_FIX)}; }
    // "DIF_SS_FORM" = 1: the settling of suspended solids by Stokes (else
    // Rubey).
    bool stokesSolidsSettling() const { return key(&Record::DIF_SS_FORM) == 1; }

    // A vertical diffusivity by the Richardson number (density, water
    // quality or suspended load): the step runs RICHARDSON_KZ.
    bool richardsonDiffusion() const
    {
        return densityVertical().richardson() || qualityVertical().richardson() || suspendedVertical().richardson();
    }

private:
    std::int32_t key(std::int32_t Record::*k) const { return static_cast<const Record&>(*this).*k; }
};

} // namespace layerflow
