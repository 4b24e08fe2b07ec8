#pragma once

// The solver's constants block: physical and numerical constants set once
// per run, after the model arrays are allocated and before the condition
// readers. Values marked "single" are single-precision literals widened to
// double (HMIN is 0.05000000074505806, not 0.05); threshold comparisons use
// the widened value. Some output and reader code calls a constant by
// another name; that name is given after "also".

#include <cstdint>
#include <vector>

namespace layerflow {

// A single-precision literal widened to double.
constexpr double widen(float v) { return static_cast<double>(v); }

struct Constants {
    // Minimum depths and thresholds (m).
    double HMIN = 0.0;         // minimum (dry) depth, 0.05 single
    double HMIN_SECTION = 0.0; // minimum depth of the survey-section placement, 0.05 single
    double HMIN_WET = 0.0;     // wet/dry and water-level threshold, 0.1 single
    double HSURF_MIN = 0.0;    // lower bound of the surface-layer thickness, 0.03 single

    // Fractions and exponents.
    double ONE_THIRD = 0.0;       // 1/3 single (0.3333333432674408)
    double ONE_SIXTH = 0.0;       // 1/6 single
    double FIVE_THIRDS = 0.0;     // 5/3 single (1.6666666269302368)
    double SED_COEF_2_5 = 0.0;    // 2.5
    double SUS_RATIO_1_19 = 0.0;  // 1/19 single; also ONE_NINETEENTH
    double SUS_FACTOR_0_95 = 0.0; // 0.95 single; also SED_COEF_0_95

    // Physical constants.
    double KARMAN = 0.0;           // von Karman constant, 0.41 single
    double KIN_VISCOSITY = 0.0;    // kinematic viscosity (m2/s), 1.0e-6 single; also NU_WATER
    double GP_ENTRAIN_A = 0.0;     // entrainment coefficient, 1.37e-7 single; also ENTRAIN_A
    double GP_ENTRAIN_A03 = 0.0;   // GP_ENTRAIN_A / 0.3 single; also ENTRAIN_A_03
    double C_MU = 0.0;             // k-epsilon constant 0.09 single; also CMU
    double PER_DAY = 0.0;          // 1/86400 single (per day to per second)
    double STEFAN_BOLTZMANN = 0.0; // 1.3551625e-8 single (cal/m2/s/K4)

    // Fixed parts of the eddy-viscosity upwind factor, L(x) = coth(x) - 1/x.
    double LANGEVIN_1 = 0.0;    // L(1) as stored, double; also EDDY_COEF1
    double LANGEVIN_SPAN = 0.0; // 1 / (L(15) - L(1)); also EDDY_COEF2

    // Angles (radians).
    double PI = 0.0;           // double
    double HALF_PI = 0.0;      // PI / 2
    double TWO_PI = 0.0;       // PI + PI
    double CORNER_ANGLE = 0.0; // 0.475 single times PI (85.5 degrees)
    double DEG2RAD = 0.0;      // PI / 180

    // Flags of the scalar blocks in the plot record and the restart file;
    // together also PLOT_FLAGS.
    std::int32_t DEN_FLAG = 0;
    std::int32_t WQ_FLAG = 0;
    std::int32_t SUS_FLAG = 0;
    std::int32_t SED_FLAG = 0;
};

// The block of this process. Only a program's entry takes it (RUN_SOLVER),
// to hand it to the routines of its run.
Constants& constants();

// Stores every constant and clears the four block flags.
void setConstantsBlock(Constants& c);

// Rescales the four depth thresholds for a shallow model after the
// condition readers: with D the largest initial depth (starting from the
// single -999999.9), when D < 1 all of HMIN, HMIN_SECTION, HSURF_MIN become
// h = max(0.05 single * D, 0.0005) and HMIN_WET 1.5 h. A NaN D changes
// nothing. depthInit points at n values.
void rescaleDepthThresholds(Constants& c, const double* depthInit, std::int64_t n);

} // namespace layerflow
