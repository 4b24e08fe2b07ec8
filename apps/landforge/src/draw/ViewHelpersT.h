#pragma once

// The figures that the editor's two-dimensional views draw as overlays,
// each written once as a template over the view type: the main view
// (mvc::core::View) and any mvc::view::PrimitiveView. Every world position
// is turned into a widget position with the view's conv just before it is
// drawn; radii, offsets and font sizes are pixels or font sizes that do not
// follow the zoom. Helpers refer to the caller's figures without copying
// them.

#include "guimisc/helper/ViewHelperT.h"
#include "guimisc/restorer/QPainterFontChanger.h"
#include "guimisc/restorer/QPainterPenBrushChanger.h"
#include "mvc/util/MainViewHelperI.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QSettings>
#include <QString>

#include <cmath>
#include <memory>
#include <vector>

namespace mvc {
namespace core {
class View;
}
} // namespace mvc

namespace landforge {

// The helper base of a view type: the main view's overlays are
// mvc::util::MainViewHelperI, every other view's the plain template.
template <class V>
struct HelperBaseOf {
    using type = guimisc::helper::ViewHelperT<V>;
};
template <>
struct HelperBaseOf<mvc::core::View> {
    using type = mvc::util::MainViewHelperI;
};
template <class V>
using HelperBase = typename HelperBaseOf<V>::type;

// World position of a figure's point: anything with x() and y(), also
// through a pointer or a shared pointer.
template <class P>
QPointF worldPoint(const P& p)
{
    return QPointF(p.x(), p.y());
}
template <class P>
QPointF worldPoint(const std::shared_ptr<P>& p)
{
    return worldPoint(*p);
}
template <class P>
QPointF worldPoint(P* p)
{
    return worldPoint(*p);
}

// Draws text whose anchor is at the screen position: offsets from the
// alignment flags and the painter's font, then the rotation (degrees,
// clockwise on screen), then the baseline starts at the shifted anchor.
void paintAlignedText(QPainter* painter, const QPointF& anchor, const QString& text, double angle, int alignment);

// Markers: a circle of the radius (pixels) around every point.
template <class V, class P>
class PointsViewHelperT : public HelperBase<V> {
public:
    using Base = HelperBase<V>;
    PointsViewHelperT(const std::vector<P>& points, V* view) : Base(view), m_points(points) {}
    PointsViewHelperT(const std::vector<P>& points, V* view, const QBrush& brush) : Base(view, brush), m_points(points)
    {}
    PointsViewHelperT(const std::vector<P>& points, V* view, const QPen& pen) : Base(view, pen), m_points(points) {}
    PointsViewHelperT(const std::vector<P>& points, V* view, const QPen& pen, const QBrush& brush)
        : Base(view, pen, brush), m_points(points)
    {}

    PointsViewHelperT* setRadius(int radius)
    {
        m_radius = radius;
        return this;
    }
    int radius() const { return m_radius; }

    void paint(QPainter* painter, const QTransform&, const QRectF&) override
    {
        if (m_points.empty()) {
            return;
        }
        guimisc::restorer::QPainterPenBrushChanger changer(painter, Base::pen(), Base::brush());
        for (const P& p : m_points) {
            painter->drawEllipse(Base::view()->conv(worldPoint(p)), m_radius, m_radius);
        }
    }

private:
    const std::vector<P>& m_points;
    int m_radius = 3;
};

// One closed polygon, odd-even fill; nothing for a null polygon or fewer
// than two vertices.
template <class V>
class PolygonViewHelperT : public HelperBase<V> {
public:
    using Base = HelperBase<V>;
    PolygonViewHelperT(const tin::core::Polygon* polygon, V* view) : Base(view), m_polygon(polygon) {}

    void paint(QPainter* painter, const QTransform&, const QRectF&) override
    {
        if (!m_polygon || m_polygon->points().size() < 2) {
            return;
        }
        QPolygonF screen;
        for (const auto& p : m_polygon->points()) {
            screen << Base::view()->conv(worldPoint(p));
        }
        guimisc::restorer::QPainterPenBrushChanger changer(painter, Base::pen(), Base::brush());
        painter->drawPolygon(screen, Qt::OddEvenFill);
    }

private:
    const tin::core::Polygon* m_polygon;
};

// One open line through the points; with a group size n, a closed ring per
// n consecutive points (lines only) and the left-over points not drawn.
// The group size is read at every paint.
template <class V, class P>
class PolylineViewHelperT : public HelperBase<V> {
public:
    using Base = HelperBase<V>;
    PolylineViewHelperT(const std::vector<P>& points, V* view, const int* groupSize = nullptr)
        : Base(view), m_points(points), m_groupSize(groupSize)
    {}
    PolylineViewHelperT(const std::vector<P>& points, V* view, const QBrush& brush, const int* groupSize = nullptr)
        : Base(view, brush), m_points(points), m_groupSize(groupSize)
    {}
    PolylineViewHelperT(const std::vector<P>& points, V* view, const QPen& pen, const int* groupSize = nullptr)
        : Base(view, pen), m_points(points), m_groupSize(groupSize)
    {}
    PolylineViewHelperT(const std::vector<P>& points, V* view, const QPen& pen, const QBrush& brush,
                        const int* groupSize = nullptr)
        : Base(view, pen, brush), m_points(points), m_groupSize(groupSize)
    {}

