// Reshaping a path edit through the real main window: vertex drags on the
// offscreen main view, added and deleted vertices, batch apply, the overlap
// rules, the path table and the guide labels. Volumes are checked against
// the swept trapezoid (4 square metres times the path length plus the two
// end wedges the merge keeps), TINs as sets of coordinate triples.

#include "EditsTestSupport.h"

#include "edits/GeoEditSurfaceItemController.h"
#include "edits/PathEditGuides.h"
#include "edits/PathPropertyDialog.h"

#include "guimisc/MultiCellOperableTableView.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QUndoStack>

using namespace landforgetest;
using landforge::GeoEditSurfaceItem;
using landforge::GeoEditSurfaceItemController;
using landforge::ReferenceLine;
using tin::core::Point;

namespace {

using Path = std::vector<std::array<double, 3>>;

Path plain(const std::vector<Point>& path)
{
    Path p;
    for (const Point& v : path) {
        p.push_back({v.x(), v.y(), v.elevation()});
    }
    return p;
}

class PathEditJourney : public TrapezoidMoldEditor {
protected:
    // The newest edit made the current item of the model.
    GeoEditSurfaceItem* select(std::size_t i = 0)
    {
        auto edit = dynamic_cast<GeoEditSurfaceItem*>(ed.group()->edits().at(i));
        ed.window()->model()->select(edit);
        return edit;
    }
    static GeoEditSurfaceItemController* controllerOf(GeoEditSurfaceItem* edit)
    {
        return static_cast<GeoEditSurfaceItemController*>(edit->controller());
    }
    void press(double x, double y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(ed.view(), Qt::LeftButton, m, ed.pixel(x, y));
    }
    void release(double x, double y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(ed.view(), Qt::LeftButton, m, ed.pixel(x, y));
    }
    void drag(QPointF from, QPointF to)
    {
        press(from.x(), from.y());
        move(ed.view(), ed.pixel((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        move(ed.view(), ed.pixel(to.x(), to.y()));
        release(to.x(), to.y());
    }
    // Triggers the action and answers the message boxes it shows.
    QStringList trigger(QAction* action, int boxes = 1)
    {
        DialogScript script;
        for (int i = 0; i < boxes; ++i) {
            script.box(QMessageBox::Ok);
        }
        action->trigger();
        EXPECT_TRUE(script.done());
        return script.texts;
    }
};

} // namespace

// Dragging the second vertex 10 m further along the path re-applies the edit
// as one undo step; undo gives back the path and the terrain exactly, redo
// the same triangles again.
TEST_F(PathEditJourney, DragVertexIsOneUndoableEdit)
{
    QUndoStack* stack = w.undoStack();
    ed.drawPath({{30, 50}, {70, 50}});
    GeoEditSurfaceItem* edit = select();
    const std::set<Triple> before = triangleSet(ed.edited());
    const Volumes v0 = ed.vol();
    EXPECT_NEAR(v0.cut, 160.0 + 2 * kEndWedge, 1e-9 * 160.0);
    const int count = stack->count();

    drag({70, 50}, {80, 50});
    ASSERT_EQ(stack->count(), count + 1);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Edit GeoEdit 1 (Add)"));
    EXPECT_EQ(plain(edit->path()), (Path{{30, 50, 0}, {80, 50, 0}}));
    const Volumes v1 = ed.vol();
    // 4 square metres times the 10 m the path grew; the end wedges stay.
    EXPECT_NEAR(v1.cut - v0.cut, 40.0, 1e-9 * 200.0);
    EXPECT_NEAR(v1.cut, 200.0 + 2 * kEndWedge, 1e-9 * 200.0);
    EXPECT_NEAR(v1.fill, 0.0, 1e-9);
    const std::set<const tin::core::Triangle*> applied = objects(ed.edited());
    const std::set<Triple> after = triangleSet(ed.edited());

    stack->undo();
    EXPECT_EQ(plain(edit->path()), (Path{{30, 50, 0}, {70, 50, 0}}));
    EXPECT_EQ(plain(controllerOf(edit)->path()), plain(edit->path()));
    EXPECT_EQ(triangleSet(ed.edited()), before);
    EXPECT_NEAR(ed.vol().cut, v0.cut, 1e-9 * 160.0);

    stack->redo();
    EXPECT_EQ(objects(ed.edited()), applied);
    EXPECT_EQ(triangleSet(ed.edited()), after);
    EXPECT_NEAR(ed.vol().cut, v1.cut, 1e-9 * 200.0);
    EXPECT_EQ(plain(controllerOf(edit)->path()), (Path{{30, 50, 0}, {80, 50, 0}}));

    // Dragging the vertex back undoes the growth through a second command.
    drag({80, 50}, {70, 50});
    EXPECT_EQ(stack->count(), count + 2);
    EXPECT_EQ(triangleSet(ed.edited()), before);
}

// Return ends the drawn path at its last clicked vertex, wherever the mouse
// has gone since: the vertex that follows the cursor is not added.
TEST_F(PathEditJourney, ReturnEndsThePathAtTheLastClick)
{
    ed.controller()->addAction()->trigger();
    for (const QPointF& p : {QPointF(30, 50), QPointF(70, 50)}) {
        move(ed.view(), ed.pixel(p.x(), p.y()));
        QTest::mouseClick(ed.view(), Qt::LeftButton, Qt::NoModifier, ed.pixel(p.x(), p.y()));
    }
    move(ed.view(), ed.pixel(60, 70));
    QTest::keyClick(ed.view(), Qt::Key_Return);
    QTest::keyClick(ed.view(), Qt::Key_Escape);
    QTest::keyClick(ed.view(), Qt::Key_Escape);
    ASSERT_EQ(ed.group()->edits().size(), 1u);
    EXPECT_EQ(plain(select()->path()), (Path{{30, 50, 0}, {70, 50, 0}}));
}

// Changing the older of two overlapping edits is refused before anything
// happens; moving a path onto a newer edit is refused after the merge.
// Both leave the item, the terrain and the undo stack as they were.
TEST_F(PathEditJourney, OverlapRulesRefuseChanges)
{
    QUndoStack* stack = w.undoStack();
    ed.drawPath({{30, 50}, {70, 50}});
    ed.drawPath({{50, 20}, {50, 80}});
    GeoEditSurfaceItem* older = select(1);
    const std::set<Triple> terrain = triangleSet(ed.edited());
    const int count = stack->count();
    const QString refused = QStringLiteral("GeoEdit 1 (Add) is overlapped with GeoEdit 2 (Add).");
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        press(70, 50);
        release(70, 50);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.texts, QStringList{refused});
    }
    GeoEditSurfaceItemController* c = controllerOf(older);
    for (QAction* a : {c->addPointAction(), c->deletePointsAction(), c->replaceMoldAction()}) {
        EXPECT_EQ(trigger(a), QStringList{refused}) << a->text().toStdString();
    }
    EXPECT_EQ(stack->count(), count);
    EXPECT_EQ(triangleSet(ed.edited()), terrain);
    // The newer one can be changed.
    select(0);
    drag({50, 80}, {50, 85});
    EXPECT_EQ(stack->count(), count + 1);
}

TEST_F(PathEditJourney, MovingOntoNewerEditIsRefused)
{
    QUndoStack* stack = w.undoStack();
    ed.drawPath({{30, 50}, {70, 50}});
    ed.drawPath({{30, 20}, {70, 20}});
    GeoEditSurfaceItem* older = select(1);
    const std::set<Triple> terrain = triangleSet(ed.edited());
    const Path path = plain(older->path());
    const std::set<Triple> added = triangleSet(*older->addedTin());
    const int count = stack->count();
    DialogScript script;
    script.box(QMessageBox::Ok);
    drag({70, 50}, {60, 21});
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.texts, QStringList{QStringLiteral("Edited GeoEdit 1 (Add) is overlapped with GeoEdit 2 (Add).")});
    EXPECT_EQ(stack->count(), count);
    EXPECT_EQ(triangleSet(ed.edited()), terrain);
    EXPECT_EQ(plain(older->path()), path);
    EXPECT_EQ(plain(controllerOf(older)->path()), path);
    EXPECT_EQ(triangleSet(*older->addedTin()), added);
    // The edit still comes out whole: deleting it gives the newer edit alone.
    DialogScript yes;
    yes.box(QMessageBox::Yes);
    controllerOf(older)->deleteMe();
    EXPECT_EQ(ed.captions(), QStringList{QStringLiteral("GeoEdit 2 (Add)")});
    stack->undo();
    EXPECT_EQ(triangleSet(ed.edited()), terrain);
}

