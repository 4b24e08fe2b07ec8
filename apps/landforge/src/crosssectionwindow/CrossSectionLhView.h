#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QMenu>

#include "draw/OtherViewHelpers.h"
#include "mvc/view/PrimitiveView.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

namespace landforge {

class CrossSectionDialog;
class CrossSectionItem;
class CrossSectionLhTableModel;
class GeoDataPolylineItem;

using CrossSectionRowIndices = std::unordered_set<std::vector<CrossSectionLhTableRow>::size_type>;
using PolylineIntersectionLs = std::unordered_map<GeoDataPolylineItem*, std::vector<double>>;

// The length-height profile of one cross section: grid and labelled axes in
// a plot area below and right of the label margins, the profile on the
// edited TIN (black, its ends marked), on the base TIN (dark gray, dotted)
// and under a running brush stroke (magenta), and where the checked geodata
// polylines cross the section. Points are selected by a click or a dragged
// rectangle (Shift toggles); a right click offers "Enable Points" and
// "Disable Points"; the slope overlay marks the slopes between enabled rows.
// The view reads the window's data sets at each paint.
class CrossSectionLhView : public mvc::view::PrimitiveView {
    Q_OBJECT

public:
    explicit CrossSectionLhView(QWidget* parent);
    ~CrossSectionLhView() override;

    void setLhTable(CrossSectionItem* item, CrossSectionLhTableModel* model, std::vector<CrossSectionLhTableRow>* rows);
    void setOriginalLhTable(const std::vector<CrossSectionLhTableRow>* rows) { m_original = rows; }
    void setAuxiliaryLhTable(const std::vector<CrossSectionLhTableRow>* rows) { m_auxiliary = rows; }
    void setPolylineIntersectionLs(const PolylineIntersectionLs* ls) { m_polylineLs = ls; }
    void connectTableSelection(CrossSectionDialog* dialog);

    void setGridWidthX(double width) { m_gridWidthX = width; }
    void setGridWidthY(double width) { m_gridWidthY = width; }
    void setShowGridX(bool show) { m_showGridX = show; }
    void setShowGridY(bool show) { m_showGridY = show; }
    void setShowBaseTin(bool show) { m_showBase = show; }
    void setShowDetail(bool show);

    const CrossSectionRowIndices& selectedRows() const { return m_selected; }
    QMenu* contextMenu() { return &m_menu; }
    // The squeeze of the picture into the plot area right of and below the
    // label margins.
    QTransform plotTransform() { return modifyTransform(); }
    // Fits the view to the current profile (each axis on its own).
    void fitToProfile();

public slots:
    // The rows selected in the table, mirrored into the view.
    void selectPoints(const CrossSectionRowIndices& indices);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QTransform modifyTransform() override;
    QPixmap drawModel() override;

private:
    void paintProfile(QPainter* painter);
    void drawGrid(QPainter* painter, const QRectF& plot);
    void drawAxes(QPainter* painter, const QRectF& plot);
    void drawPolylineLs(QPainter* painter, double plotTop);
    void setPointsEnabled(bool enabled);
    // Selects the rows inside the rectangle (model coordinates), or toggles
    // them; reports the selection to the table.
    void selectInRect(const QRectF& rect, bool toggle);
    void rebuildSelectedPoints();
    void reportSelection();

    CrossSectionItem* m_item = nullptr;
    CrossSectionLhTableModel* m_model = nullptr;
    std::vector<CrossSectionLhTableRow>* m_rows = nullptr;
    const std::vector<CrossSectionLhTableRow>* m_original = nullptr;
    const std::vector<CrossSectionLhTableRow>* m_auxiliary = nullptr;
    const PolylineIntersectionLs* m_polylineLs = nullptr;
    CrossSectionDialog* m_dialog = nullptr;

    bool m_showGridX = true;
    bool m_showGridY = true;
    double m_gridWidthX = 1.0;
    double m_gridWidthY = 1.0;
    bool m_showBase = true;
    bool m_showSlope = false;

    CrossSectionRowIndices m_selected;
    std::vector<QPointF> m_selectedPoints;
    tin::core::Polygon m_rubberBand;
    bool m_dragging = false;
    QPoint m_pressPosition;
    QMenu m_menu;
    PointsCrossSectionLhViewHelper m_selectedHelper;
    PolygonCrossSectionLhViewHelper m_rubberBandHelper;
    std::unique_ptr<MultipleSlopeCrossSectionLhViewHelper> m_slopeHelper;
};

} // namespace landforge
