/*
 * Shows an image in a widget and lets the user pick, select, drag and delete the source points of
 * its ground control points. The view owns one ImageItemController, whose dispatcher holds the
 * current selection helper; each kind of helper stands for one state of the interaction, and
 * updateSelectionHelper installs another. The points themselves live in the AddibleGcpTableModel,
 * so a selection is a set of row indices into that model and loses its meaning when rows are
 * removed. Signals and slots carry these index sets between the image view and the dialog's table.
 */
#pragma once

// The image view of the georeference dialog: the image in its own pixel
// coordinates (pixel column c, row r at (c, -r)), the source points of the
// ground control points, and their picking, selection and dragging.

#include "images/GcpTable.h"

#include "draw/OtherViewHelpers.h"
#include "mvc/mousetools/SelectionHelperT.h"
#include "mvc/mousetools/SelectionHelperDispatcher.h"
#include "mvc/view/PrimitiveView.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QMenu>
#include <QObject>
#include <QPoint>

#include <memory>
#include <unordered_set>
#include <vector>

class QAction;

namespace landforge {

class BackgroundImageItem;
class BackgroundImageItemController;
class BackgroundImageItemGeoreferenceDialog;

// Draws the source of every row (radius 3 pixels).
class GcpTableGeoreferenceViewHelper : public GeoreferenceViewHelper {
public:
    GcpTableGeoreferenceViewHelper(const std::vector<GcpTableRow>* rows, GeoreferenceView* view, const QPen& pen,
                                   const QBrush& brush);
    void paint(QPainter* painter, const QTransform& transform, const QRectF& rect) override;

private:
    // Not owned: the vector must outlive this helper. Pointing at the vector and not at its
    // elements keeps the pointer valid when rows are added or removed.
    const std::vector<GcpTableRow>* m_rows;
};

// Returns indices into rows, not copies, so the result holds only until rows are inserted or
// removed.
std::vector<std::size_t> findGcpSourcesInPolygon(const std::vector<GcpTableRow>& rows,
                                                 const tin::core::Polygon& polygon);
// The row whose source is nearest on the screen; throws "Empty GcpTable.".
std::size_t findNearestGcpSource(const std::vector<GcpTableRow>& rows, const QPointF& pos, const GeoreferenceView* view,
                                 bool* found = nullptr);

class GeoreferenceView : public mvc::view::PrimitiveView {
    Q_OBJECT

public:
    class ImageItemController;

    explicit GeoreferenceView(QWidget* parent);
    // Defined out of line because unique_ptr needs the complete ImageItemController to delete it,
    // and that class is defined only further down.
    ~GeoreferenceView() override;

    void setImage(BackgroundImageItem* item, AddibleGcpTableModel* model);
    void connectWithDialog(BackgroundImageItemGeoreferenceDialog* dialog);
    void fitToImage();
    std::vector<GcpTableRow>* gcpTableRows() const;
    ImageItemController* controller() const { return m_controller.get(); }
    BackgroundImageItem* backgroundImageItem() const { return m_item; }

    using PrimitiveView::conv;
    using PrimitiveView::rconv;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap drawModel() override;

    // Null in a new view. The view owns neither the item nor the model, so both must outlive their
    // use here.
    BackgroundImageItem* m_item = nullptr;
    AddibleGcpTableModel* m_model = nullptr;
    std::unique_ptr<ImageItemController> m_controller;
    bool m_fitted = false;
};

class GeoreferenceView::ImageItemController : public QObject {
    Q_OBJECT

public:
    using Indices = std::unordered_set<std::size_t>;
    using HelperBase = mvc::mousetools::SelectionHelperT<GeoreferenceView, GeoreferenceViewHelper>;

    struct SelectionData {
        QPoint pressPosition;
        Indices selectedIndices;
        std::vector<QPointF> selectedPoints;
    };

    class SelectionHelper : public HelperBase {
    public:
        explicit SelectionHelper(ImageItemController* controller);
        explicit SelectionHelper(const SelectionHelper* previous);
        ImageItemController* controller() const { return m_controller; }
        // These accessors are const yet hand out mutable references: constness covers the
        // shared_ptr, not the SelectionData behind it.
        QPoint& pressPosition() const { return m_data->pressPosition; }
        Indices& selectedIndices() const { return m_data->selectedIndices; }
        std::vector<QPointF>& selectedPoints() const { return m_data->selectedPoints; }
        virtual void selectPoints(const Indices& indices);
        void updateSelectedPoints() const;

