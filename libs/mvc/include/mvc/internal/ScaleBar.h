#pragma once

#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>

namespace mvc {
namespace internal {

// Geometry of the main view's scale bar: it ends 20 pixels inside the
// bottom-right corner and spans at most 50 pixels, rounded down to a length
// with one significant digit.
struct ScaleBar {
    bool valid = false;
    QPointF start;     // left end, pixels
    QPointF end;       // right end, pixels
    double length = 0; // world units
    QString label;
};

// pixelToWorld maps widget pixels to world coordinates.
ScaleBar computeScaleBar(const QRect& widgetRect, const QTransform& pixelToWorld);

} // namespace internal
} // namespace mvc
