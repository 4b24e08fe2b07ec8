#pragma once

#include "mousetools/PathPointSelectionHelperT.h"

#include "mvc/core/View.h"

class QMouseEvent;

namespace landforge {

// The first selection helper of an editing: the item's path with its
// overlays; the first press, when the controller lets the path be edited,
// goes to a resting helper (which becomes current only if it keeps the
// press).
template <class Helper>
class PathEntranceSelectionHelperT : public Helper {
public:
    explicit PathEntranceSelectionHelperT(Helper* previous) : Helper(previous)
    {
        this->addPathOverlays();
        this->loadPathFromItem();
    }

    MainViewSelectionHelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        if (!this->mayEdit()) {
            return this;
        }
        auto waiting = new typename Helper::Controller::WaitingSelectionHelper(this);
        MainViewSelectionHelperBase* next = waiting->mousePressEvent(event, view);
        if (next != waiting) {
            delete waiting;
        }
        return next;
    }
};

} // namespace landforge
