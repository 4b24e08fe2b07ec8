// Output shapes of fish, trees and stones, and cell values as cell and node
// arrays.
#include "tracer/Engine.h"

#include <solver/FloatingPoint.h>

#include <cmath>

namespace tracer {

using solver::single;

// Fills 2 * n + 3 points around (px, py) for a body along (ax, ay); the arrays must hold that many
// and n must be at least 1. The direction is not normalised, so it should have length 1 or the
// outline is scaled.
void FISH_OUTLINE(double px, double py, double ax, double ay, double L, double t, int n, FArray1<double>& outlineX,
                  FArray1<double>& outlineY)
{
    // A fish of no length is drawn as a point, not as a NaN outline.
    if (L == 0.0) {
        for (int k = 1; k <= 2 * n + 3; ++k) {
            outlineX(k) = px;
            outlineY(k) = py;
        }
        return;
    }
    const double d = single(1.8f) * L;
    const double w = d / 20.0;
    const double A = single(0.6f) * w;
    const double k = single(6.283184f) / (single(2.2f) * L);
    const double q = single(6.283184f) / d;
    const double head = 0.25 * d;
    // The body runs from -0.375 d to 0.25 d. With L = 1, d is 1.8, the range is -0.675 to 0.45,
    // and n = 10 gives a step of 0.1125.
    const double s = (head + 0.375 * d) / n;
    // Sideways swing of the body line at time t. The factor head - m makes it 0 at the head and
    // largest at the tail.
    const auto lateral = [&](double m) { return A * std::sin((t - single(2.2f) * (head - m)) * k) * (head - m) / L; };
    // At the head q * m is about 1.5708, where the cosine is almost 0, so both sides meet in a
    // tip.
    const auto halfWidth = [&](double m) { return std::fabs(std::cos(q * m)) * w; };
    const auto put = [&](int index, double m, double e) {
        outlineX(index) = px + ax * m - ay * e;
        outlineY(index) = py + ay * m + ax * e;
    };
    // One side from tail to head, points 1 to n + 1. The next loop returns along the other side,
    // points n + 2 to 2 * n + 2, and the last point repeats the first to close the shape.
    for (int p = 0; p <= n; ++p) {
        const double m = -0.375 * d + p * s;
        put(p + 1, m, lateral(m) - halfWidth(m));
    }
    for (int p = 0; p <= n; ++p) {
        const double m = head - p * s;
        put(n + 2 + p, m, lateral(m) + halfWidth(m));
    }
    outlineX(2 * n + 3) = outlineX(1);
    outlineY(2 * n + 3) = outlineY(1);
}

namespace {

void placeTreeShape(const Model& m, int i, int j, const FArray1<double>& shapeX, const FArray1<double>& shapeHeight,
                    int points, FArray1<double>& polyX, FArray1<double>& polyY)
{
    const double H = m.treeHeightFactor(i, j) * m.vegeHeight;
    for (int p = 1; p <= points; ++p) {
        // Scales the template so that height treeShapeTop becomes H; tree_aspect changes the width
        // alone. With top 10, H 5 and aspect 1.5, a shape point at x 2 lands 1.5 beside treeX.
        polyX(p) = m.treeX(i, j) + shapeX(p) * H / m.treeShapeTop * m.tree_aspect;
        polyY(p) = m.treeY(i, j) + shapeHeight(p) * H / m.treeShapeTop;
    }
}

} // namespace

void TREE_STEM_POLYGONS(Model& m, int i, int j)
{
    placeTreeShape(m, i, j, m.stemShapeX, m.stemShapeHeight, m.stemShapePoints, m.stemPolyX, m.stemPolyY);
}

void TREE_LEAF_POLYGONS(Model& m, int i, int j)
{
    placeTreeShape(m, i, j, m.crownShape1X, m.crownShape1Height, m.crownShape1Points, m.crown1PolyX, m.crown1PolyY);
    placeTreeShape(m, i, j, m.crownShape2X, m.crownShape2Height, m.crownShape2Points, m.crown2PolyX, m.crown2PolyY);
    placeTreeShape(m, i, j, m.crownShape3X, m.crownShape3Height, m.crownShape3Points, m.crown3PolyX, m.crown3PolyY);
}

void GRAVEL_POLYGONS(Model& m, int i, int j)
{
    // One scale for both axes keeps the stone's proportions; a shape y equal to gravelShapeMaxY
    // lands r above gravelY.
    const double r = m.gravelDiamFactor(i, j) * m.graDiam;
    for (int p = 1; p <= m.gravelShapePoints; ++p) {
        m.gravelPolyX(p) = m.gravelX(i, j) + m.gravelShapeX(p) * r / m.gravelShapeMaxY;
        m.gravelPolyY(p) = m.gravelY(i, j) + m.gravelShapeY(p) * r / m.gravelShapeMaxY;
    }
}

// Drops the first row and column of the offset layout, so that cell (1, 1) is taken from work(2,
// 2).
void INNER_CELLS(int nx, int ny, const FArray2<double>& work, FArray2<double>& cell)
{
    cell.fill(0.0);
    for (int j = 1; j <= ny - 1; ++j)
        for (int i = 1; i <= nx - 1; ++i) cell(i, j) = work(i + 1, j + 1);
}

// A node gets the mean of the cells that touch it: four inside, two on an edge, one at a corner.
// work and node must be different arrays, since node is cleared first.
void CELL_TO_NODE(int nx, int ny, const FArray2<double>& work, FArray2<double>& node)
{
    node.fill(0.0);
    for (int j = 2; j <= ny - 1; ++j)
        for (int i = 2; i <= nx - 1; ++i)
            node(i, j) = (work(i, j) + work(i + 1, j) + work(i, j + 1) + work(i + 1, j + 1)) * 0.25;
    for (int i = 2; i <= nx - 1; ++i) {
        node(i, 1) = (work(i, 2) + work(i + 1, 2)) * 0.5;
        node(i, ny) = (work(i, ny) + work(i + 1, ny)) * 0.5;
    }
    for (int j = 2; j <= ny - 1; ++j) {
        node(1, j) = (work(2, j) + work(2, j + 1)) * 0.5;
        node(nx, j) = (work(nx, j) + work(nx, j + 1)) * 0.5;
    }
    node(1, 1) = work(2, 2);
    node(nx, 1) = work(nx, 2);
    node(1, ny) = work(2, ny);
    node(nx, ny) = work(nx, ny);
}

} // namespace tracer