// Rubber-band selection and deletion of vertices, and the warnings that
// leave the path, the terrain and the stack alone.
TEST_F(PathEditJourney, DeleteVerticesAndWarnings)
{
    QUndoStack* stack = w.undoStack();
    ed.drawPath({{20, 50}, {40, 50}, {60, 50}, {80, 50}});
    GeoEditSurfaceItem* edit = select();
    GeoEditSurfaceItemController* c = controllerOf(edit);
    const int count = stack->count();
    EXPECT_EQ(trigger(c->deletePointsAction()), QStringList{QStringLiteral("No point is selected.")});

    // A rubber band around the two middle vertices; with batch apply on the
    // closed path keeps too few vertices.
    auto band = [&] {
        press(35, 45);
        move(ed.view(), ed.pixel(50, 50));
        move(ed.view(), ed.pixel(65, 55));
        release(65, 55);
    };
    band();
    EXPECT_EQ(c->helper()->selectedIndices(), (std::unordered_set<std::size_t>{1, 2}));
    c->batchApplyAction()->setChecked(true);
    c->closePathAction()->trigger();
    EXPECT_TRUE(c->closed());
    EXPECT_EQ(trigger(c->deletePointsAction()), QStringList{QStringLiteral("Too many points are selected.")});
    EXPECT_EQ(c->helper()->path().size(), 4u);
    c->revertEditAction()->trigger();
    EXPECT_FALSE(c->closed());
    c->batchApplyAction()->setChecked(false);
    EXPECT_EQ(stack->count(), count);

    // Open: two of four go, as one edit.
    band();
    c->deletePointsAction()->trigger();
    EXPECT_EQ(stack->count(), count + 1);
    EXPECT_EQ(plain(edit->path()), (Path{{20, 50, 0}, {80, 50, 0}}));
    EXPECT_NEAR(ed.vol().cut, 4.0 * 60 + 2 * kEndWedge, 1e-9 * 240.0);

    const std::set<Triple> terrain = triangleSet(ed.edited());
    press(80, 50);
    release(80, 50);
    const int now = stack->count();
    EXPECT_EQ(trigger(c->deletePointsAction()), QStringList{QStringLiteral("No point can be further deleted.")});
    EXPECT_EQ(trigger(c->closePathAction()), QStringList{QStringLiteral("The number of vertex is insufficient.")});
    c->helper()->path().clear();
    EXPECT_EQ(trigger(c->addPointAction()), QStringList{QStringLiteral("The path has no vertex to add a point to.")});
    c->revertEditAction()->trigger();
    EXPECT_EQ(stack->count(), now);
    EXPECT_EQ(triangleSet(ed.edited()), terrain);
    EXPECT_EQ(plain(c->path()), plain(edit->path()));
}