    void paint(QPainter* painter, const QTransform&, const QRectF&) override
    {
        if (m_points.size() < 2) {
            return;
        }
        guimisc::restorer::QPainterPenBrushChanger changer(painter, Base::pen(), Base::brush());
        QPolygonF line;
        if (!m_groupSize) {
            for (const P& p : m_points) {
                line << Base::view()->conv(worldPoint(p));
            }
            painter->drawPolyline(line);
            return;
        }
        const int n = *m_groupSize;
        for (const P& p : m_points) {
            line << Base::view()->conv(worldPoint(p));
            if (line.size() > n - 1) {
                line << line.front();
                painter->drawPolyline(line);
                line.clear();
            }
        }
    }

private:
    const std::vector<P>& m_points;
    const int* m_groupSize;
};

// The rectangle as the closed polygon of its corners, only while it is valid.
template <class V>
class RectViewHelperT : public HelperBase<V> {
public:
    using Base = HelperBase<V>;
    RectViewHelperT(const tin::core::Rect& rect, V* view, const QPen& pen) : Base(view, pen), m_rect(rect) {}
    RectViewHelperT(const tin::core::Rect& rect, V* view, const QPen& pen, const QBrush& brush)
        : Base(view, pen, brush), m_rect(rect)
    {}

    void paint(QPainter* painter, const QTransform&, const QRectF&) override
    {
        if (!m_rect.isValid()) {
            return;
        }
        V* v = Base::view();
        QPolygonF screen;
        screen << v->conv(QPointF(m_rect.xMin(), m_rect.yMin())) << v->conv(QPointF(m_rect.xMin(), m_rect.yMax()))
               << v->conv(QPointF(m_rect.xMax(), m_rect.yMax())) << v->conv(QPointF(m_rect.xMax(), m_rect.yMin()));
        guimisc::restorer::QPainterPenBrushChanger changer(painter, Base::pen(), Base::brush());
        painter->drawPolygon(screen, Qt::OddEvenFill);
    }

private:
    const tin::core::Rect& m_rect;
};

// A text at an anchor, placed by its alignment and turned by its angle.
template <class V, class A>
class TextViewHelperT : public HelperBase<V> {
public:
    using Base = HelperBase<V>;
    TextViewHelperT(const A& anchor, const QString& text, V* view, const QPen& pen)
        : Base(view, pen), m_anchor(&anchor), m_text(&text)
    {}
    TextViewHelperT(const A& anchor, const QString& text, V* view, const QPen& pen, const QBrush& brush)
        : Base(view, pen, brush), m_anchor(&anchor), m_text(&text)
    {}
    TextViewHelperT(const A* anchor, const QString* text, V* view, const QPen& pen)
        : Base(view, pen), m_anchor(anchor), m_text(text)
    {}

    void setAngle(double angle) { m_angle = angle; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    double angle() const { return m_angle; }
    int alignment() const { return m_alignment; }

    void paint(QPainter* painter, const QTransform&, const QRectF&) override
    {
        guimisc::restorer::QPainterPenBrushChanger changer(painter, Base::pen(), Base::brush());
        paintAlignedText(painter, Base::view()->conv(worldPoint(*m_anchor)), *m_text, m_angle, m_alignment);
    }

private:
    const A* m_anchor;
    const QString* m_text;
    double m_angle = 0;
    int m_alignment = Qt::AlignLeft | Qt::AlignBottom;
};

// Labels of a sloped segment: run, rise and the gradient "1 : n".
struct SlopeLabels {
    QPointF runPos, risePos, ratioPos;
    QString run, rise, ratio;
    int runAlignment = 0, riseAlignment = 0, ratioAlignment = 0;
};
// False for a segment of zero length (both differences at most 1e-12).
bool computeSlopeLabels(const QPointF& start, const QPointF& end, SlopeLabels* labels);
// The label font size of slopes: "font/global_fontsize", 0 when missing.
int slopeFontSize();

// The run and rise legs of a segment (and its sloped side when Closed),
// with the three labels outside the triangle. The segment is two
// consecutive QPointF of the caller.
template <class V, bool Closed>
class SlopeViewHelperT : public HelperBase<V> {
public:
    using Base = HelperBase<V>;
    SlopeViewHelperT(const QPointF* segment, V* view, const QPen& pen, const QBrush& brush)
        : Base(view, pen, brush), m_segment(segment), m_outlineHelper(m_outline, view, pen),
          m_runHelper(&m_labels.runPos, &m_labels.run, view, pen),
          m_riseHelper(&m_labels.risePos, &m_labels.rise, view, pen),
          m_ratioHelper(&m_labels.ratioPos, &m_labels.ratio, view, pen), m_fontSize(slopeFontSize())
    {}

