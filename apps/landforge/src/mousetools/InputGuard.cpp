/*
 * Filters events application-wide from construction to destruction by installing itself on qApp.
 * For each event eventFilter either returns true, which swallows it, or false, which lets delivery
 * go on.
 */
#include "mousetools/InputGuard.h"

#include <QApplication>
#include <QKeyEvent>

namespace landforge {

InputGuard::InputGuard(QWidget* allowed, std::function<void()> onEscape)
    : m_allowed(allowed), m_onEscape(std::move(onEscape))
{
    qApp->installEventFilter(this);
}

InputGuard::~InputGuard() { qApp->removeEventFilter(this); }

bool InputGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close: break;
    default: return false;
    }
    // Window-level events are handed on to the widgets, where they are
    // judged.
    auto widget = qobject_cast<QWidget*>(watched);
    if (!widget) {
        return false;
    }
    // Tested before the allowed widget, so Escape pressed there calls the callback too; without a
    // callback Escape falls under the same rules as other keys.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_onEscape) {
        m_onEscape();
        return true;
    }
    if (m_allowed && (widget == m_allowed || m_allowed->isAncestorOf(widget))) {
        return false;
    }
    if (event->type() == QEvent::Close && !widget->isWindow()) {
        return false;
    }
    if (event->type() == QEvent::Close) {
        // A close event starts out accepted and QWidget::close() reads that flag, so returning
        // true without ignore() would still let the window close.
        event->ignore();
    }
    return true;
}

} // namespace landforge
