#pragma once

// The controller of the points for the TIN: elevation edits, removal,
// new points and breaklines drawn on the main view, and Create TIN.

#include "points/BreaklineItem.h"
#include "points/CoordinatePointsBaseItemController.h"
#include "points/CoordinatePointsForTinItem.h"

#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;

namespace landforge {

class CoordinatePointsForTinItemController : public CoordinatePointsBaseItemController {
    Q_OBJECT

public:
    // Draws a breakline over existing points.
    class BreaklineSelectionHelper : public SelectionHelper {
    public:
        explicit BreaklineSelectionHelper(const SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        CoordinatePointsForTinItemController* forTin() const;
        PointPtr m_lastFixed;
    };

    // Collects clicked new points.
    class NewPointsSelectionHelper : public SelectionHelper {
    public:
        explicit NewPointsSelectionHelper(const SelectionHelper* previous);
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
        HelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        CoordinatePointsForTinItemController* forTin() const;
    };

    explicit CoordinatePointsForTinItemController(const CoordinatePointsForTinItem* item);
    ~CoordinatePointsForTinItemController() override;

    CoordinatePointsForTinItem* forTinItem() const;
    void addBreaklineFromPoints(const std::vector<PointPtr>& path);

    void addCustomMenuItems(QMenu* menu) override;
    void appendAddActionToMenu(QMenu* menu) const override;

    QAction* editElevationAction() const;
    QAction* removeAction() const;
    QAction* addNewPointsAction() const;
    QAction* addBreaklineAction() const;
    QAction* createTinAction() const;

public slots:
    void editPointsElevation();
    void removeSelectedPoints();
    void startNewPointsAddition();
    void startBreaklineAddition();
    void addNewPoints();
    void addBreakline();
    void createTin();

private:
    struct Actions;
    std::unique_ptr<Actions> m_actions;
};

} // namespace landforge
