#pragma once

#include "mvc/mousetools/SelectionHelperT.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace mvc {
namespace mousetools {

// The current selection helper of a view or a controller (Helper, a
// SelectionHelperT of the view's type or a class derived from it) and the
// one road by which the view's key, mouse and wheel events reach it. Every
// event goes to the current helper, and the helper it answers with takes
// its place, unless the current helper was replaced while it handled the
// event (by a command it ran): its answer then no longer counts. Without a
// helper the events are dropped. The dispatcher owns the current helper.
template <class Helper>
class SelectionHelperDispatcher {
public:
    using View = typename Helper::ViewType;
    using Overlay = typename Helper::ViewHelperType;
    using HelperBase = SelectionHelperT<View, Overlay>;
    using OverlayList = std::vector<Overlay*>;

    // first: the helper to start with, or null; its overlays are not added
    // to any list. overlays: the list the owner's view draws, asked for at
    // each installation (null: the owner draws the helper's overlays
    // itself). installed: runs after a new helper took the place of the
    // current one (a repaint).
    explicit SelectionHelperDispatcher(Helper* first, std::function<OverlayList*()> overlays = {},
                                       std::function<void()> installed = {})
        : m_helper(first), m_overlays(std::move(overlays)), m_installed(std::move(installed))
    {}
    SelectionHelperDispatcher(const SelectionHelperDispatcher&) = delete;
    SelectionHelperDispatcher& operator=(const SelectionHelperDispatcher&) = delete;
    ~SelectionHelperDispatcher() { delete m_helper; }

    Helper* helper() const { return m_helper; }

    // Makes next the current helper: the overlays of the current one leave
    // the owner's list (every occurrence), it is deleted, and the overlays
    // of next are appended. Null, or a helper of another kind than Helper,
    // ends the helpers. Nothing happens when next is the current helper.
    void install(HelperBase* next)
    {
        Helper* helper = dynamic_cast<Helper*>(next);
        if (helper == m_helper) {
            return;
        }
        OverlayList* list = m_overlays ? m_overlays() : nullptr;
        if (m_helper && list) {
            for (const auto& overlay : m_helper->viewHelpers()) {
                list->erase(std::remove(list->begin(), list->end(), overlay.get()), list->end());
            }
        }
        delete m_helper;
        m_helper = helper;
        if (m_helper && list) {
            for (const auto& overlay : m_helper->viewHelpers()) {
                list->push_back(overlay.get());
            }
        }
        if (m_installed) {
            m_installed();
        }
    }

    void keyPressEvent(QKeyEvent* event, View* view) { feed(&HelperBase::keyPressEvent, event, view); }
    void keyReleaseEvent(QKeyEvent* event, View* view) { feed(&HelperBase::keyReleaseEvent, event, view); }
    void mouseDoubleClickEvent(QMouseEvent* event, View* view)
    {
        feed(&HelperBase::mouseDoubleClickEvent, event, view);
    }
    void mouseMoveEvent(QMouseEvent* event, View* view) { feed(&HelperBase::mouseMoveEvent, event, view); }
    void mousePressEvent(QMouseEvent* event, View* view) { feed(&HelperBase::mousePressEvent, event, view); }
    void mouseReleaseEvent(QMouseEvent* event, View* view) { feed(&HelperBase::mouseReleaseEvent, event, view); }
    void wheelEvent(QWheelEvent* event, View* view) { feed(&HelperBase::wheelEvent, event, view); }

private:
    template <class Event>
    void feed(HelperBase* (HelperBase::*handler)(Event*, View*), Event* event, View* view)
    {
        Helper* asked = m_helper;
        if (!asked) {
            return;
        }
        HelperBase* answer = (asked->*handler)(event, view);
        if (m_helper == asked) {
            install(answer);
        }
    }

    Helper* m_helper;
    std::function<OverlayList*()> m_overlays;
    std::function<void()> m_installed;
};

} // namespace mousetools
} // namespace mvc
