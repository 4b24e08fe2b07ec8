#pragma once

#include <QString>

#include "tin/core/Point2D.h"

namespace mvc {
namespace core {
class Model;
class ModelItem;
} // namespace core
} // namespace mvc

namespace tin {
namespace core {
class Polyline;
}
} // namespace tin

namespace landforge {

class GeoDataPolylineItem;

// What both exports read alike: the reference polylines of the group
// "referenceinformation" and the crossings of two lines. A line with fewer
// than two vertices meets nothing.

// The text of the item's object-browser row (its caption when it has none).
QString browserText(const mvc::core::ModelItem* item);

// The first polyline of the group "referenceinformation" of an edit-mode
// model whose browser text in lower case equals `lowerName`; null if none.
GeoDataPolylineItem* findReferencePolyline(mvc::core::Model* model, const QString& lowerName);

// Whether the two lines share any point.
bool linesMeet(const tin::core::Polyline& a, const tin::core::Polyline& b);

// Number of separate parts of the intersection of the two lines.
int lineCrossingParts(const tin::core::Polyline& a, const tin::core::Polyline& b);

// The first coordinate of the intersection of the two lines; false when they
// do not meet.
bool firstCrossing(const tin::core::Polyline& a, const tin::core::Polyline& b, tin::core::Point2D* point);

} // namespace landforge