    const std::vector<QPointF>& outline() const { return m_outline; }
    const SlopeLabels& labels() const { return m_labels; }

    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override
    {
        m_outline.clear();
        const QPointF start = m_segment[0];
        const QPointF end = m_segment[1];
        if (!computeSlopeLabels(start, end, &m_labels)) {
            return;
        }
        m_outline = {start, QPointF(end.x(), start.y()), end};
        if (Closed) {
            m_outline.push_back(start);
        }
        m_runHelper.setAlignment(m_labels.runAlignment);
        m_riseHelper.setAlignment(m_labels.riseAlignment);
        m_ratioHelper.setAlignment(m_labels.ratioAlignment);
        guimisc::restorer::QPainterFontChanger font(painter, m_fontSize);
        m_outlineHelper.paint(painter, transform, area);
        m_runHelper.paint(painter, transform, area);
        m_riseHelper.paint(painter, transform, area);
        m_ratioHelper.paint(painter, transform, area);
    }

private:
    const QPointF* m_segment;
    std::vector<QPointF> m_outline;
    SlopeLabels m_labels;
    PolylineViewHelperT<V, QPointF> m_outlineHelper;
    TextViewHelperT<V, QPointF> m_runHelper;
    TextViewHelperT<V, QPointF> m_riseHelper;
    TextViewHelperT<V, QPointF> m_ratioHelper;
    int m_fontSize;
};

// A slope per pair of consecutive enabled rows of an L-H table (rows with
// enabled, l and h); disabled rows are bridged.
template <class V, class Row>
class MultipleSlopeRowsViewHelperT : public HelperBase<V> {
public:
    using Base = HelperBase<V>;
    MultipleSlopeRowsViewHelperT(const std::vector<Row>& rows, V* view, const QPen& pen) : Base(view, pen), m_rows(rows)
    {}
    MultipleSlopeRowsViewHelperT(const std::vector<Row>& rows, V* view, const QPen& pen, const QBrush& brush)
        : Base(view, pen, brush), m_rows(rows)
    {}

    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override
    {
        std::vector<QPointF> points;
        for (const Row& row : m_rows) {
            if (row.enabled) {
                points.emplace_back(row.l, row.h);
            }
        }
        for (std::size_t i = 1; i < points.size(); ++i) {
            SlopeViewHelperT<V, true> slope(&points[i - 1], Base::view(), Base::pen(), Base::brush());
            slope.paint(painter, transform, area);
        }
    }

private:
    const std::vector<Row>& m_rows;
};

// A slope (legs only) per pair of consecutive points of a mold: anything
// with pointCount() and pointAt(i).
template <class V, class Mold>
class MultipleSlopeMoldViewHelperT : public HelperBase<V> {
public:
    using Base = HelperBase<V>;
    MultipleSlopeMoldViewHelperT(const Mold* mold, V* view, const QPen& pen) : Base(view, pen), m_mold(mold) {}
    MultipleSlopeMoldViewHelperT(const Mold* mold, V* view, const QPen& pen, const QBrush& brush)
        : Base(view, pen, brush), m_mold(mold)
    {}

    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override
    {
        if (!m_mold) {
            return;
        }
        const int count = static_cast<int>(m_mold->pointCount());
        for (int i = 1; i < count; ++i) {
            const QPointF segment[2] = {worldPoint(m_mold->pointAt(i - 1)), worldPoint(m_mold->pointAt(i))};
            SlopeViewHelperT<V, false> slope(segment, Base::view(), Base::pen(), Base::brush());
            slope.paint(painter, transform, area);
        }
    }

private:
    const Mold* m_mold;
};

} // namespace landforge
