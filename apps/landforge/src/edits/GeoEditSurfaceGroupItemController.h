#pragma once

// The controller of the surface edits: a path drawn on the main view made
// into a path edit with the selected mold, the brush edits, the mold
// browser and the undoable commands that add and delete edits.

#include "edits/GeoEditSurfaceGroupItem.h"
#include "mousetools/MainViewSelectionHelperT.h"
#include "mousetools/VoidSelectionHelperT.h"

#include "mvc/core/ModelItemController.h"
#include "tin/core/Point.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"

#include <QPoint>
#include <QPointer>
#include <QUndoCommand>

#include <memory>
#include <unordered_set>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWidget;

namespace landforge {

class GeoEditSurfaceItemI;
class GeoEditSurfaceGroupItemControllerBrushEditSettingDialog;
class MoldItem;
class MoldsContainerBrowser;
class ReadOnlyTinItem;

class GeoEditSurfaceGroupItemController : public mvc::core::ModelItemControllerT<GeoEditSurfaceGroupItem> {
    Q_OBJECT

public:
    using HelperBase = mvc::mousetools::MainViewSelectionHelperBase;

    // Working data that passes from helper to helper.
    struct HelperData {
        std::vector<tin::core::Point> points;
        tin::core::Polygon outline;
        QPoint pressPosition;
        // The pending brush edit: the refined, raised or lowered triangles,
        // the triangles of the edited TIN they replace, the points the edit
        // made itself, and the brush square.
        tin::core::Tin addedTin;
        tin::core::Tin removedTin;
        std::unordered_set<const tin::core::Point*> ownPoints;
        tin::core::Rect brushRect;
    };

    class SelectionHelper : public MainViewSelectionHelperT<GeoEditSurfaceGroupItemController> {
    public:
        explicit SelectionHelper(GeoEditSurfaceGroupItemController* controller);
        // Takes over the previous helper's point list, outline and press
        // position.
        explicit SelectionHelper(SelectionHelper* previous);
        ~SelectionHelper() override;

        std::vector<tin::core::Point>& points() const { return m_data->points; }
        tin::core::Polygon& outline() const { return m_data->outline; }
        QPoint& pressPosition() const { return m_data->pressPosition; }
        bool keepActive() const { return m_keepActive; }
        HelperData& data() const { return *m_data; }
        // The square of the brush size around the point.
        void updateBrushRect(const tin::core::Point& p);
        virtual bool hasPendingBrushEdit() const { return false; }

    protected:
        void doFinishSelection(mvc::core::View* view) override;
        bool m_keepActive = false;

    private:
        std::shared_ptr<HelperData> m_data;
    };

    using VoidSelectionHelper = VoidSelectionHelperT<SelectionHelper>;

    // Picks the path of a new path edit: clicks add vertices (elevation of
    // the edited TIN), a trailing vertex follows the cursor, Return or a
    // double click finishes, Escape clears (and ends on an empty path).
    class PathSelectionHelper : public SelectionHelper {
    public:
        explicit PathSelectionHelper(SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
        void updateOutline();

    private:
        // The point under the pixel position with the elevation of the edited
        // TIN there (or of its vertex nearest on screen); false when there is
        // no elevation to take.
        bool pointAt(const QPoint& pos, mvc::core::View* view, tin::core::Point* p) const;
        tin::core::Point m_lastClicked{0, 0, 0.0};
    };

    // Brushing with the button up: the square follows the cursor, Return
    // repairs the border and commits the pending edit, Escape drops it.
    class BrushWaitingSelectionHelper : public SelectionHelper {
    public:
        explicit BrushWaitingSelectionHelper(SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
        bool hasPendingBrushEdit() const override { return !data().addedTin.empty(); }
        void repairPeriphery();
    };

    // Brushing with the left button held: every stretch swept is applied.
    class BrushSelectionHelper : public SelectionHelper {
    public:
        explicit BrushSelectionHelper(SelectionHelper* previous);
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;
        bool hasPendingBrushEdit() const override { return !data().addedTin.empty(); }

    private:
        // A stretch of the stroke (end set) leaves the points on the square
        // at its end to the next stretch or the final square, which cover
        // them, so that a point on the border between two changes once.
        void apply(const tin::core::Polygon& polygon, bool raise, const tin::core::Point* end = nullptr);
        bool takeOutAndRefine(const tin::core::Polygon& polygon);
        void raiseOrLower(const tin::core::Polygon& polygon, bool raise, const tin::core::Point* end);
        void levelOff(const tin::core::Polygon& polygon, const tin::core::Point* end);
        void subdivideAndModifyElevation(const std::shared_ptr<tin::core::Point>& p, double z);
    };

