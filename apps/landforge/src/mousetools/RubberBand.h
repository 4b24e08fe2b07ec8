#pragma once

#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"

#include <QPointF>

namespace landforge {

// Clears the polygon and adds the corners p1, (p1.x, p2.y), p2, (p2.x, p1.y)
// (pixels) mapped to world coordinates with the view's rconv, id -1.
template <class V>
void rectanglePolygonFromScreenPoints(tin::core::Polygon* polygon, const QPointF& p1, const QPointF& p2, const V* view)
{
    polygon->clear();
    for (const QPointF& p : {p1, QPointF(p1.x(), p2.y()), p2, QPointF(p2.x(), p1.y())}) {
        const QPointF w = view->rconv(p);
        polygon->addPoint(tin::core::Point2D(w.x(), w.y(), -1));
    }
}

} // namespace landforge
