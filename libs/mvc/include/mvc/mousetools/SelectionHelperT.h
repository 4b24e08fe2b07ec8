#pragma once

#include <memory>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace mvc {
namespace mousetools {

// A selection helper of a view of type View: the mode in which the view's
// mouse and keys act. It owns the overlays (ViewHelper) it shows. Each event
// handler returns the helper that handles the next event: itself, or a new
// helper it created to hand over to. Never null.
template <typename View, typename ViewHelper>
class SelectionHelperT {
public:
    using ViewType = View;
    using ViewHelperType = ViewHelper;
    using ViewHelperList = std::vector<std::unique_ptr<ViewHelper>>;

    SelectionHelperT() {}
    SelectionHelperT(const SelectionHelperT&) = delete;
    SelectionHelperT& operator=(const SelectionHelperT&) = delete;
    virtual ~SelectionHelperT() {}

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

} // namespace mousetools
} // namespace mvc
