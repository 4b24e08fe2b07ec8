#pragma once

// The controller of a background image: moving, rotating and scaling the
// image with the mouse (one undo step per drag), the placement dialog, and
// the ground-control-point mode of the main view while the georeference
// dialog is open.

#include "images/GcpTable.h"
#include "images/GeoreferenceDialog.h"
#include "mousetools/MainViewSelectionHelperT.h"

#include "gdalimg/GdalImageSetting.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/util/MainViewHelperI.h"
#include "tin/core/Point.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"

#include <QBrush>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QUndoCommand>

#include <memory>
#include <unordered_set>
#include <vector>

class QAction;

namespace gdalimg {
class GdalImage;
}
namespace guimisc {
namespace restorer {
class CursorChanger;
}
} // namespace guimisc

namespace landforge {

class BackgroundImageItem;
using GcpIndices = std::unordered_set<std::size_t>;

class BackgroundImageItemController : public mvc::core::ModelItemControllerT<BackgroundImageItem> {
    Q_OBJECT

public:
    using HelperBase = mvc::mousetools::MainViewSelectionHelperBase;

    // What the modes hand on to each other.
    struct SelectionData {
        QPoint pressPosition;
        GcpIndices selectedIndices;
        std::vector<tin::core::Point> selectedPoints;
    };

    class SelectionHelper : public MainViewSelectionHelperT<BackgroundImageItemController> {
    public:
        explicit SelectionHelper(BackgroundImageItemController* controller);
        explicit SelectionHelper(const SelectionHelper* previous);
        ~SelectionHelper() override;

        QPoint& pressPosition() const { return m_data->pressPosition; }
        GcpIndices& selectedIndices() const { return m_data->selectedIndices; }
        std::vector<tin::core::Point>& selectedPoints() const { return m_data->selectedPoints; }
        virtual void selectPoints(const GcpIndices& indices);

    protected:
        // selectedPoints from the rows of selectedIndices (the open dialog's).
        void updateSelectedPoints() const;

    private:
        std::shared_ptr<SelectionData> m_data;
    };

    class WaitingSelectionHelper : public SelectionHelper {
    public:
        using SelectionHelper::SelectionHelper;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
    };

    // Base of the three drags: the setting at the press, the live preview and
    // the one command at the release.
    class DragSelectionHelper : public SelectionHelper {
    public:
        DragSelectionHelper(const SelectionHelper* previous, const QString& cursorFile);
        ~DragSelectionHelper() override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;

    protected:
        // The setting for the mouse position, from a copy of startSetting.
        virtual gdalimg::GdalImageSetting settingAt(const QPoint& mouse, mvc::core::View* view) const = 0;
        gdalimg::GdalImageSetting startSetting;

    private:
        std::unique_ptr<guimisc::restorer::CursorChanger> m_cursorChanger;
    };

    class TranslationSelectionHelper : public DragSelectionHelper {
    public:
        explicit TranslationSelectionHelper(const SelectionHelper* previous);

    protected:
        gdalimg::GdalImageSetting settingAt(const QPoint& mouse, mvc::core::View* view) const override;
    };

    class RotationSelectionHelper : public DragSelectionHelper {
    public:
        explicit RotationSelectionHelper(const SelectionHelper* previous);

    protected:
        gdalimg::GdalImageSetting settingAt(const QPoint& mouse, mvc::core::View* view) const override;
    };

    class ScalingSelectionHelper : public DragSelectionHelper {
    public:
        explicit ScalingSelectionHelper(const SelectionHelper* previous);

    protected:
        gdalimg::GdalImageSetting settingAt(const QPoint& mouse, mvc::core::View* view) const override;

    private:
        QRectF startBoundingBox;
    };

    // The ground-control-point modes of the main view.
    class SourceOperationWaitingSelectionHelper : public SelectionHelper {
    public:
        explicit SourceOperationWaitingSelectionHelper(const SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;
        void selectPoints(const GcpIndices& indices) override;

    private:
        bool pressed = false;
        tin::core::Rect boundingRect;
    };

    class AddGcpSelectionHelper : public SelectionHelper {
    public:
        explicit AddGcpSelectionHelper(const SelectionHelper* previous);
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;
    };

    class GcpPointsInRectangleSelectionHelper : public SelectionHelper {
    public:
        explicit GcpPointsInRectangleSelectionHelper(const SelectionHelper* previous);
        ~GcpPointsInRectangleSelectionHelper() override;
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        void toggleInside();
        tin::core::Polygon polygon;
    };

    class GcpTranslationSelectionHelper : public SelectionHelper {
    public:
        explicit GcpTranslationSelectionHelper(const SelectionHelper* previous);
        ~GcpTranslationSelectionHelper() override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;

