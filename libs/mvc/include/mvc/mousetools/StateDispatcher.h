#pragma once

#include "mvc/mousetools/SelectionHelperT.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace mvc {
namespace mousetools {

// The current mouse state of a view or a controller (Helper, a
// SelectionHelperT of the view's type or a class derived from it) and the
// one road by which the view's key, mouse and wheel events reach it. Every
// event goes to the current state, and the state it answers with takes its
// place, unless the current state was replaced while it handled the event
// (by a command it ran): its answer then no longer counts. Without a state
// the events are dropped. The dispatcher owns the current state.
template <class Helper>
class StateDispatcher {
public:
    using View = typename Helper::ViewType;
    using Overlay = typename Helper::ViewHelperType;
    using State = SelectionHelperT<View, Overlay>;
    using OverlayList = std::vector<Overlay*>;

    // first: the state to start with, or null; its overlays are not added
    // to any list. overlays: the list the owner's view draws, asked for at
    // each installation (null: the owner draws the state's overlays
    // itself). installed: runs after a new state took the place of the
    // current one (a repaint).
    explicit StateDispatcher(Helper* first, std::function<OverlayList*()> overlays = {},
                             std::function<void()> installed = {})
        : m_state(first), m_overlays(std::move(overlays)), m_installed(std::move(installed))
    {}
    StateDispatcher(const StateDispatcher&) = delete;
    StateDispatcher& operator=(const StateDispatcher&) = delete;
    ~StateDispatcher() { delete m_state; }

    Helper* state() const { return m_state; }

    // Makes next the current state: the overlays of the current one leave
    // the owner's list (every occurrence), it is deleted, and the overlays
    // of next are appended. Null, or a state of another kind than Helper,
    // ends the states. Nothing happens when next is the current state.
    void install(State* next)
    {
        Helper* helper = dynamic_cast<Helper*>(next);
        if (helper == m_state) {
            return;
        }
        OverlayList* list = m_overlays ? m_overlays() : nullptr;
        if (m_state && list) {
            for (const auto& overlay : m_state->viewHelpers()) {
                list->erase(std::remove(list->begin(), list->end(), overlay.get()), list->end());
            }
        }
        delete m_state;
        m_state = helper;
        if (m_state && list) {
            for (const auto& overlay : m_state->viewHelpers()) {
                list->push_back(overlay.get());
            }
        }
        if (m_installed) {
            m_installed();
        }
    }

    void keyPressEvent(QKeyEvent* event, View* view) { feed(&State::keyPressEvent, event, view); }
    void keyReleaseEvent(QKeyEvent* event, View* view) { feed(&State::keyReleaseEvent, event, view); }
    void mouseDoubleClickEvent(QMouseEvent* event, View* view) { feed(&State::mouseDoubleClickEvent, event, view); }
    void mouseMoveEvent(QMouseEvent* event, View* view) { feed(&State::mouseMoveEvent, event, view); }
    void mousePressEvent(QMouseEvent* event, View* view) { feed(&State::mousePressEvent, event, view); }
    void mouseReleaseEvent(QMouseEvent* event, View* view) { feed(&State::mouseReleaseEvent, event, view); }
    void wheelEvent(QWheelEvent* event, View* view) { feed(&State::wheelEvent, event, view); }

private:
    template <class Event>
    void feed(State* (State::*handler)(Event*, View*), Event* event, View* view)
    {
        Helper* asked = m_state;
        if (!asked) {
            return;
        }
        State* answer = (asked->*handler)(event, view);
        if (m_state == asked) {
            install(answer);
        }
    }

    Helper* m_state;
    std::function<OverlayList*()> m_overlays;
    std::function<void()> m_installed;
};

} // namespace mousetools
} // namespace mvc