    protected:
        // The overlays of the helpers: sources, then the selection and the
        // figure the helper shows.
        void addOverlays(bool selection, const tin::core::Rect* box, const std::vector<QPointF>* moved,
                         const tin::core::Polygon* polygon);

    private:
        ImageItemController* m_controller;
        // Shared, so that a helper and the one built from it can refer to the same selection while
        // the first is being replaced.
        std::shared_ptr<SelectionData> m_data;
    };

    // Overrides nothing but the move handler, so a press that comes before any mouse move gets
    // only the base class's behaviour.
    class InitSelectionHelper : public SelectionHelper {
    public:
        using SelectionHelper::SelectionHelper;
        HelperBase* mouseMoveEvent(QMouseEvent* event, GeoreferenceView* view) override;
    };

    class WaitingSelectionHelper : public SelectionHelper {
    public:
        explicit WaitingSelectionHelper(const SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, GeoreferenceView* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, GeoreferenceView* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, GeoreferenceView* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, GeoreferenceView* view) override;
        void selectPoints(const Indices& indices) override;

    private:
        // Kept in the helper and not in SelectionData, so it starts from false whenever a waiting
        // helper is built.
        bool pressed = false;
        tin::core::Rect boundingRect;
    };

    class PointsInRectangleSelectionHelper : public SelectionHelper {
    public:
        explicit PointsInRectangleSelectionHelper(const SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, GeoreferenceView* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, GeoreferenceView* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, GeoreferenceView* view) override;

    private:
        void toggleInside();
        tin::core::Polygon polygon;
    };

    class TranslationSelectionHelper : public SelectionHelper {
    public:
        explicit TranslationSelectionHelper(const SelectionHelper* previous);
        HelperBase* mouseMoveEvent(QMouseEvent* event, GeoreferenceView* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, GeoreferenceView* view) override;

    protected:
        void doFinishSelection(GeoreferenceView* view) override;

    private:
        // Separate from the shared selectedPoints, so that start positions and dragged positions
        // can exist side by side during the drag.
        std::vector<QPointF> movedPoints;
        tin::core::Rect boundingRect;
    };

    // Overrides no event handler: while it is installed, mouse and keys in the image view get the
    // base class's behaviour.
    class DestinationOperationWaitingSelectionHelper : public SelectionHelper {
    public:
        explicit DestinationOperationWaitingSelectionHelper(const SelectionHelper* previous);
    };

    ImageItemController(GeoreferenceView* view, BackgroundImageItem* item, AddibleGcpTableModel* model);
    ~ImageItemController() override;

    void connectWithDialog(BackgroundImageItemGeoreferenceDialog* dialog);
    GeoreferenceView* view() const { return m_view; }
    AddibleGcpTableModel* gcpTableModel() const { return m_model; }
    // The address of the model's own vector. Writing through it changes the table's data without
    // going through setData, so attached item views hear nothing of it from the model.
    std::vector<GcpTableRow>* gcpTableRows() const { return &m_model->rows(); }
    SelectionHelper* selectionHelper() const { return m_helpers.helper(); }
    QAction* deletePointsAction() const { return m_deleteAction; }
    void showContextMenu(const QPoint& globalPos);
    std::vector<GeoreferenceViewHelper*> viewHelpers() const;

    // The view's events go to the current helper through it.
    mvc::mousetools::SelectionHelperDispatcher<SelectionHelper>& selectionHelpers() { return m_helpers; }
    void updateSelectionHelper(HelperBase* helper) { m_helpers.install(helper); }

signals:
    void gcpDefined();
    void selectedIndexChanged(const std::unordered_set<std::size_t>& indices);

public slots:
    void selectPoints(const std::unordered_set<std::size_t>& indices);
    void updateTableSelection(const std::unordered_set<std::size_t>& indices);
    void deletePoints();
    void startGcpSelect(const QPointF& point);

private:
    // The view owns this controller, so the back pointer stays valid for as long as the controller
    // is in use.
    GeoreferenceView* m_view;
    BackgroundImageItem* m_item;
    AddibleGcpTableModel* m_model;
    BackgroundImageItemController* m_mainController;
    // Null in a new controller; code that uses it must allow for a dialog that is not connected
    // yet.
    BackgroundImageItemGeoreferenceDialog* m_dialog = nullptr;
    QMenu m_menu;
    QAction* m_deleteAction;
    // The view draws the current helper's overlays (viewHelpers()).
    mvc::mousetools::SelectionHelperDispatcher<SelectionHelper> m_helpers;
};

} // namespace landforge
