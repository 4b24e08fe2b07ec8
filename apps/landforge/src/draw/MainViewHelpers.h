#pragma once

// The overlays of the main view: markers, lines, polygons, rectangles,
// texts, arcs and angles, edges and the coloured faces of a TIN.

#include "draw/ViewHelpersT.h"

#include "mvc/core/View.h"
#include "tin/core/Edge.h"
#include "tin/core/Point.h"
#include "tin/core/Triangle.h"

#include <memory>
#include <vector>

namespace guimisc {
namespace colormapper {
class ColorMapper;
class ElevationColorMapper;
} // namespace colormapper
} // namespace guimisc
namespace tin {
namespace core {
class Tin;
}
} // namespace tin

namespace landforge {

using PointsMainViewHelper = PointsViewHelperT<mvc::core::View, tin::core::Point>;
using PolygonMainViewHelper = PolygonViewHelperT<mvc::core::View>;
using RectMainViewHelper = RectViewHelperT<mvc::core::View>;
using TextMainViewHelper = TextViewHelperT<mvc::core::View, tin::core::Point2DI>;
template <class P>
using PolylineMainViewHelperT = PolylineViewHelperT<mvc::core::View, P>;

// Lines of edges (point1 to point2), all in one drawLines call.
template <class E>
class EdgesMainViewHelperT : public mvc::util::MainViewHelperI {
public:
    EdgesMainViewHelperT(const std::vector<E>& edges, mvc::core::View* view, const QPen& pen, const QBrush& brush)
        : MainViewHelperI(view, pen, brush), m_edges(edges)
    {}

    void paint(QPainter* painter, const QTransform&, const QRectF&) override
    {
        if (m_edges.empty()) {
            return;
        }
        QVector<QLineF> lines;
        lines.reserve(static_cast<int>(m_edges.size()));
        for (const E& e : m_edges) {
            lines << QLineF(view()->conv(worldPoint(e->point1())), view()->conv(worldPoint(e->point2())));
        }
        guimisc::restorer::QPainterPenBrushChanger changer(painter, pen(), brush());
        painter->drawLines(lines);
    }

private:
    // A copy: callers pass lists made for the call.
    const std::vector<E> m_edges;
};

class EdgesMainViewHelper : public mvc::util::MainViewHelperI {
public:
    EdgesMainViewHelper(const std::vector<tin::core::Edge*>& edges, mvc::core::View* view, const QPen& pen);
    EdgesMainViewHelper(const std::vector<tin::core::Edge*>& edges, mvc::core::View* view, const QPen& pen,
                        const QBrush& brush);
    ~EdgesMainViewHelper() override;
    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override;

private:
    std::unique_ptr<mvc::util::MainViewHelperI> m_inner;
};

// A polyline over points or shared points, with an optional group size.
class PolylineMainViewHelper : public mvc::util::MainViewHelperI {
public:
    using SharedPoints = std::vector<std::shared_ptr<tin::core::Point>>;
    using Points = std::vector<tin::core::Point>;