// The resting helper's hit test of a selection, in world units: a diamond of
// half-diagonal 3 around one vertex; the bounding box when it is wider and
// higher than 6, else a diamond around its centre.
TEST_F(PathEditJourney, WaitingHitTests)
{
    ed.drawPath({{45, 49}, {55, 51}, {70, 50}, {70, 60}});
    GeoEditSurfaceItemController* c = controllerOf(select());
    using Waiting = GeoEditSurfaceItemController::WaitingSelectionHelper;
    auto waitingWith = [&](std::unordered_set<std::size_t> selected) {
        GeoEditSurfaceItemController::SelectionHelper* h = c->helper();
        h->selectedIndices() = selected;
        h->refreshSelectedPoints();
        auto waiting = new Waiting(h);
        c->installHelper(waiting);
        return waiting;
    };
    struct Case {
        std::unordered_set<std::size_t> selected;
        QPointF press;
        bool hit;
    };
    const std::vector<Case> cases = {
        {{2}, {72.9, 50}, true},      {{2}, {73.1, 50}, false},    {{2}, {70, 47.1}, true},
        {{2}, {71.5, 51.6}, false},   {{0, 1}, {50, 52.9}, true},  {{0, 1}, {50, 53.1}, false},
        {{0, 1}, {54.9, 50}, true},   {{0, 1}, {55.1, 50}, false}, {{1, 3}, {60, 58}, true},
        {{1, 3}, {69.9, 51.1}, true}, {{1, 3}, {54.9, 55}, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(waitingWith(k.selected)->hitsSelection(k.press), k.hit) << k.press.x() << ", " << k.press.y();
    }
    // A press on the selection starts a drag; Shift always a rubber band.
    waitingWith({2});
    press(72.75, 50);
    EXPECT_TRUE(dynamic_cast<GeoEditSurfaceItemController::TranslationSelectionHelper*>(c->helper()));
    waitingWith({2});
    press(70, 50, Qt::ShiftModifier);
    EXPECT_TRUE(dynamic_cast<GeoEditSurfaceItemController::PointsInRectangleSelectionHelper*>(c->helper()));
}

// With batch apply, an added and dragged vertex change nothing until
// "Apply Edit" pushes one command; Escape drops pending changes; batch apply
// cannot be switched off while something is pending.
TEST_F(PathEditJourney, BatchApply)
{
    QUndoStack* stack = w.undoStack();
    ed.drawPath({{30, 20}, {70, 20}});
    ed.drawPath({{30, 50}, {70, 50}});
    GeoEditSurfaceItem* other = dynamic_cast<GeoEditSurfaceItem*>(ed.group()->edits()[1]);
    GeoEditSurfaceItem* edit = select();
    GeoEditSurfaceItemController* c = controllerOf(edit);
    c->batchApplyAction()->setChecked(true);
    EXPECT_TRUE(controllerOf(other)->batchApplyAction()->isChecked());
    const std::set<Triple> terrain = triangleSet(ed.edited());
    const int count = stack->count();

    c->addPointAction()->trigger();
    move(ed.view(), ed.pixel(50, 50.25));
    QTest::mouseClick(ed.view(), Qt::LeftButton, Qt::NoModifier, ed.pixel(50, 50.25));
    ASSERT_EQ(c->path().size(), 3u);
    EXPECT_EQ(c->path()[1].x(), 50.0);
    drag({50, 50.25}, {50, 56});
    EXPECT_EQ(c->path()[1].y(), 56.0);
    EXPECT_EQ(stack->count(), count);
    EXPECT_EQ(edit->path().size(), 2u);
    EXPECT_EQ(triangleSet(ed.edited()), terrain);
    EXPECT_TRUE(c->applyEditAction()->isEnabled());

    // Switching it off now is refused in every path edit of the group.
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        c->batchApplyAction()->setChecked(false);
        EXPECT_EQ(script.texts, QStringList{QStringLiteral(
                                    "The selected item has already been edited. Apply or revert before disabling "
                                    "batch apply.")});
    }
    EXPECT_TRUE(c->batchApplyAction()->isChecked());
    EXPECT_TRUE(controllerOf(other)->batchApplyAction()->isChecked());
    EXPECT_TRUE(ed.controller()->batchApply());

    c->applyEditAction()->trigger();
    EXPECT_EQ(stack->count(), count + 1);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Edit GeoEdit 2 (Add)"));
    EXPECT_EQ(plain(edit->path()), plain(c->path()));
    EXPECT_FALSE(c->applyEditAction()->isEnabled());
    EXPECT_NE(triangleSet(ed.edited()), terrain);

    // Escape before applying reverts to the item's path.
    const Path applied = plain(edit->path());
    drag({50, 56}, {50, 58});
    EXPECT_EQ(c->path()[1].y(), 58.0);
    QTest::keyClick(ed.view(), Qt::Key_Escape);
    EXPECT_EQ(plain(c->path()), applied);
    EXPECT_EQ(stack->count(), count + 1);

    stack->undo();
    EXPECT_EQ(triangleSet(ed.edited()), terrain);
    EXPECT_EQ(plain(c->path()), (Path{{30, 50, 0}, {70, 50, 0}}));
    c->batchApplyAction()->setChecked(false);
    EXPECT_FALSE(controllerOf(other)->batchApplyAction()->isChecked());
}

