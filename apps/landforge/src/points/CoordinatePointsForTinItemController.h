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
    // A helper that gathers points for an addition: Return adds them and
    // ends the selection, Escape drops them; both hand over to the idle
    // helper.
    class AdditionSelectionHelper : public SelectionHelper {
    public:
        using SelectionHelper::SelectionHelper;
        HelperBase* keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;

    protected:
        CoordinatePointsForTinItemController* forTin() const;
        // Adds what the helper gathered, ends the selection and hands over
        // to the idle helper.
        HelperBase* addAndFinish(mvc::core::View* view);

    private:
        virtual void add() = 0;
    };

    // Draws a breakline over existing points.
    class BreaklineSelectionHelper : public AdditionSelectionHelper {
    public:
        explicit BreaklineSelectionHelper(const SelectionHelper* previous);
        HelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        void add() override;
        PointPtr m_lastFixed;
    };

    // Collects clicked new points.
    class NewPointsSelectionHelper : public AdditionSelectionHelper {
    public:
        explicit NewPointsSelectionHelper(const SelectionHelper* previous);
        HelperBase* mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
        HelperBase* mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;

    private:
        void add() override;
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