    PolylineMainViewHelper(const SharedPoints& points, mvc::core::View* view, const int* groupSize = nullptr);
    PolylineMainViewHelper(const SharedPoints& points, mvc::core::View* view, const QPen& pen, const QBrush& brush,
                           const int* groupSize = nullptr);
    PolylineMainViewHelper(const Points& points, mvc::core::View* view, const int* groupSize = nullptr);
    PolylineMainViewHelper(const Points& points, mvc::core::View* view, const QPen& pen,
                           const int* groupSize = nullptr);
    PolylineMainViewHelper(const Points& points, mvc::core::View* view, const QPen& pen, const QBrush& brush,
                           const int* groupSize = nullptr);
    ~PolylineMainViewHelper() override;
    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override;

private:
    std::unique_ptr<mvc::util::MainViewHelperI> m_inner;
};

// The sweep, in sixteenths of a degree, that an arc helper draws for a
// measured counter-clockwise sweep in degrees and an arc mode (0 measured,
// 1 counter-clockwise, 2 clockwise, 3 shorter, 4 longer).
int arcSweep16(double sweepDegrees, int arcMode);

// An arc around the centre from the first arm towards the second; the
// first arm sets the radius.
class ArcMainViewHelper : public mvc::util::MainViewHelperI {
public:
    ArcMainViewHelper(const tin::core::Point2DI& center, const tin::core::Point2DI& p1, const tin::core::Point2DI& p2,
                      mvc::core::View* view, const QPen& pen, const QBrush& brush);
    void setArcMode(int mode) { m_arcMode = mode; }
    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override;

private:
    const tin::core::Point2DI& m_center;
    const tin::core::Point2DI& m_p1;
    const tin::core::Point2DI& m_p2;
    int m_arcMode = 0;
};

// The shorter arc between two arms and its label in degrees, outside the arc.
class AngleMainViewHelper : public mvc::util::MainViewHelperI {
public:
    AngleMainViewHelper(const tin::core::Point2DI& vertex, const tin::core::Point2DI& p1, const tin::core::Point2DI& p2,
                        mvc::core::View* view, const QPen& pen);
    AngleMainViewHelper(const tin::core::Point2DI& vertex, const tin::core::Point2DI& p1, const tin::core::Point2DI& p2,
                        mvc::core::View* view, const QPen& pen, const QBrush& brush);
    void setFontSize(int size) { m_fontSize = size; }
    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override;

    // The signed angle in [-180, 180) from the first arm to the second.
    static double signedAngle(const tin::core::Point2DI& vertex, const tin::core::Point2DI& p1,
                              const tin::core::Point2DI& p2);

private:
    const tin::core::Point2DI& m_vertex;
    const tin::core::Point2DI& m_p1;
    const tin::core::Point2DI& m_p2;
    int m_fontSize = 12;
    int m_decimals = 2;
};

// Draws the triangles of the TIN that meet the drawn area, each filled with
// the mean of its vertices' elevation colours, with black edges when
// drawEdges is true.
void paintTin(QPainter* painter, const QTransform& transform, const QRectF& drawnArea, const tin::core::Tin& tin,
              const guimisc::colormapper::ElevationColorMapper& mapper, mvc::core::View* view, bool drawEdges);
// paintTin with the colours of a continuous colour map (the elevation
// mapper's own map is one).
void paintTinColors(QPainter* painter, const QRectF& drawnArea, const tin::core::Tin& tin,
                    const guimisc::colormapper::ColorMapper& colors, mvc::core::View* view, bool drawEdges);
void paintTinFaces(QPainter* painter, const QTransform& transform, const QRectF& drawnArea, const tin::core::Tin& tin,
                   const guimisc::colormapper::ElevationColorMapper& mapper, mvc::core::View* view);
// The triangles that paintTinColors draws for the drawn area, in its order.
std::vector<std::shared_ptr<tin::core::Triangle>> tinTrianglesToPaint(const QRectF& drawnArea,
                                                                      const tin::core::Tin& tin);
// Draws the triangles [first, last) of that list as paintTinColors does:
// painted in turn, parts of the list give the same pixels as the whole.
void paintTinTriangles(QPainter* painter, const std::shared_ptr<tin::core::Triangle>* first,
                       const std::shared_ptr<tin::core::Triangle>* last,
                       const guimisc::colormapper::ColorMapper& colors, mvc::core::View* view, bool drawEdges);

// The TIN with its colours; edges when "graphics/show_tin_edges" is set.
class TinMainViewHelper : public mvc::util::MainViewHelperI {
public:
    TinMainViewHelper(const tin::core::Tin& tin, mvc::core::View* view,
                      const guimisc::colormapper::ElevationColorMapper& mapper);
    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override;

private:
    const tin::core::Tin& m_tin;
    const guimisc::colormapper::ElevationColorMapper& m_mapper;
};

} // namespace landforge
