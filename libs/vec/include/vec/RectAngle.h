#pragma once

namespace vec {

// Right-angle turns; Angle90 and Angle270 turn clockwise.
enum RectAngle {
    Angle90 = 0,
    Angle180 = 1,
    Angle270 = 2,
};

// Rotation axis of a three-dimensional vector.
enum Axis {
    X = 0,
    Y = 1,
    Z = 2,
};

} // namespace vec
