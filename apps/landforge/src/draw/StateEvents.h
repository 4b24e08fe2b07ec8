#pragma once

#include "guimisc/helper/SelectionHelperT.h"

#include <type_traits>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace landforge {

// The controller side of the mouse states of a view of type View: every key,
// mouse and wheel event goes to the current state, and the state it returns
// takes its place. The controller (Derived) holds the current state in
// m_state and gives the overlays the view draws for it in stateOverlays();
// it befriends this class.
template <class Derived, class View>
class StateEvents {
public:
    void keyPressEvent(QKeyEvent* event, View* view) { installState(state()->keyPressEvent(event, view)); }
    void mouseDoubleClickEvent(QMouseEvent* event, View* view)
    {
        installState(state()->mouseDoubleClickEvent(event, view));
    }
    void mouseMoveEvent(QMouseEvent* event, View* view) { installState(state()->mouseMoveEvent(event, view)); }
    void mousePressEvent(QMouseEvent* event, View* view) { installState(state()->mousePressEvent(event, view)); }
    void mouseReleaseEvent(QMouseEvent* event, View* view) { installState(state()->mouseReleaseEvent(event, view)); }
    void wheelEvent(QWheelEvent* event, View* view) { installState(state()->wheelEvent(event, view)); }

protected:
    ~StateEvents() = default;

    // Installs the state: the overlays of the current one leave the view's
    // list, it is destroyed, and those of the next are appended. Null ends
    // the states.
    template <class State>
    void installState(State* next)
    {
        Derived& self = static_cast<Derived&>(*this);
        using Helper = std::remove_reference_t<decltype(self.m_state)>;
        guimisc::helper::replaceSelectionHelper(self.m_state, static_cast<Helper>(next), self.stateOverlays());
    }

private:
    auto state() { return static_cast<Derived&>(*this).m_state; }
};

// The state in which a controller ignores the view's events: every event
// keeps it. Built like the controller's state base (Base), from the
// controller or from the state before it.
template <class Base>
class VoidState : public Base {
public:
    using Base::Base;
};

} // namespace landforge
