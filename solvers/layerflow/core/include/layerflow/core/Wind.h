#pragma once

// Wind drag law: wind speed and direction 10 m above the water to a
// kinematic surface stress (stress over water density, m^2/s^2).

namespace layerflow {

// Drag coefficient b(W) of the piecewise law: 0 below 0, 1.5e-6 / W^0.2 up
// to 1 m/s (0 at W = 0, where the stress is 0 anyway), 6e-7 sqrt(W) below
// 15 m/s and 3.12e-6 from 15 m/s on. The jumps at 1 and 15 m/s belong to
// the law.
double windDragCoefficient(double w);

struct WindStress {
    double x = 0.0;
    double y = 0.0;
};

// Stress of a wind of speed w (m/s) blowing from direction dirDeg (degrees,
// 0 pushes towards +y, 90 towards -x): tau = w^2 b(w), (-tau sin a, tau cos a).
// deg2rad is the constants block's pi / 180.
WindStress windStress(double w, double dirDeg, double deg2rad);

} // namespace layerflow
