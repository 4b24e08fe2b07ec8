/*
 * Supplies the point and TIN tests with a GDAL-made terrain, mouse events at world points and
 * independent checks of a triangulation. The grid file is read back into plain points, whose
 * coordinates can then be compared with those of a point set. Clicks and moves at a world point go
 * through the view's own conversion and land on the nearest whole pixel. The Euler and sliver
 * checks share one table of how many triangles use each side, where a count of 1 marks the
 * boundary.
 */
#include "PointsTestSupport.h"

#include "EditorTestSupport.h"

#include "mvc/core/View.h"
#include "tin/core/Triangle.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTextStream>

#include <cmath>
#include <map>
#include <utility>

namespace landforgetest {

QString writeGridXyz(const QString& base, int nx, int ny)
{
    const QString asc = base + QStringLiteral(".asc");
    {
        // The block ends before gdal_translate runs: the stream is flushed first, then the file is
        // closed, so the tool sees the complete grid.
        QFile f(asc);
        f.open(QIODevice::WriteOnly | QIODevice::Text);
        QTextStream out(&f);
        out << "ncols " << nx << "\nnrows " << ny << "\nxllcorner 1000\nyllcorner 2000\ncellsize 10\n";
        // An ASCII grid lists its rows from north to south, so j counts down. GDAL's XYZ output
        // gives cell centres, which puts row j = 0 at y = 2005.
        for (int j = ny - 1; j >= 0; --j) {
            for (int i = 0; i < nx; ++i) {
                // The remainder term keeps the surface from being a plane. For i = 2, j = 1 the
                // height is 5 + 1 - 0.25 + 2 * 0.125 = 6; the heights are multiples of 1/8, which
                // doubles hold exactly.
                out << (5 + 0.5 * i - 0.25 * j + ((i * 7 + j * 3) % 5) * 0.125) << (i + 1 < nx ? " " : "\n");
            }
        }
    }
    const QString tif = base + QStringLiteral(".tif");
    const QString xyz = base + QStringLiteral(".xyz");
    runTool(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-ot"), QStringLiteral("Float64"),
                                               QStringLiteral("-of"), QStringLiteral("GTiff"), asc, tif});
    runTool(QStringLiteral("gdal_translate"),
            {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("XYZ"), tif, xyz});
    return xyz;
}

std::vector<GridPoint> readXyz(const QString& path)
{
    std::vector<GridPoint> points;
    QFile f(path);
    f.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Runs of spaces count as one separator. A line without exactly three fields is skipped
        // silently, and a field that is no number becomes 0.
        if (fields.size() == 3) {
            points.push_back({fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble()});
        }
    }
    return points;
}

std::vector<int> readIds(const QString& path)
{
    std::vector<int> ids;
    QFile f(path);
    f.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // A blank line would otherwise convert to the id 0.
        if (!line.isEmpty()) {
            ids.push_back(line.toInt());
        }
    }
    return ids;
}

Xyz xyzOf(const tin::core::Point& p) { return {p.x(), p.y(), p.elevation()}; }

// A multiset keeps duplicates, so two points at one position do not pass for one. Coordinates are
// compared as exact doubles, with no tolerance.
std::multiset<Xyz> coordinates(const tin::core::PointSet& set)
{
    std::multiset<Xyz> result;
    for (const auto& p : set.allPoints()) {
        result.insert(xyzOf(*p));
    }
    return result;
}

std::multiset<Xyz> coordinates(const std::vector<GridPoint>& points)
{
    std::multiset<Xyz> result;
    for (const GridPoint& g : points) {
        result.insert({g.x, g.y, g.z});
    }
    return result;
}

std::shared_ptr<tin::core::Point> pointAt(const tin::core::PointSet& set, const GridPoint& g)
{
    // The loop returns at the first hit; when several points share the position, the others are
    // ignored.
    for (const auto& p : set.findPointsAt(tin::core::Point2D(g.x, g.y))) {
        return p;
    }
    return nullptr;
}

QPoint pixelOf(mvc::core::View* view, double x, double y) { return view->conv(QPointF(x, y)).toPoint(); }

void clickAt(mvc::core::View* view, const tin::core::Point& p, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(view, Qt::LeftButton, modifiers, pixelOf(view, p.x(), p.y()));
}

void moveTo(mvc::core::View* view, const tin::core::Point& p) { sendMove(view, pixelOf(view, p.x(), p.y())); }

void sendMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Qt expects NoButton as the button that caused a move; the buttons held during it go in the
    // next argument.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(widget, &move);
}

bool hasEdge(const tin::core::Tin& tin, const std::shared_ptr<tin::core::Point>& a,
             const std::shared_ptr<tin::core::Point>& b)
{
    for (const auto& t : tin.allTriangles()) {
        int hits = 0;
        for (int i = 0; i < 3; ++i) {
            // Corners are matched by object, not by coordinates, so a copy of a point is no hit.
            // If a and b are the same point, hits stays below 2 and the result is false.
            hits += (t->point(i) == a || t->point(i) == b) ? 1 : 0;
        }
        if (hits == 2) {
            return true;
        }
    }
    return false;
}

namespace {
using Side = std::pair<const tin::core::Point*, const tin::core::Point*>;
// Ordering the two ends gives a side the same key from both triangles that share it, whichever way
// each runs along it.
Side sideOf(const tin::core::Point* p, const tin::core::Point* q) { return p < q ? Side(p, q) : Side(q, p); }

std::map<Side, int> sideCounts(const tin::core::Tin& tin)
{
    std::map<Side, int> sides;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            // For i = 2 this asks for point(3), so the count relies on the index wrapping round to
            // the first corner.
            ++sides[sideOf(t->point(i).get(), t->point(i + 1).get())];
        }
    }
    return sides;
}

double angleAt(const tin::core::Point& v, const tin::core::Point& p, const tin::core::Point& q)
{
    const double a = std::atan2(p.y() - v.y(), p.x() - v.x());
    const double b = std::atan2(q.y() - v.y(), q.x() - v.x());
    double d = std::fabs(a - b);
    // Directions of 170 and -170 degrees differ by 340, which folds to the true angle of 20.
    if (d > M_PI) {
        d = 2 * M_PI - d;
    }
    return d;
}
} // namespace

int eulerCharacteristic(const tin::core::Tin& tin)
{
    std::set<const tin::core::Point*> vertices;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            vertices.insert(t->point(i).get());
        }
    }
    // Two triangles sharing a side give 4 - 5 + 2 = 1. Points that belong to no triangle are not
    // counted.
    return static_cast<int>(vertices.size()) - static_cast<int>(sideCounts(tin).size()) +
           static_cast<int>(tin.allTriangles().size());
}

bool hasBoundarySliver(const tin::core::Tin& tin)
{
    const std::map<Side, int> sides = sideCounts(tin);
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const tin::core::Point& p = *t->point(i);
            const tin::core::Point& q = *t->point(i + 1);
            const tin::core::Point& r = *t->point(i + 2);
            if (sides.at(sideOf(&p, &q)) != 1) {
                continue;
            }
            // Only the angles at the two ends of the boundary side are tested; a narrow angle at
            // r, opposite the side, does not count.
            if (angleAt(p, q, r) < M_PI / 180 || angleAt(q, p, r) < M_PI / 180) {
                return true;
            }
        }
    }
    return false;
}

} // namespace landforgetest
