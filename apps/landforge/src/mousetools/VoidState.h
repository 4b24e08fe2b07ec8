#pragma once

namespace landforge {

// The state in which a controller ignores the view's events: every event
// keeps it. Built like the controller's state base (Base), from the
// controller or from the state before it.
template <class Base>
class VoidState : public Base {
public:
    using Base::Base;
};

} // namespace landforge