// The path table: lengths and slopes from the previous vertex, five
// decimals, slopes typed for all rows, Cancel and OK.
TEST_F(PathEditJourney, PathTable)
{
    QUndoStack* stack = w.undoStack();
    ed.drawPath({{30, 50}, {70, 50}});
    GeoEditSurfaceItem* edit = select();
    GeoEditSurfaceItemController* c = controllerOf(edit);
    c->helper()->setPath({Point(30, 30, 0.0), Point(33, 34, 1.0), Point(36, 38, 3.0)});
    c->helper()->referenceLines()[1] = ReferenceLine{tin::core::Point2D(1, 1, -1), true};
    const Path typed = plain(c->path());
    const int count = stack->count();

    // The table on its own, wired to the controller.
    {
        landforge::GeoEditSurfaceItemPathPropertyDialog d(nullptr);
        landforge::setupPathPropertyDialog(&d, c);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("GeoEdit Surface Path Property"));
        auto m = d.tableModel();
        auto shown = [&](int r, int col) {
            return d.delegate()->displayText(m->data(m->index(r, col), Qt::DisplayRole), QLocale::c());
        };
        EXPECT_EQ((QStringList{shown(0, 4), shown(1, 4), shown(2, 4)}),
                  (QStringList{QString(), QStringLiteral("5.00000"), QStringLiteral("5.00000")}));
        EXPECT_EQ((QStringList{shown(0, 3), shown(1, 3), shown(2, 3)}),
                  (QStringList{QString(), QStringLiteral("0.20000"), QStringLiteral("0.40000")}));
        EXPECT_EQ(m->flags(m->index(0, 3)), Qt::NoItemFlags);
        EXPECT_EQ(m->flags(m->index(1, 4)), Qt::ItemIsEditable);
        EXPECT_FALSE(m->setData(m->index(1, 4), 7.0, Qt::EditRole));
        EXPECT_FALSE(m->setData(m->index(1, 2), QStringLiteral("abc"), Qt::EditRole));
        EXPECT_EQ(plain(c->path()), typed);
        // A vertex typed onto another one is refused.
        EXPECT_TRUE(m->setData(m->index(1, 1), 30.0, Qt::EditRole));
        {
            DialogScript error;
            error.box(QMessageBox::Ok);
            EXPECT_FALSE(m->setData(m->index(1, 0), 30.0, Qt::EditRole));
            EXPECT_EQ(error.texts, QStringList{QStringLiteral("Cannot add the same position more than once.")});
        }
        EXPECT_EQ(plain(c->path())[1], (std::array<double, 3>{33, 30, 1}));
        EXPECT_TRUE(m->setData(m->index(1, 1), 34.0, Qt::EditRole));
        d.editAllRowsCheckBox()->setChecked(true);
        EXPECT_TRUE(m->setData(m->index(1, 3), 0.1, Qt::EditRole));
        EXPECT_EQ(plain(c->path()), (Path{{30, 30, 0}, {33, 34, 0.5}, {36, 38, 1.0}}));
        EXPECT_TRUE(m->setData(m->index(0, 2), 2.0, Qt::EditRole));
        EXPECT_EQ(plain(c->path()), (Path{{30, 30, 2}, {33, 34, 2}, {36, 38, 2}}));
        // Inserted rows lie at (0, 0): a zero plan distance shows what the
        // division gives, and a slope typed there leaves the elevation
        // finite.
        d.editAllRowsCheckBox()->setChecked(false);
        EXPECT_TRUE(m->insertRows(0, 2));
        EXPECT_EQ(m->rowCount(), 5);
        EXPECT_TRUE(std::isnan(m->data(m->index(1, 3), Qt::DisplayRole).toDouble()));
        EXPECT_TRUE(m->setData(m->index(1, 3), 0.5, Qt::EditRole));
        EXPECT_EQ(c->path()[1].elevation(), 0.0);
        EXPECT_EQ(c->helper()->referenceLines().size(), 4u);
    }
    c->helper()->setPath({Point(30, 30, 0.0), Point(33, 34, 1.0), Point(36, 38, 3.0)});
    c->helper()->referenceLines()[1] = ReferenceLine{tin::core::Point2D(1, 1, -1), true};

    auto show = [&](std::function<void(landforge::GeoEditSurfaceItemPathPropertyDialog*)> act) {
        DialogScript script;
        script.dialog([&](QDialog* d) {
            auto dialog = dynamic_cast<landforge::GeoEditSurfaceItemPathPropertyDialog*>(d);
            ASSERT_TRUE(dialog);
            act(dialog);
        });
        c->editPathAction()->trigger();
        EXPECT_TRUE(script.done());
    };
    // Cancel restores the path and the reference lines exactly.
    show([&](landforge::GeoEditSurfaceItemPathPropertyDialog* d) {
        auto m = d->tableModel();
        d->editAllRowsCheckBox()->setChecked(true);
        EXPECT_TRUE(m->setData(m->index(1, 3), 0.1, Qt::EditRole));
        EXPECT_TRUE(m->removeRows(0, 1));
        d->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(plain(c->path()), typed);
    ASSERT_EQ(c->helper()->referenceLines().size(), 2u);
    EXPECT_EQ(c->helper()->referenceLines()[1].direction.x(), 1.0);
    EXPECT_TRUE(c->helper()->referenceLines()[1].userDefined);
    EXPECT_EQ(stack->count(), count);

    // OK applies one edit.
    show([&](landforge::GeoEditSurfaceItemPathPropertyDialog* d) {
        auto m = d->tableModel();
        EXPECT_TRUE(m->setData(m->index(2, 2), 2.0, Qt::EditRole));
        d->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(stack->count(), count + 1);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Edit GeoEdit 1 (Add)"));
    EXPECT_EQ(plain(edit->path()), (Path{{30, 30, 0}, {33, 34, 1}, {36, 38, 2}}));
}

// Guide labels: default reference lines continue the incoming segment, so
// a straight path shows 0 after the first vertex and a turn of 120 degrees
// shows 60; a user-defined line keeps its direction when a neighbour moves
// while the default ones follow. Lengths and elevations show two decimals,
// five in developers mode.
TEST_F(PathEditJourney, GuideLabels)
{
    ed.drawPath({{30, 50}, {50, 50}, {70, 50}});
    GeoEditSurfaceItemController* c = controllerOf(select());
    auto guide = [&] {
        for (const auto& h : c->helper()->viewHelpers()) {
            if (auto g = dynamic_cast<GeoEditSurfaceItemController::GuideMainViewHelper*>(h.get())) {
                return g;
            }
        }
        ADD_FAILURE() << "no guide";
        return static_cast<GeoEditSurfaceItemController::GuideMainViewHelper*>(nullptr);
    };
    auto angles = [&] {
        std::vector<double> a;
        for (const auto& l : guide()->labels().angles) {
            a.push_back(std::round(l.degrees * 1e9) / 1e9);
        }
        return a;
    };
    EXPECT_EQ(angles(), (std::vector<double>{90, 0}));
    landforge::GuideLabels labels = guide()->labels();
    ASSERT_EQ(labels.distances.size(), 2u);
    EXPECT_EQ(labels.distances[0].text, QStringLiteral("20.00"));
    EXPECT_EQ(labels.distances[0].rotation, 0.0);
    EXPECT_EQ(labels.elevations[2].text, QStringLiteral("0.00"));

    const double cs = std::cos(120 * M_PI / 180), sn = std::sin(120 * M_PI / 180);
    // A turn of 120 degrees to the left, then a segment straight down.
    c->helper()->setPath(
        {Point(30, 50, 0.0), Point(40, 50, 0.0), Point(40 + 10 * cs, 50 + 10 * sn, 0.0), Point(40 + 10 * cs, 40, 0.0)});
    EXPECT_EQ(angles().size(), 3u);
    EXPECT_EQ(angles()[1], 60.0);
    EXPECT_NEAR(guide()->labels().distances[2].rotation, 90.0, 1e-9);

    // A user-defined line stays; the default one after the moved vertex
    // follows the new segment.
    c->helper()->referenceLines()[1] = ReferenceLine{tin::core::Point2D(1, 1, -1), true};
    c->helper()->setPathPoint(1, Point(40, 45, 0.0));
    EXPECT_EQ(c->helper()->referenceLines()[1].direction.x(), 1.0);
    EXPECT_EQ(c->helper()->referenceLines()[1].direction.y(), 1.0);
    EXPECT_NEAR(c->helper()->referenceLines()[2].direction.x(), 10 * cs, 1e-12);
    EXPECT_NEAR(c->helper()->referenceLines()[2].direction.y(), 5 + 10 * sn, 1e-12);
    // A zero-length segment and a zero direction show no angle.
    c->helper()->referenceLines()[0] = ReferenceLine{tin::core::Point2D(0, 0, -1), true};
    c->helper()->setPathPoint(2, Point(40, 45, 0.0));
    EXPECT_TRUE(guide()->labels().angles.empty());
    for (const auto& l : guide()->labels().distances) {
        EXPECT_TRUE(std::isfinite(l.rotation));
    }

    QSettings().setValue(QStringLiteral("developers/mode"), true);
    EXPECT_EQ(GeoEditSurfaceItemController::guidePrecision(), 5);
    c->helper()->loadPathFromItem();
    c->editReferenceLinesAction()->trigger();
    EXPECT_EQ(guide()->labels().distances[0].text, QStringLiteral("20.00000"));
    QSettings().setValue(QStringLiteral("developers/mode"), false);
}

// Setting a reference line with the mouse: the vertex nearest the cursor is
// picked, the line follows the mouse while the button is down (the image
// shows it in magenta through the vertex, with the guide labels), and the
// release stores it as user-defined; Escape stores nothing.
TEST_F(PathEditJourney, ReferenceLineWithTheMouse)
{
    ed.drawPath({{30, 50}, {50, 50}, {70, 50}});
    GeoEditSurfaceItemController* c = controllerOf(select());
    c->editReferenceLinesAction()->trigger();
    using RefLine = GeoEditSurfaceItemController::ReferenceLineSelectionHelper;
    using RefEdit = GeoEditSurfaceItemController::ReferenceLineEditSelectionHelper;
    ASSERT_TRUE(dynamic_cast<RefLine*>(c->helper()));
    move(ed.view(), ed.pixel(51, 48));
    EXPECT_EQ(dynamic_cast<RefLine*>(c->helper())->hoveredIndex(), 1u);

    press(51, 48);
    ASSERT_TRUE(dynamic_cast<RefEdit*>(c->helper()));
    move(ed.view(), ed.pixel(60, 60));
    ed.view()->repaint();
    const QImage dragging = ed.view()->grab().toImage();
    auto magentaNear = [&dragging](QPoint p) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dragging.pixelColor(p + QPoint(dx, dy)) == QColor(Qt::magenta)) {
                    return true;
                }
            }
        }
        return false;
    };
    // All along the line through the vertex at 45 degrees, on both sides
    // (the grid's lines are 25 pixels apart).
    const QPoint vertex = ed.pixel(50, 50);
    int onLine = 0;
    for (int d = -60; d <= 60; d += 4) {
        onLine += magentaNear(vertex + QPoint(d, -d)) ? 1 : 0;
    }
    EXPECT_EQ(onLine, 31);

    QTest::keyClick(ed.view(), Qt::Key_Escape);
    EXPECT_TRUE(dynamic_cast<RefLine*>(c->helper()));
    EXPECT_FALSE(c->helper()->referenceLines()[1].userDefined);

    move(ed.view(), ed.pixel(51, 48));
    press(51, 48);
    move(ed.view(), ed.pixel(50, 60));
    release(50, 60);
    ASSERT_TRUE(dynamic_cast<GeoEditSurfaceItemController::WaitingSelectionHelper*>(c->helper()));
    const ReferenceLine stored = c->helper()->referenceLines()[1];
    EXPECT_TRUE(stored.userDefined);
    EXPECT_EQ(stored.direction.x(), 0.0);
    EXPECT_EQ(stored.direction.y(), 10.0);
    EXPECT_NEAR(landforge::guideLabels(c->path(), c->helper()->referenceLines(), ed.view(), 2).angles[1].degrees, 90.0,
                1e-9);

    // The length label of the first segment sits above its middle: without
    // the overlays those pixels change.
    ed.view()->repaint();
    const QImage image = ed.view()->grab().toImage();
    c->installHelper(new GeoEditSurfaceItemController::VoidSelectionHelper(c->helper()));
    ed.view()->repaint();
    const QImage bare = ed.view()->grab().toImage();
    int labelPixels = 0;
    const QPoint mid = ed.pixel(40, 50);
    for (int x = mid.x() - 12; x <= mid.x() + 12; ++x) {
        for (int y = mid.y() - 10; y <= mid.y() - 3; ++y) {
            labelPixels += image.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(labelPixels, 5);
}

// The working path's operations keep one reference line per segment:
// default lines follow the vertices next to a change, user-defined ones
// stay.
TEST_F(PathEditJourney, PathOperationsKeepReferenceLines)
{
    ed.drawPath({{30, 50}, {70, 50}});
    GeoEditSurfaceItemController* c = controllerOf(select());
    c->batchApplyAction()->setChecked(true);
    GeoEditSurfaceItemController::SelectionHelper* h = c->helper();
    auto directions = [h] {
        std::vector<std::array<double, 3>> d;
        for (const ReferenceLine& l : h->referenceLines()) {
            d.push_back({l.direction.x(), l.direction.y(), l.userDefined ? 1.0 : 0.0});
        }
        return d;
    };
    using D = std::vector<std::array<double, 3>>;
    h->setPath({Point(20, 50, 0.0), Point(30, 55, 0.0), Point(40, 50, 0.0), Point(50, 55, 0.0), Point(60, 50, 0.0)});
    EXPECT_EQ(directions(), (D{{0, 1, 0}, {10, 5, 0}, {10, -5, 0}, {10, 5, 0}}));
    h->referenceLines()[2] = ReferenceLine{tin::core::Point2D(1, 0, -1), true};

    h->removePathPoint(0);
    EXPECT_EQ(directions(), (D{{10, 5, 0}, {1, 0, 1}, {10, 5, 0}}));
    h->insertPathPoint(0, Point(25, 40, 0.0));
    EXPECT_EQ(directions(), (D{{0, 1, 0}, {5, 15, 0}, {1, 0, 1}, {10, 5, 0}}));
    h->insertPathPoint(5, Point(70, 50, 0.0));
    EXPECT_EQ(directions(), (D{{0, 1, 0}, {5, 15, 0}, {1, 0, 1}, {10, 5, 0}, {10, -5, 0}}));
    h->setPathPoint(2, Point(40, 60, 0.0));
    EXPECT_EQ(directions(), (D{{0, 1, 0}, {5, 15, 0}, {1, 0, 1}, {10, -5, 0}, {10, -5, 0}}));
    h->removePathPoint(3);
    EXPECT_EQ(directions(), (D{{0, 1, 0}, {5, 15, 0}, {1, 0, 1}, {20, -10, 0}}));
    EXPECT_THROW(h->setPathPoint(5, Point(0, 0, 0.0)), std::out_of_range);

    // Deleting vertices 1 and 3 of five leaves 0, 2 and 4.
    h->setPath({Point(20, 50, 0.0), Point(30, 55, 0.0), Point(40, 50, 0.0), Point(50, 55, 0.0), Point(60, 50, 0.0)});
    h->selectedIndices() = {1, 3};
    h->refreshSelectedPoints();
    c->deletePointsAction()->trigger();
    EXPECT_EQ(plain(c->path()), (Path{{20, 50, 0}, {40, 50, 0}, {60, 50, 0}}));
    EXPECT_EQ(directions(), (D{{0, 1, 0}, {20, 0, 0}}));
    EXPECT_TRUE(c->helper()->selectedIndices().empty());
    c->revertEditAction()->trigger();
    EXPECT_EQ(plain(c->path()), (Path{{30, 50, 0}, {70, 50, 0}}));
}

// Adding vertices with the mouse: beyond the ends they are appended or
// prepended, between they go into the nearest segment; a position taken
// already is refused and Escape adds nothing.
TEST_F(PathEditJourney, AddPointWithTheMouse)
{
    ed.drawPath({{30, 50}, {70, 50}});
    GeoEditSurfaceItem* edit = select();
    GeoEditSurfaceItemController* c = controllerOf(edit);
    c->batchApplyAction()->setChecked(true);
    auto add = [&](double x, double y) {
        c->addPointAction()->trigger();
        move(ed.view(), ed.pixel(x, y));
        QTest::mouseClick(ed.view(), Qt::LeftButton, Qt::NoModifier, ed.pixel(x, y));
    };
    add(80, 50);
    add(20, 50);
    add(50, 45);
    EXPECT_EQ(plain(c->path()), (Path{{20, 50, 0}, {30, 50, 0}, {50, 45, 0}, {70, 50, 0}, {80, 50, 0}}));
    EXPECT_EQ(c->helper()->selectedIndices(), (std::unordered_set<std::size_t>{2}));
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        add(30, 50);
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Cannot add the same position more than once.")});
    }
    EXPECT_TRUE(dynamic_cast<GeoEditSurfaceItemController::AddPointSelectionHelper*>(c->helper()));
    QTest::keyClick(ed.view(), Qt::Key_Escape);
    EXPECT_TRUE(dynamic_cast<GeoEditSurfaceItemController::WaitingSelectionHelper*>(c->helper()));
    EXPECT_EQ(c->path().size(), 5u);
    add(30.25, 50);
    EXPECT_EQ(c->path().size(), 6u);

    // A click near an unselected vertex moves the selection to it; Shift
    // toggles.
    press(70, 55);
    release(70, 55);
    EXPECT_TRUE(c->helper()->selectedIndices().empty());
    press(80, 50, Qt::ShiftModifier);
    release(80, 50, Qt::ShiftModifier);
    EXPECT_EQ(c->helper()->selectedIndices(), (std::unordered_set<std::size_t>{5}));
    press(80, 50, Qt::ShiftModifier);
    release(80, 50, Qt::ShiftModifier);
    EXPECT_TRUE(c->helper()->selectedIndices().empty());
    EXPECT_EQ(edit->path().size(), 2u);
}

