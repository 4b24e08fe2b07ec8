#pragma once

// Support of the point and TIN-creation tests: a gridded terrain written
// by GDAL's tools, mouse events at world points, and checks of TINs that do
// not rely on the code under test.

#include "tin/core/Point.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"

#include <QPoint>
#include <QString>

#include <array>
#include <memory>
#include <set>
#include <vector>

class QWidget;

namespace mvc {
namespace core {
class View;
}
} // namespace mvc

namespace landforgetest {

struct GridPoint {
    double x, y, z;
};

// A GeoTIFF of nx by ny cells (10 units, lower-left corner 1000, 2000)
// turned into a point file by "gdal_translate -of XYZ"; returns its path
// (base + ".xyz").
QString writeGridXyz(const QString& base, int nx, int ny);
// The points of a text file of "x y z" lines.
std::vector<GridPoint> readXyz(const QString& path);
// The ids of a breakline file, one a line.
std::vector<int> readIds(const QString& path);

using Xyz = std::array<double, 3>;
Xyz xyzOf(const tin::core::Point& p);
std::multiset<Xyz> coordinates(const tin::core::PointSet& set);
std::multiset<Xyz> coordinates(const std::vector<GridPoint>& points);
// The point of the set at the grid point's position.
std::shared_ptr<tin::core::Point> pointAt(const tin::core::PointSet& set, const GridPoint& g);

// Mouse events on the view at a world point.
void clickAt(mvc::core::View* view, const tin::core::Point& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void moveTo(mvc::core::View* view, const tin::core::Point& p);
// A mouse move sent straight to the widget (with the buttons held).
void sendMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
QPoint pixelOf(mvc::core::View* view, double x, double y);

// Whether a triangle has both points as corners.
bool hasEdge(const tin::core::Tin& tin, const std::shared_ptr<tin::core::Point>& a,
             const std::shared_ptr<tin::core::Point>& b);
// V - E + F over the triangles' corners and sides (1 for a disc).
int eulerCharacteristic(const tin::core::Tin& tin);
// Whether a triangle with a side on the boundary (a side of one triangle
// only) has an angle under 1 degree at an end of such a side.
bool hasBoundarySliver(const tin::core::Tin& tin);

} // namespace landforgetest