    protected:
        void doFinishSelection(mvc::core::View* view) override;

    private:
        std::vector<tin::core::Point> movedPoints;
        tin::core::Rect boundingRect;
    };

    // Sets a placement on the image; undo sets back the one it had when the
    // command was made, unless an old placement is given.
    class SetSettingCommand : public QUndoCommand {
    public:
        SetSettingCommand(const gdalimg::GdalImageSetting& setting, gdalimg::GdalImage* image);
        SetSettingCommand(const gdalimg::GdalImageSetting& setting, const gdalimg::GdalImageSetting& old,
                          gdalimg::GdalImage* image);
        ~SetSettingCommand() override;
        void undo() override;
        void redo() override;

    private:
        gdalimg::GdalImageSetting m_new;
        gdalimg::GdalImageSetting m_old;
        gdalimg::GdalImage* m_image;
    };

    explicit BackgroundImageItemController(const BackgroundImageItem* item);
    ~BackgroundImageItemController() override;

    void addCustomMenuItems(QMenu* menu) override;
    void addToolBarButtons(QToolBar* toolBar) override;
    QDialog* propertyDialog(QWidget* parent) override;

    void pushSetSettingCommand(const gdalimg::GdalImageSetting& setting);
    // Pushes the fit of the dialog as one command from the placement the
    // image had when the dialog opened; nothing when there is no fit.
    void applyFittedSetting(BackgroundImageItemGeoreferenceDialog* dialog);
    BackgroundImageItemGeoreferenceDialog* createGeoreferenceDialog(QWidget* parent);
    // Leaves the ground-control-point mode; the dialog goes at the next
    // return to the event loop.
    void closeGeoreferenceDialog();
    BackgroundImageItemGeoreferenceDialog* georeferenceDialog() const { return m_georeferenceDialog; }
    std::vector<GcpTableRow>* gcpTableRows() const;
    AddibleGcpTableModel* gcpTableModel() const;
    QAction* georeferenceAction() const { return m_georeferenceAction; }
    SelectionHelper* currentSelectionHelper() const;
    void installSelectionHelper(SelectionHelper* helper);

signals:
    void gcpDefined(const QPointF& point);
    void selectedIndexChanged(const GcpIndices& indices);

public slots:
    void selectPoints(const GcpIndices& indices);
    void showGeoreferenceDialog();
    void startGcpSelect();

private:
    void handlePropertyDialogAccepted(QDialog* dialog) override;

    QAction* m_georeferenceAction;
    QPointer<BackgroundImageItemGeoreferenceDialog> m_georeferenceDialog;
};

// Draws the destination of every row on the main view (radius 3 pixels).
class GcpTableMainViewHelper : public mvc::util::MainViewHelperI {
public:
    GcpTableMainViewHelper(const std::vector<GcpTableRow>* rows, mvc::core::View* view, const QPen& pen,
                           const QBrush& brush);
    void paint(QPainter* painter, const QTransform& transform, const QRectF& rect) override;

private:
    const std::vector<GcpTableRow>* m_rows;
};

// Screen geometry of the destination points.
std::vector<std::size_t> findGcpDestinationsInPolygon(const std::vector<GcpTableRow>& rows,
                                                      const tin::core::Polygon& polygon);
// The row whose destination is nearest on the screen to the pixel position;
// throws "Empty GcpTable." for no rows; found is false when nothing is near.
std::size_t findNearestGcpDestination(const std::vector<GcpTableRow>& rows, const QPointF& pos,
                                      const mvc::core::View* view, bool* found = nullptr);
tin::core::Rect boundingRectOf(const std::vector<tin::core::Point>& points);
// Whether the press at p (pixels) hits the selection box: a diamond of dx by
// dy pixels around a single point, the box itself or a diamond around a
// narrow box. Works on any view with conv and rconv.
template <class V>
bool hitsSelection(const tin::core::Rect& box, const QPoint& p, int dx, int dy, bool several, const V* view);
bool hitsSelectionGeometry(const tin::core::Rect& box, const QPointF& q, double dx, double dy, bool several);

template <class V>
bool hitsSelection(const tin::core::Rect& box, const QPoint& p, int dx, int dy, bool several, const V* view)
{
    if (!box.isValid()) {
        return false;
    }
    const QPointF q = view->rconv(QPointF(p));
    const QPointF corner = view->rconv(QPointF(p + QPoint(dx, dy)));
    return hitsSelectionGeometry(box, q, corner.x() - q.x(), corner.y() - q.y(), several);
}

} // namespace landforge
