#pragma once

// The points from which the TIN of a create-mode project is built, with
// their breaklines, the TIN creation (boundary slivers removed, optional
// thinning by the simplifier program) and the controller's create-mode
// commands.

#include "points/BreaklineItem.h"
#include "points/CoordinatePointsBaseItem.h"
#include "points/TinSimplifier.h"

#include "tin/core/Tin.h"

#include <QCoreApplication>
#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace mvc {
namespace proj {
class Project;
}
} // namespace mvc

namespace landforge {

// One pass of the boundary sliver rule: the triangles with a boundary edge
// whose least angle at a vertex touching a boundary edge is under 1 degree
// are listed, then removed.
std::vector<std::shared_ptr<tin::core::Triangle>> collectSliverBoundaryTriangles(tin::core::Tin& tin);
// The sliver rule until no boundary triangle is a sliver: the same result as
// repeated passes until the count stays, found through a worklist over the
// neighbours of removed triangles.
void removeSliverBoundaryTriangles(tin::core::Tin& tin);

// The breaklines of the set become the segments of the chains, the set is
// triangulated (its convex hull bounds the TIN) and the boundary slivers are
// removed. The points keep their ids.
tin::core::Tin triangulatePointsForTin(tin::core::PointSet* set,
                                       const std::vector<const BreaklineItem::Points*>& chains);

class CoordinatePointsForTinItem : public CoordinatePointsBaseItem {
    Q_OBJECT

public:
    // The "TIN Creation Setting" dialog: whether to thin the TIN and with
    // which values, and a trial run of the simplifier.
    class TinShrinkSettingDialog : public QDialog {
        Q_DECLARE_TR_FUNCTIONS(CoordinatePointsForTinItem_TinShrinkSettingDialog)

    public:
        TinShrinkSettingDialog(const tin::core::Tin* tin, mvc::proj::Project* project, QWidget* parent);
        ~TinShrinkSettingDialog() override;

        void setting(bool* execute, double* interval, int* subDivision, double* minArea, double* threshold1,
                     double* threshold2, double* threshold3) const;
        // A threshold whose "Enable" box is off is -1.
        void condition(double* interval, int* subDivision, double* minArea, double* threshold1, double* threshold2,
                       double* threshold3) const;

        // Runs the simplifier once with the current values and shows the
        // point counts before and after.
        void check();

    private:
        struct Form;
        const tin::core::Tin* m_tin;
        TinSimplifier m_simplifier;
        std::unique_ptr<Form> m_form;
    };

    explicit CoordinatePointsForTinItem(mvc::core::ModelItem* parent);
    ~CoordinatePointsForTinItem() override;

    std::vector<BreaklineItem*> breaklineItems() const;
    // A breakline child for an attach command: its row is taken back out.
    BreaklineItem* createBreaklineItem(const QString& caption, BreaklineItem::Points* points);
    // Triangulates the points with the breaklines, removes the boundary
    // slivers and asks for the thinning. None after the warning on an empty
    // set and after Cancel; failures of the triangulation or of the
    // simplifier throw.
    std::optional<tin::core::Tin> createTinFromPoints();

    void loadFromProjectMainFile(const QDomElement& element) override;
    void saveToProjectMainFile(QXmlStreamWriter* writer) override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;
};

class CoordinatePointsForTinItemView : public CoordinatePointsBaseItemView {
public:
    explicit CoordinatePointsForTinItemView(const CoordinatePointsForTinItem* item);
    ~CoordinatePointsForTinItemView() override;
};

CoordinatePointsForTinItemView* coordinatePointsForTinItemView(mvc::core::ModelItem* item);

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
