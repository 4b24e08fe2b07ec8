#pragma once

// Minimal stand-ins for the view and selection helper templates and the XML
// attribute container base of the GUI helper library. They live here until
// that library provides them; the names and behaviour follow its interface.

#include <QBrush>
#include <QPen>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <vector>

class QDomElement;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class QXmlStreamWriter;

namespace guimisc {
namespace helper {

// Non-template base of every selection helper.
class SelectionHelper {
public:
    virtual ~SelectionHelper() = default;
};

// An overlay bound to a view, drawn with a pen and a brush.
template <class View>
class ViewHelperT {
public:
    explicit ViewHelperT(View* view) : m_view(view) {}
    ViewHelperT(View* view, const QBrush& brush) : m_view(view), m_brush(brush) {}
    ViewHelperT(View* view, const QPen& pen) : m_view(view), m_pen(pen) {}
    ViewHelperT(View* view, const QPen& pen, const QBrush& brush)
        : m_view(view), m_pen(pen), m_brush(brush) {}
    ViewHelperT(const ViewHelperT&) = default;
    ViewHelperT& operator=(const ViewHelperT&) = default;
    virtual ~ViewHelperT() = default;

    virtual bool preparePaintView(const QTransform&, const QRectF&) { return true; }
    virtual void paint(QPainter* painter, const QTransform& transform, const QRectF& area) = 0;

    QPen pen() const { return m_pen; }
    QBrush brush() const { return m_brush; }
    void setPen(const QPen& pen) { m_pen = pen; }
    void setBrush(const QBrush& brush) { m_brush = brush; }

protected:
    View* view() const { return m_view; }
    QPen& pen() { return m_pen; }
    QBrush& brush() { return m_brush; }

private:
    View* m_view;
    QPen m_pen;
    QBrush m_brush;
};

// A state of mouse and key interaction on a view. Every event operation
// returns the helper that handles the next event (itself to stay).
template <class View, class ViewHelper>
class SelectionHelperT : public SelectionHelper {
public:
    using ViewHelperList = std::vector<std::unique_ptr<ViewHelper>>;

    SelectionHelperT() = default;
    SelectionHelperT(const SelectionHelperT&) = delete;
    SelectionHelperT& operator=(const SelectionHelperT&) = delete;
    ~SelectionHelperT() override = default;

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
    virtual void finishSelection(View* view)
    {
        doFinishSelection(view);
        view->updateView();
    }
    virtual void doFinishSelection(View*) {}

private:
    ViewHelperList m_viewHelpers;
};

} // namespace helper

namespace xml {

// A group of values kept as attributes of one XML element.
class XmlAttributeContainer {
public:
    XmlAttributeContainer() = default;
    XmlAttributeContainer(const XmlAttributeContainer&) = default;
    XmlAttributeContainer& operator=(const XmlAttributeContainer&) = default;
    virtual ~XmlAttributeContainer() = default;

    virtual void load(const QDomElement& element) = 0;
    virtual void save(QXmlStreamWriter* writer) const = 0;
};

} // namespace xml
} // namespace guimisc
