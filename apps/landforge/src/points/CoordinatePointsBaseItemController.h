#pragma once

// The controller of the point items: the selection of points, its selection
// helpers and the undoable point commands.

#include "mousetools/MainViewSelectionHelperT.h"
#include "points/CoordinatePointsBaseItem.h"

#include "mvc/core/ModelItemController.h"
#include "tin/core/Point.h"
#include "tin/core/Polygon.h"

#include <QPoint>
#include <QUndoCommand>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QAction;
class QDialog;
class QInputEvent;
class QWidget;

namespace landforge {

class CoordinatePointsBaseItemController : public mvc::core::ModelItemControllerT<CoordinatePointsBaseItem> {
    Q_OBJECT

public:
    using PointPtr = std::shared_ptr<tin::core::Point>;
    using PointPtrSet = std::unordered_set<PointPtr>;
    using HelperBase = mvc::mousetools::MainViewSelectionHelperBase;

    // The data the selection helpers hand on to each other.
    struct SelectionData {
        tin::core::Polygon polygon;
        std::vector<PointPtr> selectedPoints;
        std::vector<tin::core::Point> newPoints;
        QPoint pressPosition;
    };

    // Base of the controller's selection helpers; a helper built from
    // another one takes over its data.
    class SelectionHelper : public MainViewSelectionHelperT<CoordinatePointsBaseItemController> {
    public:
        explicit SelectionHelper(CoordinatePointsBaseItemController* controller);
        explicit SelectionHelper(const SelectionHelper* previous);
        ~SelectionHelper() override;

        void reset();
        tin::core::Polygon& polygon() const { return m_data->polygon; }
        std::vector<PointPtr>& selectedPoints() const { return m_data->selectedPoints; }
        std::vector<tin::core::Point>& newPoints() const { return m_data->newPoints; }
        QPoint& pressPosition() const { return m_data->pressPosition; }

    protected:
        void doFinishSelection(mvc::core::View* view) override;

    private:
        std::shared_ptr<SelectionData> m_data;
    };

    // Idle: any press starts a rectangle.
    class VoidSelectionHelper : public SelectionHelper {
    public:
        using SelectionHelper::SelectionHelper;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
    };

    // A click box or a dragged rectangle.
    class PointsInRectangleSelectionHelper : public SelectionHelper {
    public:
        explicit PointsInRectangleSelectionHelper(const SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;
    };

    // A polygon drawn vertex by vertex, with a trailing vertex under the
    // mouse.
    class PointsInPolygonSelectionHelper : public SelectionHelper {
    public:
        explicit PointsInPolygonSelectionHelper(const SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        tin::core::Point2D m_lastFixed;
    };

    // Adds (or, with add false, removes) points of a target item; undo takes
    // back exactly what the redo changed.
    class PointsCommand : public QUndoCommand {
    public:
        PointsCommand(const PointPtrSet& points, CoordinatePointsBaseItem* target, bool add);
        void redo() override;
        void undo() override;

    private:
        void apply(bool add);
        PointPtrSet m_points;
        std::vector<PointPtr> m_changed;
        CoordinatePointsBaseItem* m_target;
        bool m_add;
    };
    class AddPointsCommand : public PointsCommand {
    public:
        AddPointsCommand(const PointPtrSet& points, CoordinatePointsBaseItem* target);
    };
    class RemovePointsCommand : public PointsCommand {
    public:
        RemovePointsCommand(const PointPtrSet& points, CoordinatePointsBaseItem* target);
    };

    class EditPointsElevationCommand : public QUndoCommand {
    public:
        EditPointsElevationCommand(const PointPtrSet& points, double elevation, CoordinatePointsBaseItem* item);
        void redo() override;
        void undo() override;

    private:
        std::unordered_map<PointPtr, tin::core::Point> m_points;
        double m_elevation;
        CoordinatePointsBaseItem* m_item;
    };

    class SetViewSettingCommand : public QUndoCommand {
    public:
        SetViewSettingCommand(const CoordinatePointsBaseItemViewSetting& setting, CoordinatePointsBaseItemView* view);
        void redo() override;
        void undo() override;

    private:
        CoordinatePointsBaseItemViewSetting m_new;
        CoordinatePointsBaseItemViewSetting m_old;
        CoordinatePointsBaseItemView* m_view;
    };

    explicit CoordinatePointsBaseItemController(const CoordinatePointsBaseItem* item);
    ~CoordinatePointsBaseItemController() override;

    const PointPtrSet& selection() const;
    PointPtrSet& selection();
    void clearSelection();
    // Clears the selection for a plain left-button mouse event, then toggles
    // the points inside the current helper's polygon (three vertices at
    // least).
    void selectPointsInPolygon(const QInputEvent* event, mvc::core::View* view);

    void pushAddPointsCommand(const PointPtrSet& points, CoordinatePointsBaseItem* target);
    void pushRemovePointsCommand(const PointPtrSet& points);
    void pushEditPointsElevationCommand(const PointPtrSet& points, double elevation);

    SelectionHelper* currentSelectionHelper() const;
    void resetSelectionHelper();
    // Installs the helper made from the current one.
    void installSelectionHelper(SelectionHelper* helper);
    QAction* polygonSelectAction() const;
    QAction* selectAllPointsAction() const;

    QDialog* propertyDialog(QWidget* parent) override;

public slots:
    void polygonSelect();
    void selectAllPoints();

private:
    void handlePropertyDialogAccepted(QDialog* dialog) override;

    PointPtrSet m_selection;
    QAction* m_polygonSelectAction;
    QAction* m_selectAllPointsAction;
};

} // namespace landforge