// With no triangles in the edited TIN a vertex that needs a TIN vertex's
// elevation (off the ground the edit removed) is refused with a warning;
// nothing is applied.
TEST_F(PathEditJourney, EmptyTinRefusesVertices)
{
    ed.drawPath({{30, 50}, {70, 50}});
    GeoEditSurfaceItem* edit = select();
    GeoEditSurfaceItemController* c = controllerOf(edit);
    QUndoStack* stack = w.undoStack();
    const int count = stack->count();
    ed.root()->tinItem()->setTin(new Tin());
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        c->addPointAction()->trigger();
        move(ed.view(), ed.pixel(50, 40));
        QTest::mouseClick(ed.view(), Qt::LeftButton, Qt::NoModifier, ed.pixel(50, 40));
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Empty Tin.")});
    }
    EXPECT_EQ(c->path().size(), 2u);
    QTest::keyClick(ed.view(), Qt::Key_Escape);
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        drag({70, 50}, {90, 90});
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Empty Tin.")});
    }
    EXPECT_EQ(plain(c->path()), (Path{{30, 50, 0}, {70, 50, 0}}));
    EXPECT_EQ(stack->count(), count);
}

// Closing the path and replacing the mold are edits of their own, undone
// exactly.
TEST_F(PathEditJourney, CloseAndReplaceMold)
{
    QUndoStack* stack = w.undoStack();
    ed.drawPath({{30, 30}, {70, 30}, {50, 70}});
    GeoEditSurfaceItem* edit = select();
    GeoEditSurfaceItemController* c = controllerOf(edit);
    const std::set<Triple> open = triangleSet(ed.edited());
    const int count = stack->count();

    c->closePathAction()->trigger();
    EXPECT_EQ(stack->count(), count + 1);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Edit GeoEdit 1 (Add)"));
    EXPECT_TRUE(edit->closed());
    const Volumes closed = ed.vol();
    stack->undo();
    EXPECT_FALSE(edit->closed());
    EXPECT_FALSE(c->closed());
    EXPECT_EQ(triangleSet(ed.edited()), open);
    stack->redo();
    EXPECT_NEAR(ed.vol().cut, closed.cut, 1e-9 * closed.cut);
    stack->undo();

    // A Sub mold of the same section lowers the ground by as much as the
    // Add mold raised it.
    const Volumes raised = ed.vol();
    ed.addMold(QStringLiteral("Ditch"), trapezoid(false));
    const int withMold = stack->count();
    select();
    c->replaceMoldAction()->trigger();
    EXPECT_EQ(stack->count(), withMold + 1);
    EXPECT_EQ(edit->mold().editType(), mold::core::Mold::Sub);
    EXPECT_EQ(edit->moldName(), QStringLiteral("Ditch"));
    const Volumes lowered = ed.vol();
    EXPECT_NEAR(lowered.cut, 0.0, 1e-9);
    EXPECT_NEAR(lowered.fill, -raised.cut, 1e-9 * raised.cut);
    stack->undo();
    EXPECT_EQ(triangleSet(ed.edited()), open);

    EXPECT_EQ(plain(edit->path()), (Path{{30, 30, 0}, {70, 30, 0}, {50, 70, 0}}));
}

