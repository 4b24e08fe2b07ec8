/*
 * Declares the abstract bases through which callers evaluate an interpolator without knowing its
 * concrete class. The root supplies polymorphic copying and an update hook; the two derived bases
 * differ in whether a parameter t yields a number or a plane vector.
 */
#pragma once

#include "InterpExport.h"

#include <vec/Vector2D.h>

namespace interp {

class INTERP_EXPORT Interpolator {
public:
    Interpolator() = default;
    Interpolator(const Interpolator&) = default;
    virtual ~Interpolator();

    // There is no state at this level to assign, so derived classes must copy their own values.
    Interpolator& operator=(const Interpolator&) { return *this; }

    virtual void updateParameters();
    // New heap object of the same class; the caller owns it.
    virtual Interpolator* copy() const = 0;
};

class INTERP_EXPORT Interpolator1D1 : public Interpolator {
public:
    Interpolator1D1() = default;
    Interpolator1D1(const Interpolator1D1&) = default;
    ~Interpolator1D1() override;

    Interpolator1D1& operator=(const Interpolator1D1&) { return *this; }

    virtual double interpolate(double t) const = 0;
};

class INTERP_EXPORT Interpolator2D1 : public Interpolator {
public:
    Interpolator2D1() = default;
    Interpolator2D1(const Interpolator2D1&) = default;
    ~Interpolator2D1() override;

    Interpolator2D1& operator=(const Interpolator2D1&) { return *this; }

    virtual vec::Vector2D interpolate(double t) const = 0;
};

} // namespace interp
