#pragma once

#include "SelectionHelper.h"

#include <algorithm>
#include <memory>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace guimisc {
namespace helper {

// A selection state of a view. It owns the overlays (ViewHelper) it shows.
// Each event handler returns the helper that handles the next event: itself,
// or a new helper it created to hand over to. Never null.
template <typename View, typename ViewHelper>
class SelectionHelperT : public SelectionHelper {
public:
    using ViewHelperList = std::vector<std::unique_ptr<ViewHelper>>;

    SelectionHelperT() {}
    ~SelectionHelperT() override {}

    virtual ViewHelperList& viewHelpers() { return m_viewHelpers; }
    virtual const ViewHelperList& viewHelpers() const { return m_viewHelpers; }

    virtual SelectionHelperT* keyPressEvent(QKeyEvent*, View*) { return this; }
    virtual SelectionHelperT* keyReleaseEvent(QKeyEvent*, View*) { return this; }
    virtual SelectionHelperT* mouseDoubleClickEvent(QMouseEvent*, View*) { return this; }
    virtual SelectionHelperT* mouseMoveEvent(QMouseEvent*, View*) { return this; }
    virtual SelectionHelperT* mousePressEvent(QMouseEvent*, View*) { return this; }
    virtual SelectionHelperT* mouseReleaseEvent(QMouseEvent*, View*) { return this; }
    virtual SelectionHelperT* wheelEvent(QWheelEvent*, View*) { return this; }

protected:
    // Runs doFinishSelection(), then the view's updateView().
    virtual void finishSelection(View* view)
    {
        doFinishSelection(view);
        if (view != nullptr) {
            view->updateView();
        }
    }
    virtual void doFinishSelection(View*) {}

private:
    ViewHelperList m_viewHelpers;
};

// Makes next the current helper of a view whose overlay list mirrors the
// current helper's overlays: those leave the list (every occurrence), the
// current helper is deleted, and the overlays of next (none when null) are
// appended. Nothing happens when next is the current helper.
template <typename Helper, typename Overlay>
void replaceSelectionHelper(Helper*& current, Helper* next, std::vector<Overlay*>& overlays)
{
    if (next == current) {
        return;
    }
    if (current) {
        for (const auto& helper : current->viewHelpers()) {
            overlays.erase(std::remove(overlays.begin(), overlays.end(), helper.get()), overlays.end());
        }
        delete current;
    }
    current = next;
    if (current) {
        for (const auto& helper : current->viewHelpers()) {
            overlays.push_back(helper.get());
        }
    }
}

} // namespace helper
} // namespace guimisc
