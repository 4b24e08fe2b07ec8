#pragma once

#include "draw/OtherViewHelpers.h"

#include <QColor>

#include <vector>

class QPainter;
class QRectF;
class QTransform;

namespace landforge {

class DetailView;
class MoldItem;

// Draws a mold over a visible area: the grid (fine at the grid widths,
// coarse at five times them), the dashed cross through the base point (or
// through (0, 0) without vertices) and the profile.
class MoldProfilePainter {
public:
    // transform maps (L, H) to pixels; area is the visible area with its y
    // axis flipped, as the views give it.
    void paint(QPainter* painter, const QTransform& transform, const QRectF& area, const MoldItem* item) const;

    bool showBasePoint = true;
    bool showGrid = true;
    double gridWidthL = 1.0;
    double gridWidthH = 1.0;
};

// The painter of a mold item: frame, profile and the overlays of the
// controller's current selection helper.
class MoldItemView {
public:
    explicit MoldItemView(MoldItem* item);
    virtual ~MoldItemView();

    void paintAll(QPainter* painter, const QTransform& transform, const QRectF& drawnArea);
    void paint(QPainter* painter, const QTransform& transform, const QRectF& drawnArea);
    void setDefaultColors();
    void setColors(const QColor& line, const QColor& fill);
    void setShowGrid(bool show);
    void setGridWidths(double l, double h);
    double gridWidthL() const { return m_painter.gridWidthL; }
    double gridWidthH() const { return m_painter.gridWidthH; }
    DetailView* detailView() const;
    std::vector<MoldDetailViewHelperI*>& overlayHelpers() { return m_overlays; }

private:
    std::vector<MoldDetailViewHelperI*> m_overlays;
    MoldItem* m_item;
    MoldProfilePainter m_painter;
    QColor m_lineColor = Qt::black;
    QColor m_fillColor = Qt::white;
};

// The overlay of a mold item on the detail view: its profile and base-point
// cross, without grid.
class MoldMoldDetailViewHelper : public MoldDetailViewHelperI {
public:
    MoldMoldDetailViewHelper(MoldItem* item, DetailView* view);
    ~MoldMoldDetailViewHelper() override;
    void paint(QPainter* painter, const QTransform& transform, const QRectF& area) override;

private:
    MoldItem* m_item;
    MoldProfilePainter m_painter;
};

} // namespace landforge
