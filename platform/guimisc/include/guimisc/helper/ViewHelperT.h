#pragma once

#include <QBrush>
#include <QPen>

class QPainter;
class QRectF;
class QTransform;

namespace guimisc {
namespace helper {

// An overlay drawn on a view, with its own pen and brush.
template <typename View>
class ViewHelperT {
public:
    explicit ViewHelperT(View* view) : m_view{view}, m_pen{}, m_brush{} {}
    ViewHelperT(View* view, const QBrush& brush) : m_view{view}, m_pen{}, m_brush{brush} {}
    ViewHelperT(View* view, const QPen& pen) : m_view{view}, m_pen{pen}, m_brush{} {}
    ViewHelperT(View* view, const QPen& pen, const QBrush& brush) : m_view{view}, m_pen{pen}, m_brush{brush} {}
    ViewHelperT(const ViewHelperT&) = default;
    ViewHelperT& operator=(const ViewHelperT&) = default;
    virtual ~ViewHelperT() {}

    // Prepares a paint cache for the transform and the drawn world area.
    virtual bool preparePaintView(const QTransform&, const QRectF&) { return true; }
    virtual void paint(QPainter* painter, const QTransform& transform, const QRectF& rect) = 0;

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

} // namespace helper
} // namespace guimisc
