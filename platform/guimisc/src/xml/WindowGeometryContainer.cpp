/*
 * Saves a window's position, size and maximized state as XML attributes and applies them again on
 * loading. Both directions go through target(), which picks the window that is really moved. The
 * widget is not owned, and without one loading, saving and copying do nothing.
 */
#include "guimisc/xml/WindowGeometryContainer.h"
#include "guimisc/xml/XmlSupport.h"

#include <QDomElement>
#include <QMdiSubWindow>
#include <QWidget>
#include <QXmlStreamWriter>

namespace guimisc {
namespace xml {

WindowGeometryContainer::WindowGeometryContainer(QWidget* widget, bool useWidgetItself)
    : m_widget{widget}, m_useWidgetItself{useWidgetItself}
{}

WindowGeometryContainer::WindowGeometryContainer(const WindowGeometryContainer& c)
    : XmlAttributeContainer(c), m_widget{c.m_widget}, m_useWidgetItself{c.m_useWidgetItself}
{}

WindowGeometryContainer::~WindowGeometryContainer() {}

// Applies the other window's geometry to this object's own widget, whereas the copy constructor
// makes both objects refer to the same widget.
WindowGeometryContainer& WindowGeometryContainer::operator=(const WindowGeometryContainer& c)
{
    copyValue(c);
    return *this;
}

QWidget* WindowGeometryContainer::widget() const { return m_widget; }

QWidget* WindowGeometryContainer::target() const
{
    if (m_widget == nullptr) {
        return nullptr;
    }
    // Inside an MDI area the frame around the widget is its parent, and moving the inner widget
    // would not move that frame.
    if (!m_useWidgetItself) {
        auto sub = qobject_cast<QMdiSubWindow*>(m_widget->parentWidget());
        if (sub != nullptr) {
            return sub;
        }
    }
    return m_widget;
}

void WindowGeometryContainer::load(const QDomElement& node)
{
    QWidget* w = target();
    if (w == nullptr) {
        return;
    }
    // Without both sizes the window stays as it is. A missing position, or a number that cannot be
    // read, falls back to the window's current value.
    if (!node.hasAttribute(attName("width")) || !node.hasAttribute(attName("height"))) {
        return;
    }

    int left = XmlSupport::getIntAttribute(node, attName("left"), w->x());
    int top = XmlSupport::getIntAttribute(node, attName("top"), w->y());
    int width = XmlSupport::getIntAttribute(node, attName("width"), w->width());
    int height = XmlSupport::getIntAttribute(node, attName("height"), w->height());
    bool maximized = XmlSupport::getBooleanAttribute(node, attName("maximized"), false);

    if (maximized) {
        // The normal geometry is set before maximizing, so that the window has it to return to
        // when restored.
        w->setGeometry(left, top, width, height);
        w->showMaximized();
        return;
    }
    // Leaves the maximized state first, so that the move and resize apply to a normal window.
    if (w->isMaximized()) {
        w->showNormal();
    }
    w->move(left, top);
    w->resize(width, height);
}

void WindowGeometryContainer::save(QXmlStreamWriter* writer) const
{
    QWidget* w = target();
    if (w == nullptr) {
        return;
    }

    // For a maximized window the size to return to is saved, not the screen-filling one.
    // normalGeometry() can be empty, as for child widgets, and then the current geometry is used.
    QRect g = w->isMaximized() ? w->normalGeometry() : QRect(w->pos(), w->size());
    if (!g.isValid()) {
        g = QRect(w->pos(), w->size());
    }
    XmlSupport::setIntAttribute(*writer, attName("left"), g.x());
    XmlSupport::setIntAttribute(*writer, attName("top"), g.y());
    XmlSupport::setIntAttribute(*writer, attName("width"), g.width());
    XmlSupport::setIntAttribute(*writer, attName("height"), g.height());
    XmlSupport::setBooleanAttribute(*writer, attName("maximized"), w->isMaximized());
}

// Copies position and size but not the maximized state.
void WindowGeometryContainer::copyValue(const XmlAttributeContainer& c)
{
    const auto& other = dynamic_cast<const WindowGeometryContainer&>(c);
    QWidget* src = other.target();
    QWidget* dst = target();
    if (src == nullptr || dst == nullptr || src == dst) {
        return;
    }
    dst->move(src->pos());
    dst->resize(src->size());
}

} // namespace xml
} // namespace guimisc
