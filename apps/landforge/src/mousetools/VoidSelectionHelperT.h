#pragma once

namespace landforge {

// The selection helper with which a controller ignores the view's events:
// every event keeps it. Built like the controller's helper base (Base), from
// the controller or from the helper before it.
template <class Base>
class VoidSelectionHelperT : public Base {
public:
    using Base::Base;
};

} // namespace landforge
