#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <QMenu>
#include <QRectF>
#include <QVector>

#include "crosssectionwindow/CrossSectionLhTableItemController.h"
#include "draw/OtherViewHelpers.h"
#include "mvc/view/PrimitiveView.h"

namespace landforge {

class CrossSectionDialog;
class CrossSectionItem;
class CrossSectionLhTableModel;
class GeoDataPolylineItem;

using PolylineIntersectionLs = std::unordered_map<GeoDataPolylineItem*, std::vector<double>>;

// The length-height profile of one cross section: grid and labelled axes in
// a plot area below and right of the label margins, the profile on the
// edited TIN (black, its ends marked), on the base TIN (dark gray, dotted)
// and under a running brush stroke (magenta), and where the checked geodata
// polylines cross the section. Its one item (the section and the table's
// rows) takes the mouse and key events through its controller, which selects
// points (CrossSectionLhTableItem.h); the overlays of the controller's helper
// are painted over the profile. The view reads the window's data sets at
// each paint.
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

    using LhTableItem = CrossSectionLhTableItem;
    using LhTableItemController = CrossSectionLhTableItemController;
    // Null until setLhTable.
    LhTableItem* lhTableItem() const { return m_item.get(); }
    // The rows the current selection helper holds (none without an item).
    CrossSectionRowIndices selectedRows() const;
    QMenu* contextMenu();
    // The label margins of the plot area in pixels, from the painter's font.
    int leftMargin() const;
    int topMargin() const;
    // The squeeze of the picture into the plot area right of and below the
    // label margins.
    QTransform plotTransform() { return modifyTransform(); }
    // Fits the view to the current profile (each axis on its own).
    void fitToProfile();
    // The boxes of the tick labels of both axes drawn at the last paint.
    const QVector<QRectF>& axisLabelBoxes() const { return m_labelBoxes; }

public slots:
    // The rows selected in the table, handed to the selection helper.
    void selectPoints(const CrossSectionRowIndices& indices);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QTransform modifyTransform() override;
    QPixmap drawModel() override;

private:
    void paintProfile(QPainter* painter);
    void drawGrid(QPainter* painter, const QRectF& plot);
    void drawAxes(QPainter* painter, const QRectF& plot);
    void drawPolylineLs(QPainter* painter, double plotTop);

    std::unique_ptr<LhTableItem> m_item;
    std::vector<CrossSectionLhTableRow>* m_rows = nullptr;
    const std::vector<CrossSectionLhTableRow>* m_original = nullptr;
    const std::vector<CrossSectionLhTableRow>* m_auxiliary = nullptr;
    const PolylineIntersectionLs* m_polylineLs = nullptr;

    bool m_showGridX = true;
    bool m_showGridY = true;
    double m_gridWidthX = 1.0;
    double m_gridWidthY = 1.0;
    bool m_showBase = true;
    QVector<QRectF> m_labelBoxes;
};

} // namespace landforge