// A drag that makes the path cross itself gives an outline that crosses
// itself: refused with "Invalid Tin shape.", nothing changes.
TEST_F(PathEditJourney, CrossingPathIsRefused)
{
    QUndoStack* stack = w.undoStack();
    ed.drawPath({{30, 50}, {70, 50}, {60, 60}, {50, 60}});
    GeoEditSurfaceItem* edit = select();
    const std::set<Triple> terrain = triangleSet(ed.edited());
    const int count = stack->count();
    DialogScript script;
    script.box(QMessageBox::Ok);
    drag({50, 60}, {50, 40});
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.texts, QStringList{QStringLiteral("Invalid Tin shape.")});
    EXPECT_EQ(stack->count(), count);
    EXPECT_EQ(triangleSet(ed.edited()), terrain);
    EXPECT_EQ(plain(edit->path()), (Path{{30, 50, 0}, {70, 50, 0}, {60, 60, 0}, {50, 60, 0}}));
    EXPECT_EQ(plain(controllerOf(edit)->path()), plain(edit->path()));

    // The command only tells why it refused: its redo opens no box, so undo
    // and redo never stop on a dialog.
    std::vector<Point> crossing = edit->path();
    crossing.back() = Point(50, 40, crossing.back().elevation());
    const std::vector<ReferenceLine> lines = controllerOf(edit)->helper()->savedReferenceLines();
    GeoEditSurfaceItemController::EditCommand command(QStringLiteral("Edit"), crossing, edit->closed(),
                                                      edit->moldName(), edit->mold(), edit, lines, lines);
    DialogScript none;
    command.redo();
    EXPECT_EQ(none.unexpected, 0);
    EXPECT_FALSE(command.applied());
    EXPECT_FALSE(command.failure().critical);
    EXPECT_EQ(command.failure().text, QStringLiteral("Invalid Tin shape."));
    EXPECT_EQ(triangleSet(ed.edited()), terrain);
    EXPECT_EQ(plain(edit->path()), (Path{{30, 50, 0}, {70, 50, 0}, {60, 60, 0}, {50, 60, 0}}));
}
