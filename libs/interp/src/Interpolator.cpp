/*
 * Defines the base destructors and an update hook that does nothing by default.
 */
#include "interp/Interpolator.h"

namespace interp {

Interpolator::~Interpolator() {}

void Interpolator::updateParameters() {}

Interpolator1D1::~Interpolator1D1() {}

Interpolator2D1::~Interpolator2D1() {}

} // namespace interp