    // Attaches an edit at the front of the group and applies it: a built
    // edit through its stored triangles, a new path edit through
    // mergeInto. Owns the edit while it is not attached. A merge that fails
    // is recorded (failed()); the command shows no message itself.
    class AttachChildAtFrontAndSetTinCommand : public QUndoCommand {
    public:
        AttachChildAtFrontAndSetTinCommand(const QString& text, GeoEditSurfaceItemI* item,
                                           GeoEditSurfaceGroupItem* group, bool built);
        ~AttachChildAtFrontAndSetTinCommand() override;
        void redo() override;
        void undo() override;
        bool built() const { return m_built; }
        bool failed() const { return m_failed; }
        void setSkipRedo(bool skip) { m_skipRedo = skip; }

    private:
        GeoEditSurfaceItemI* m_item;
        GeoEditSurfaceGroupItem* m_group;
        bool m_built;
        bool m_skipRedo = false;
        bool m_attached = false;
        bool m_failed = false;
    };

    // Detaches every edit and makes the edited TIN a copy of the base TIN;
    // undo puts the edits back in order and the edited TIN as it was.
    class DeleteAllChildItemsCommand : public QUndoCommand {
    public:
        DeleteAllChildItemsCommand(const QString& text, GeoEditSurfaceGroupItem* group);
        ~DeleteAllChildItemsCommand() override;
        void redo() override;
        void undo() override;

    private:
        GeoEditSurfaceGroupItem* m_group;
        std::vector<mvc::core::ModelItem*> m_items;
        tin::core::Tin m_baseTin;
        tin::core::Tin m_previousTin;
        bool m_attached = true;
    };

    explicit GeoEditSurfaceGroupItemController(const GeoEditSurfaceGroupItem* item);
    ~GeoEditSurfaceGroupItemController() override;

    GeoEditSurfaceGroupItem* groupItem() const { return item(); }
    MoldsContainerBrowser* moldsContainerBrowser() const;
    // The mold selected in the browser, or null.
    MoldItem* selectedMoldItem() const;
    // The item of the edited TIN.
    ReadOnlyTinItem* tinItem() const;
    ReadOnlyTinItem* baseTinItem() const;
    SelectionHelper* currentSelectionHelper() const;

    QAction* addAction() const { return m_addAction; }
    QAction* geoEditSurfaceAction() const { return m_geoEditSurfaceAction; }
    QAction* deleteAllAction() const { return m_deleteAllAction; }
    QAction* addByBrushingAction() const { return m_addByBrushingAction; }
    QAction* setBrushAction() const { return m_setBrushAction; }

    bool batchApply() const { return m_batchApply; }
    void setBatchApply(bool enabled);
    double brushSize() const { return m_brushSize; }
    double brushEditUnit() const { return m_brushEditUnit; }
    double brushLimit() const { return m_brushLimit; }
    bool brushLimitEnabled() const { return m_brushLimitEnabled; }
    bool brushLevelOff() const { return m_brushLevelOff; }

    GeoEditSurfaceGroupItemControllerBrushEditSettingDialog* createBrushSettingDialog(QWidget* parent);
    void takeBrushSettings(const GeoEditSurfaceGroupItemControllerBrushEditSettingDialog* dialog);

    // A new path edit from the finished path and the selected mold.
    void createGeoEditSurfaceFromPath(const std::vector<tin::core::Point>& points);
    // A new brush edit from the committed TINs.
    void addBrushEdit(const tin::core::Tin& addedTin, const tin::core::Tin& removedTin);

    void addCustomMenuItems(QMenu* menu) override;
    void appendAddActionToMenu(QMenu* menu) const override;
    void installSelectionHelper(SelectionHelper* helper);
    SelectionHelper* voidSelectionHelper();

signals:
    void batchApplyEnabled(bool enabled);
    void brushEditAddedTinChanged(const tin::core::Tin* addedTin, const tin::core::Tin* removedTin);

public slots:
    void polylineSelect();
    void regionBrush();
    void showBrushEditSettingDialog();
    void deleteAllChildItemsSilently() override;

private:
    // Runs the command once; pushes it when it applied its edit.
    void runAndPush(AttachChildAtFrontAndSetTinCommand* command);

    QPointer<MoldsContainerBrowser> m_browser;
    QAction* m_addAction;
    QAction* m_geoEditSurfaceAction;
    QAction* m_deleteAllAction;
    QAction* m_addByBrushingAction;
    QAction* m_setBrushAction;
    bool m_batchApply = false;
    double m_brushSize = 5.0;
    double m_brushEditUnit = 0.1;
    double m_brushLimit = 0.0;
    bool m_brushLimitEnabled = false;
    bool m_brushLevelOff = false;
};

// The vertex of the edited TIN nearest on the screen to the pixel position
// (first the nearest triangle, then its nearest corner). Throws
// RuntimeException "Empty Tin." for a TIN without triangles; null when the
// search square can grow no further.
std::shared_ptr<tin::core::Point> nearestTinVertex(const tin::core::Tin& tin, const QPoint& pos,
                                                   const mvc::core::View* view);

} // namespace landforge
