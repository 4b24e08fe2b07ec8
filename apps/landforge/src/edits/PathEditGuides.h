#pragma once

// The guide labels of a path being edited (segment lengths, vertex
// elevations, angles to the reference lines) and the line and grid drawn
// while a reference line is set.

#include "edits/GeoEditSurfaceItemController.h"

#include "guimisc/restorer/QPainterPenBrushChanger.h"
#include "mvc/core/View.h"
#include "mvc/util/MainViewHelperI.h"

#include <QPainter>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace landforge {

// What the guide shows, in world positions: texts with their anchors and
// rotations, and per vertex that starts a segment the angle (degrees,
// 0..90) between the segment and its reference line, with the arm drawn
// along the line. A zero-length segment or direction gets no angle.
struct GuideLabels {
    struct Text {
        QPointF anchor;
        QString text;
        double rotation = 0;
    };
    struct Angle {
        std::size_t vertex = 0;
        double degrees = 0;
        QPointF armEnd;
    };
    std::vector<Text> distances;
    std::vector<Text> elevations;
    std::vector<Angle> angles;
};

GuideLabels guideLabels(const std::vector<tin::core::Point>& path, const std::vector<ReferenceLine>& lines,
                        const mvc::core::View* view, int precision);

class GeoEditSurfaceItemController::GuideMainViewHelper : public mvc::util::MainViewHelperI {
public:
    GuideMainViewHelper(const std::vector<tin::core::Point>* path, const std::vector<ReferenceLine>* lines,
                        mvc::core::View* view, int precision);
    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override;
    int precision() const { return m_precision; }
    GuideLabels labels() const { return guideLabels(*m_path, *m_lines, view(), m_precision); }

private:
    const std::vector<tin::core::Point>* m_path;
    const std::vector<ReferenceLine>* m_lines;
    int m_precision;
};

// The line through a point along a direction, across the drawn area.
template <class P, class D>
class LineMainViewHelperT : public mvc::util::MainViewHelperI {
public:
    LineMainViewHelperT(const P* point, const D* direction, mvc::core::View* view, const QPen& pen)
        : MainViewHelperI(view, pen), m_point(point), m_direction(direction)
    {}

    void paint(QPainter* painter, const QTransform&, const QRectF& r) override
    {
        const double px = m_point->x(), py = m_point->y();
        const double dx = m_direction->x(), dy = m_direction->y();
        if (dx == 0 && dy == 0) {
            return;
        }
        double t[4] = {dx != 0 ? (r.x() - px) / dx : DBL_MAX, dy != 0 ? (r.y() - py) / dy : DBL_MAX,
                       dx != 0 ? (r.x() + r.width() - px) / dx : -DBL_MAX,
                       dy != 0 ? (r.y() + r.height() - py) / dy : -DBL_MAX};
        std::sort(t, t + 4);
        if (!std::isfinite(t[1]) || !std::isfinite(t[2])) {
            return;
        }
        guimisc::restorer::QPainterPenBrushChanger changer(painter, pen(), brush());
        painter->drawLine(view()->conv(QPointF(px + t[1] * dx, py + t[1] * dy)),
                          view()->conv(QPointF(px + t[2] * dx, py + t[2] * dy)));
    }

private:
    const P* m_point;
    const D* m_direction;
};

// A square grid of screen spacing along and across a direction, centred on
// a point, reaching the farthest corner of the drawn area.
template <class P, class D>
class GridMainViewHelperT : public mvc::util::MainViewHelperI {
public:
    GridMainViewHelperT(const P* point, const D* direction, const double* along, const double* across,
                        mvc::core::View* view, const QPen& pen)
        : MainViewHelperI(view, pen), m_point(point), m_direction(direction), m_along(along), m_across(across)
    {}

    void paint(QPainter* painter, const QTransform&, const QRectF& r) override
    {
        const double len = std::hypot(m_direction->x(), m_direction->y());
        const double a = *m_along, b = *m_across;
        if (!(len > 0) || !(a > 0) || !(b > 0)) {
            return;
        }
        const mvc::core::View* v = view();
        const QPointF u(m_direction->x() / len, -m_direction->y() / len);
        const QPointF w(-u.y(), u.x());
        const QPointF p = v->conv(QPointF(m_point->x(), m_point->y()));
        double radius = 0;
        for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            const QPointF c = v->conv(corner);
            radius = std::max(radius, std::hypot(c.x() - p.x(), c.y() - p.y()));
        }
        const int na = static_cast<int>(std::ceil(radius / a));
        const int nb = static_cast<int>(std::ceil(radius / b));
        if (na > 10000 || nb > 10000) {
            return;
        }
        guimisc::restorer::QPainterPenBrushChanger changer(painter, pen(), brush());
        for (int i = -na; i <= na; ++i) {
            const QPointF c = p + i * a * u;
            painter->drawLine(c - nb * b * w, c + nb * b * w);
        }
        for (int j = -nb; j <= nb; ++j) {
            const QPointF c = p + j * b * w;
            painter->drawLine(c - na * a * u, c + na * a * u);
        }
    }

private:
    const P* m_point;
    const D* m_direction;
    const double* m_along;
    const double* m_across;
};

} // namespace landforge
