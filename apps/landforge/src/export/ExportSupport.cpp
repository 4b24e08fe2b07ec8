/*
 * Finds reference polylines by their browser text and answers how two polylines meet, using the
 * GEOS geometry of each line. The crossing functions share one helper that returns null for every
 * kind of "no intersection", so they need to test only the pointer. The lookup goes from the
 * project's geodata root to one group and then through its children.
 */
#include "export/ExportSupport.h"

#include <memory>

#include <QStandardItem>

#include <geos/geom/Coordinate.h>
#include <geos/geom/Geometry.h>

#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataTopItem.h"
#include "model/ProjectModel.h"
#include "tin/core/Polygon.h"

namespace landforge {

namespace {

bool drawable(const tin::core::Polyline& l) { return l.pointsCount() >= 2; }

// Null covers both a line with too few vertices and an empty GEOS result. The vertex test comes
// first, so no geometry is requested for such a line.
std::unique_ptr<geos::geom::Geometry> intersection(const tin::core::Polyline& a, const tin::core::Polyline& b)
{
    if (!drawable(a) || !drawable(b)) return nullptr;
    std::unique_ptr<geos::geom::Geometry> r = a.geosGeometry()->intersection(b.geosGeometry());
    if (!r || r->isEmpty()) return nullptr;
    return r;
}

} // namespace

QString browserText(const mvc::core::ModelItem* item)
{
    return item->browserItem() ? item->browserItem()->text() : item->caption();
}

GeoDataPolylineItem* findReferencePolyline(mvc::core::Model* model, const QString& lowerName)
{
    EditModeProjectModel* root = editModeProjectModel(model);
    if (!root) return nullptr;
    GeoDataGroupItem* group = root->geoDataTopItem()->findGroupItem(QStringLiteral("referenceinformation"));
    if (!group) return nullptr;
    for (mvc::core::ModelItem* child : group->childItems()) {
        // Children of other types give null in the cast and are passed over. The parameter must
        // already be in lower case, since only the item's text is converted.
        auto* line = dynamic_cast<GeoDataPolylineItem*>(child);
        if (line && browserText(line).toLower() == lowerName) return line;
    }
    return nullptr;
}

bool linesMeet(const tin::core::Polyline& a, const tin::core::Polyline& b)
{
    return drawable(a) && drawable(b) && a.geosGeometry()->intersects(b.geosGeometry());
}

int lineCrossingParts(const tin::core::Polyline& a, const tin::core::Polyline& b)
{
    const std::unique_ptr<geos::geom::Geometry> r = intersection(a, b);
    // Two lines that cross at two separate points give a collection of two, hence 2; a single
    // crossing point gives 1.
    return r ? static_cast<int>(r->getNumGeometries()) : 0;
}

// When the result is false, *point keeps its earlier value.
bool firstCrossing(const tin::core::Polyline& a, const tin::core::Polyline& b, tin::core::Point2D* point)
{
    const std::unique_ptr<geos::geom::Geometry> r = intersection(a, b);
    if (!r) return false;
    // This is the first coordinate in the order GEOS stores the result, not necessarily the
    // crossing nearest to the start of a. If the lines share a stretch, it is a point of that
    // stretch.
    const geos::geom::Coordinate* c = r->getCoordinate();
    if (!c) return false;
    *point = tin::core::Point2D(c->x, c->y);
    return true;
}

} // namespace landforge
