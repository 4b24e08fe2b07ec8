/*
 * Tests controllers, the object browser, error boxes and the undo stack on small trees of test
 * items. Tree supplies a group with the children A, B and C and a recorder for the questions
 * asked. Many tests act through a controller and compare the children with the browser rows, since
 * the two have to change together. Clearing the undo stack is how they show who owns a detached
 * item: what a command holds goes with it.
 */
#include "TestSupport.h"

#include "mvc/util/ErrorReport.h"
#include "mvc/mousetools/SelectionHelper.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamWriter>
#include <QDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardItem>
#include <QMainWindow>
#include <QToolBar>
#include <QToolTip>
#include <QtTest/QTest>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace testsupport;

namespace {

// The cast is unchecked, so the item must have a TestController.
TestController* controllerOf(TestItem* item) { return static_cast<TestController*>(item->controller()); }

// Three items in a group; the model asks through a recording door.
struct Tree {
    Fixture f;
    RecordingQuestions* asked;
    TestItem* group;
    TestItem* a;
    TestItem* b;
    TestItem* c;
    Tree()
    {
        auto door = std::make_unique<RecordingQuestions>();
        // Taken before the move empties door; the model owns the recorder afterwards, and this
        // pointer is for looking at it.
        asked = door.get();
        f.model->setQuestions(std::move(door));
        group = f.addItem("group", f.root());
        // The order of these three calls gives the rows A, B, C that the tests start from.
        a = f.addItem("A", group);
        b = f.addItem("B", group);
        c = f.addItem("C", group);
    }
};

} // namespace

TEST(Controller, DeleteAnsweredNoPushesNothing)
{
    Tree t;
    controllerOf(t.b)->deleteMe();
    // The recorder's answer is left unset here, which counts as No; the tests that want a deletion
    // set yes first.
    EXPECT_EQ(t.asked->told, QStringList{"Warning: Are you sure you want to delete Item B? [Yes/No]"});
    EXPECT_EQ(t.f.project->stack.count(), 0);
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "B", "C"}));
}

TEST(Controller, DeleteUndoRedoRestoresRowsAndMap)
{
    Tree t;
    // Remembered while B is attached, to check that the row leads to no item after the deletion
    // and to B again after undo.
    QStandardItem* row = t.b->browserItem();
    t.asked->yes = true;
    controllerOf(t.b)->deleteMe();
    ASSERT_EQ(t.f.project->stack.count(), 1);
    EXPECT_EQ(t.f.project->stack.text(0), "Delete Item B");
    EXPECT_EQ(rowTexts(t.group->browserItem()), (QStringList{"A", "C"}));
    EXPECT_EQ(t.f.root()->fromBrowserItem(row), nullptr);
    EXPECT_TRUE(t.f.project->mainfile()->isModified());

    t.f.project->stack.undo();
    EXPECT_EQ(rowTexts(t.group->browserItem()), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(t.f.root()->fromBrowserItem(row), t.b);
    // Undo leads back to the starting point, so the project counts as unmodified although a
    // command can still be redone.
    EXPECT_FALSE(t.f.project->mainfile()->isModified());

    t.f.project->stack.redo();
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "C"}));
    // Turns null when the item is destroyed, which the plain pointer in Tree could not show.
    QPointer<TestItem> b = t.b;
    t.f.project->stack.clear(); // the deleted item goes with its command
    EXPECT_TRUE(b.isNull());
}

TEST(Controller, DeleteAllWithoutChildrenAsksNothing)
{
    Tree t;
    t.asked->yes = true;
    // A has no children, so there is neither a question nor a command.
    controllerOf(t.a)->deleteAllChildItems();
    EXPECT_TRUE(t.asked->told.isEmpty());
    EXPECT_EQ(t.f.project->stack.count(), 0);
}

TEST(Controller, DeleteAllUndoRestoresOrder)
{
    Tree t;
    QPointer<TestItem> a = t.a;
    t.asked->yes = true;
    controllerOf(t.group)->deleteAllChildItems();
    EXPECT_EQ(t.asked->told, QStringList{"Warning: Are you sure you want to delete all Items? [Yes/No]"});
    EXPECT_TRUE(t.group->childItems().empty());
    EXPECT_EQ(t.group->browserItem()->rowCount(), 0);
    // Gives the children back to the group, which is why discarding the undone command further
    // down must leave them alive.
    t.f.project->stack.undo();
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rowTexts(t.group->browserItem()), (QStringList{"A", "B", "C"}));

    // A new command after undo discards the undone one: nothing is deleted.
    controllerOf(t.c)->moveUp();
    EXPECT_FALSE(a.isNull());
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "C", "B"}));

    // Discarding the redone one deletes the children.
    controllerOf(t.group)->deleteAllChildItemsSilently();
    t.f.project->stack.clear();
    EXPECT_TRUE(a.isNull());
}

TEST(Controller, AttachCommandPutsChildFirstAndOwnsItWhenUndone)
{
    Tree t;
    // Having the group as parent does not make X one of its children yet; the command attaches it.
    QPointer<TestItem> x = new TestItem("X", t.group);
    controllerOf(t.group)->pushAttachChildAtFrontCommand("Add X", x);
    EXPECT_EQ(childCaptions(t.group), (QStringList{"X", "A", "B", "C"}));
    EXPECT_EQ(rowTexts(t.group->browserItem()), (QStringList{"X", "A", "B", "C"}));
    t.f.project->stack.undo();
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rowTexts(t.group->browserItem()), (QStringList{"A", "B", "C"}));
    // X is detached but kept for a redo, so the command owns it now and takes it along when the
    // stack is cleared.
    ASSERT_FALSE(x.isNull());
    t.f.project->stack.clear();
    EXPECT_TRUE(x.isNull());
}

TEST(Controller, MoveCommandsUndoAndSelectTheRow)
{
    Tree t;
    // The order goes from A, B, C to A, C, B, and moving A down then gives C, A, B.
    controllerOf(t.c)->moveUp();
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(t.f.model->selectedItem(), t.c);
    EXPECT_EQ(t.f.project->stack.text(0), "Move up Item");
    controllerOf(t.a)->moveDown();
    EXPECT_EQ(childCaptions(t.group), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(rowTexts(t.group->browserItem()), (QStringList{"C", "A", "B"}));
    t.f.project->stack.undo();
    t.f.project->stack.undo();
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rowTexts(t.group->browserItem()), (QStringList{"A", "B", "C"}));
    // Repeats just the first of the two moves, hence A, C, B.
    t.f.project->stack.redo();
    EXPECT_EQ(rowTexts(t.group->browserItem()), (QStringList{"A", "C", "B"}));
}

namespace {

// Counts how often it is done minus how often it is undone. A failing step throws before it
// touches the counter.
class Step : public QUndoCommand {
public:
    explicit Step(int* value, bool fail = false) : m_value(value), m_fail(fail) {}
    void redo() override
    {
        if (m_fail) {
            throw std::runtime_error("step failed");
        }
        ++*m_value;
    }
    void undo() override { --*m_value; }

private:
    // Not owned; the counter has to live as long as the step can be redone or undone.
    int* m_value;
    bool m_fail;
};

} // namespace

TEST(Controller, ModifiedFlagFollowsUndo)
{
    Tree t;
    int value = 0;
    auto controller = controllerOf(t.a);
    controller->pushUpdateViewCommand(new Step(&value));
    controller->pushUpdateViewCommand(new Step(&value));
    // Pushing already ran both steps, without a call of redo().
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(t.a->project()->mainfile()->isModified());
    // One step is still done, so the project stays modified until the second undo.
    t.f.project->stack.undo();
    EXPECT_TRUE(t.f.project->mainfile()->isModified());
    t.f.project->stack.undo();
    EXPECT_FALSE(t.f.project->mainfile()->isModified());
    EXPECT_EQ(value, 0);

    t.f.project->stack.redo();
    // Saved with one step done. The next push makes it two, and undoing that one arrives at the
    // saved state again.
    ASSERT_TRUE(t.f.project->mainfile()->save());
    EXPECT_FALSE(t.f.project->mainfile()->isModified());
    controller->pushUpdateViewCommand(new Step(&value));
    t.f.project->stack.undo();
    EXPECT_FALSE(t.f.project->mainfile()->isModified());

    // The saved state is a place in the history: undo or redo away from it
    // modifies the project, coming back makes it unmodified again.
    ASSERT_TRUE(t.f.project->mainfile()->save());
    // Goes to zero steps, before the save; the redo returns to it, and a further redo goes past
    // it.
    t.f.project->stack.undo();
    EXPECT_TRUE(t.f.project->mainfile()->isModified());
    t.f.project->stack.redo();
    EXPECT_FALSE(t.f.project->mainfile()->isModified());
    t.f.project->stack.redo();
    EXPECT_TRUE(t.f.project->mainfile()->isModified());
    t.f.project->stack.undo();
    EXPECT_FALSE(t.f.project->mainfile()->isModified());
    // A new command after an undo past the save leaves the saved state
    // out of reach.
    t.f.project->stack.undo();
    controller->pushUpdateViewCommand(new Step(&value));
    // Zero steps are done here, but the save was made at one, and the new command took the place
    // of the step that led there.
    t.f.project->stack.undo();
    EXPECT_TRUE(t.f.project->mainfile()->isModified());
    // A change outside the history stays until a save.
    ASSERT_TRUE(t.f.project->mainfile()->save());
    // Made after the save, so that it counts just the changes below: one from setModified() and
    // one from the last save.
    QSignalSpy changes(t.f.project->mainfile(), &mvc::proj::ProjectFile::modifiedChanged);
    t.f.project->mainfile()->setModified(true);
    // Nothing is left to undo at this point, so this has no effect, while the redo does move.
    // Neither may clear the flag that was set by hand or signal it again.
    t.f.project->stack.undo();
    t.f.project->stack.redo();
    EXPECT_TRUE(t.f.project->mainfile()->isModified());
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(t.f.project->mainfile()->save());
    EXPECT_FALSE(t.f.project->mainfile()->isModified());
    EXPECT_EQ(changes.count(), 2);
}

TEST(Controller, FailingCommandIsReportedAndDropped)
{
    Tree t;
    int value = 0;
    // Must exist before the push, which opens a modal box and does not return until that is
    // answered.
    BoxAnswerer answer(QMessageBox::Ok);
    controllerOf(t.a)->pushUpdateViewCommand(new Step(&value, true));
    EXPECT_EQ(answer.texts, QStringList{"step failed"});
    EXPECT_EQ(answer.titles, QStringList{"Error"});
    // The failed redo made the command obsolete, so the stack did not keep it.
    EXPECT_EQ(t.f.project->stack.count(), 0);
    EXPECT_FALSE(t.f.project->mainfile()->isModified());
}

TEST(Controller, PropertyDialogOnlyWhenGiven)
{
    Tree t;
    auto controller = controllerOf(t.a);
    controller->showPropertyDialog(); // no dialog: nothing happens
    bool created = false;
    controller->dialogFactory = [&](QWidget* parent) {
        created = true;
        auto d = new QDialog(parent);
        // Fires once the dialog runs its own event loop and closes it; without this the test would
        // wait for a user. With d as context the timer is dropped if the dialog goes first.
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    };
    controller->showPropertyDialog();
    EXPECT_TRUE(created);
}

namespace {

// Draws nothing; the tests just compare which overlay the view holds.
class Overlay : public mvc::util::MainViewHelperI {
public:
    using MainViewHelperI::MainViewHelperI;
    void paint(QPainter*, const QTransform&, const QRectF&) override {}
};

// Stays on a press; hands over to a fresh helper on a release.
class Mode : public mvc::mousetools::SelectionHelper {
public:
    // Counts the living helpers, so that a test can tell whether a replaced one was destroyed.
    Mode(TestController* c, mvc::core::View* view, int* alive) : m_controller(c), m_alive(alive)
    {
        ++*m_alive;
        // The helper owns its overlay through this list, while the view's list refers to the same
        // object.
        viewHelpers().emplace_back(new Overlay(view));
    }
    ~Mode() override { --*m_alive; }
    TestController* controller() const { return m_controller; }
    // Answering with itself means that the helper stays in charge.
    SelectionHelperT* mousePressEvent(QMouseEvent*, mvc::core::View*) override { return this; }
    SelectionHelperT* mouseReleaseEvent(QMouseEvent*, mvc::core::View* view) override
    {
        // Answering with another helper makes the controller exchange the two.
        return new Mode(controller(), view, m_alive);
    }

private:
    TestController* m_controller;
    int* m_alive;
};

} // namespace

TEST(Controller, SelectionHelperExchangeReplacesOverlays)
{
    Tree t;
    auto controller = controllerOf(t.a);
    int alive = 0;
    auto first = new Mode(controller, t.f.view, &alive);
    controller->updateSelectionHelper(first);
    // A reference to the view's own list, so the checks further down see its later state.
    auto& overlays = t.a->view()->viewHelpers();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0], first->viewHelpers()[0].get());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    controller->mousePressEvent(&press, t.f.view);
    EXPECT_EQ(controller->selectionHelper(), first);
    EXPECT_EQ(alive, 1);

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    controller->mouseReleaseEvent(&release, t.f.view);
    // The successor was created while the first helper still lived, so their addresses differ; the
    // first is gone by now and may just be compared.
    EXPECT_NE(controller->selectionHelper(), first);
    // Two helpers were made and one is left, so the exchange destroyed the old one.
    EXPECT_EQ(alive, 1);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0], controller->selectionHelper()->viewHelpers()[0].get());
}

// A helper may install its successor itself (through a controller operation
// it calls) and still answer with itself, which is then gone.
TEST(Controller, HelperReplacedWhileHandlingAnEventKeepsTheSuccessor)
{
    // Installs its own successor while it handles a double click. The controller then gets a
    // pointer to a destroyed helper back, which it must not follow or take for the new one.
    struct SelfReplacing : Mode {
        using Mode::Mode;
        SelectionHelperT* mouseDoubleClickEvent(QMouseEvent*, mvc::core::View* view) override
        {
            // Fetched first, because updateSelectionHelper() destroys this helper and its members
            // with it.
            TestController* c = controller();
            auto next = new Mode(c, view, alive);
            *installed = next;
            c->updateSelectionHelper(next);
            return this;
        }
        // Set after construction, as the inherited constructor takes no argument for them.
        int* alive = nullptr;
        mvc::mousetools::MainViewSelectionHelperBase** installed = nullptr;
    };
    Tree t;
    auto controller = controllerOf(t.a);
    int alive = 0;
    mvc::mousetools::MainViewSelectionHelperBase* installed = nullptr;
    auto first = new SelfReplacing(controller, t.f.view, &alive);
    first->alive = &alive;
    first->installed = &installed;
    controller->updateSelectionHelper(first);

    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    controller->mouseDoubleClickEvent(&dbl, t.f.view);
    // Shows that the handler really ran, without which the next checks would say little.
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(controller->selectionHelper(), installed);
    EXPECT_EQ(alive, 1);
    auto& overlays = t.a->view()->viewHelpers();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0], controller->selectionHelper()->viewHelpers()[0].get());
}

TEST(ObjectBrowser, MoveActionsFollowTheRowPosition)
{
    Tree t;
    auto up = t.f.browser->moveUpAction();
    auto down = t.f.browser->moveDownAction();

    // B is in the middle, so it can move both ways.
    t.f.model->select(t.b);
    EXPECT_EQ(t.f.model->selectedItem(), t.b);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    down->trigger();
    EXPECT_EQ(childCaptions(t.group), (QStringList{"A", "C", "B"}));

    // Compared as a difference, since the steps before may have deselected B already.
    const int deselections = controllerOf(t.b)->deselections;
    t.f.model->select(t.a);
    EXPECT_EQ(controllerOf(t.b)->deselections, deselections + 1);
    // A is the first row and has no place to move up to.
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());

    t.f.model->select(t.b); // now the last row
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());

    t.f.model->select(t.group); // a top-level row: enabled, connected to nothing
    EXPECT_TRUE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    up->trigger();
    // The one command is B's move from above; triggering the action on the top-level row pushed
    // nothing.
    EXPECT_EQ(t.f.project->stack.count(), 1);
}

TEST(ObjectBrowser, CheckBoxChangeReachesController)
{
    Tree t;
    auto controller = controllerOf(t.b);
    t.b->setUnchecked();
    // One change of the box must arrive exactly once.
    EXPECT_EQ(controller->changes, 1);
}

// A name the browser cuts short shows whole as its tool tip; a name shown
// whole gets none.
TEST(ObjectBrowser, NameCutShortShowsAsToolTip)
{
    Tree t;
    auto longRow = t.f.addItem("Coordinate points data for the TIN of the survey", t.f.root());
    // Narrow enough to cut the long name short while "group" still fits.
    t.f.browser->resize(120, 200);
    t.f.browser->show();
    // Lets the browser lay out its rows, so that visualRect() gives real positions.
    QApplication::processEvents();
    auto tipAt = [&](mvc::core::ModelItem* item) {
        const QPoint pos = t.f.browser->visualRect(item->browserItem()->index()).center();
        // Sent directly instead of waiting for the mouse to rest over the row.
        QHelpEvent help(QEvent::ToolTip, pos, t.f.browser->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(t.f.browser->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The short name comes first, because a tip still showing from the long one would be taken for
    // its own.
    EXPECT_EQ(tipAt(t.group), QString());
    EXPECT_EQ(tipAt(longRow), QStringLiteral("Coordinate points data for the TIN of the survey"));
    // Keeps the tip from staying open into later tests.
    QToolTip::hideText();
}

TEST(ObjectBrowser, ExpansionSurvivesSaveAndLoad)
{
    Tree t;
    auto other = t.f.addItem("other", t.f.root());
    // Gives the second group a child, so that it has something to expand.
    t.f.addItem("o1", other);
    t.f.browser->expand(t.group->browserItem()->index());
    QByteArray bytes;
    {
        // The inner block ends the writer and the buffer before the bytes are read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter writer(&buffer);
        writer.writeStartElement("Model");
        t.f.model->saveToProjectMainFile(&writer);
        writer.writeEndElement();
    }
    // Turns the saved state around, so that loading has to expand the one group and collapse the
    // other.
    t.f.browser->collapseAll();
    t.f.browser->expand(other->browserItem()->index());
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    t.f.model->loadFromProjectMainFile(doc.documentElement());
    EXPECT_TRUE(t.f.browser->isExpanded(t.group->browserItem()->index()));
    EXPECT_FALSE(t.f.browser->isExpanded(other->browserItem()->index()));
}

namespace {

// Right-clicks the row of an item in a shown object browser and returns
// the entries of the menu that opens ("-" for a separator).
QStringList rightClickMenu(Fixture& f, TestItem* item)
{
    const QRect r = f.browser->visualRect(item->browserItem()->index());
    // Returns with the menu still open, which is then looked for among the visible top-level
    // widgets.
    QTest::mouseClick(f.browser->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
    QStringList entries;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto menu = qobject_cast<QMenu*>(w);
        if (menu && menu->isVisible()) {
            for (QAction* a : menu->actions()) {
                entries << (a->isSeparator() ? QString("-") : a->text());
            }
            // Closed again, or the next call would collect these entries too and the open menu
            // would catch its click.
            menu->hide();
        }
    }
    return entries;
}

} // namespace

TEST(ObjectBrowser, RightClickMenuAddsStandardEntriesWithSingleSeparators)
{
    Tree t;
    t.f.window->setCentralWidget(t.f.browser);
    t.f.window->resize(300, 400);
    t.f.window->show();
    t.f.browser->expandAll();
    QApplication::processEvents();

    auto plain = t.f.addItem("plain", t.group, 0);
    // The new row needs a layout before it can be clicked.
    QApplication::processEvents();
    EXPECT_TRUE(rightClickMenu(t.f, plain).isEmpty());

    controllerOf(t.b)->menuEntries = {"Custom"};
    // B lies between two others and has no dialog, so its own entry is followed by the moves and
    // Delete, but not by Property.
    EXPECT_EQ(rightClickMenu(t.f, t.b), (QStringList{"Custom", "-", "Move up", "Move down", "-", "Delete"}));

    controllerOf(t.a)->dialogFactory = [](QWidget* parent) { return new QDialog(parent); };
    // Without entries of its own the menu must not begin with a separator; the dialog factory adds
    // Property at the end.
    EXPECT_EQ(rightClickMenu(t.f, t.a), (QStringList{"Move up", "Move down", "-", "Delete", "-", "Property"}));

    QTest::mouseClick(t.f.browser->viewport(), Qt::LeftButton, Qt::NoModifier,
                      t.f.browser->visualRect(t.c->browserItem()->index()).center());
    EXPECT_EQ(t.f.model->selectedItem(), t.c);
}

TEST(ObjectBrowser, DestroyingTheSelectedItemClearsTheSelection)
{
    Tree t;
    t.f.model->select(t.b);
    ASSERT_EQ(t.f.model->selectedItem(), t.b);
    // The item is detached but still alive in its command; the selection has to leave it before
    // the stack is cleared.
    controllerOf(t.b)->deleteMeSilently();
    EXPECT_NE(t.f.model->selectedItem(), t.b);
    t.f.project->stack.clear();

    t.f.model->select(t.c);
    // Deletes the child directly, without a command that could hold it.
    t.group->deleteChild(t.c);
    EXPECT_NE(t.f.model->selectedItem(), t.c);
    t.f.model->select(t.a);
    delete t.group; // the whole subtree with the selected item
    EXPECT_EQ(t.f.model->selectedItem(), nullptr);
    // The group was the sole top-level row, so the browser's model is empty now.
    EXPECT_EQ(t.f.model->qStandardItemModel()->rowCount(), 0);
}

// The main window gives the operation tool bar a row of its own below its
// other tool bars; selecting items again and again leaves it there, so that
// the windows below keep their sizes.
TEST(ObjectBrowser, OperationToolBarStaysOnItsRow)
{
    Tree t;
    QMainWindow* w = t.f.window.get();
    w->addToolBar(new QToolBar(w));
    // Makes the next tool bar start a new row; the assertion below makes sure of this before the
    // selections begin.
    w->addToolBarBreak();
    QToolBar* operations = t.f.model->operationToolBar();
    w->addToolBar(operations);
    ASSERT_TRUE(w->toolBarBreak(operations));
    // B comes twice, so that a return to an earlier item is covered as well.
    for (mvc::core::ModelItem* item : {t.b, t.a, t.c, t.b}) {
        t.f.model->select(item);
        EXPECT_EQ(w->toolBarArea(operations), Qt::TopToolBarArea);
        EXPECT_TRUE(w->toolBarBreak(operations));
    }
    // A window that does not hold it yet gets it at the first selection.
    w->removeToolBar(operations);
    t.f.model->select(t.a);
    EXPECT_EQ(w->toolBarArea(operations), Qt::TopToolBarArea);
    // removeToolBar() hid the bar, so being in the area again is not enough. isVisibleTo() tells
    // whether it would show with its window, even if that is not shown.
    EXPECT_TRUE(operations->isVisibleTo(w));
}

TEST(ErrorReport, ReportsOneBoxAtATime)
{
    int boxes = 0;
    // Runs inside the event loop of the first box, which report() opens below.
    QTimer::singleShot(0, [&] {
        // Raised while the first box is open: logged, no second box.
        mvc::util::ErrorReport::report(nullptr, "second");
        ++boxes;
        if (auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(box->text(), "first");
            // Ends the first box; report() would not return otherwise.
            box->button(QMessageBox::Ok)->click();
        }
    });
    mvc::util::ErrorReport::report(nullptr, "first");
    // Shows that the timer fired and its checks were made.
    EXPECT_EQ(boxes, 1);
}

namespace {

// A project whose undo stack belongs to the main window and outlives it.
class WindowStackProject : public mvc::proj::Project {
public:
    WindowStackProject(const QString& work, mvc::proj::ProjectMainWindowI* w, QUndoStack* stack)
        : Project(new mvc::proj::ProjectFile(this), work, w), m_stack(stack)
    {}
    QUndoStack* undoStack() override { return m_stack; }

private:
    // Not owned, so the commands on it remain when the project is deleted.
    QUndoStack* m_stack;
};

} // namespace

TEST(Controller, CommandsMayOutliveTheirProject)
{
    // Declared first and so destroyed last, after the window and the stack.
    QTemporaryDir dir;
    TestMainWindow window(dir.filePath("ws"));
    QUndoStack stack;
    auto project = new WindowStackProject(dir.filePath("work"), &window, &stack);
    auto model = new TestModel(nullptr, nullptr, &window, project->mainfile());
    auto group = new TestItem("group", model->rootItem());
    model->rootItem()->attachChildAtBack(group);
    auto a = new TestItem("A", group);
    group->attachChildAtBack(a);
    auto b = new TestItem("B", group);
    group->attachChildAtBack(b);
    QPointer<TestItem> watchA = a;
    // Leaves A detached by a command that is done, while the undo below leaves X detached by one
    // that is undone; the project is deleted with both cases on the stack.
    static_cast<TestController*>(a->controller())->deleteMeSilently();
    static_cast<TestController*>(group->controller())->pushAttachChildAtFrontCommand("Add", new TestItem("X", group));
    stack.undo();
    ASSERT_EQ(stack.count(), 2);
    delete project; // the tree goes, detached items with it
    EXPECT_TRUE(watchA.isNull());
    // The commands still refer to A and X, which are gone, and must not delete them a second time.
    stack.clear();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("work")));
}

TEST(Controller, UndoAfterTheProjectIsGoneIsHarmless)
{
    QTemporaryDir dir;
    TestMainWindow window(dir.filePath("ws"));
    QUndoStack stack;
    auto project = new WindowStackProject(dir.filePath("work"), &window, &stack);
    auto model = new TestModel(nullptr, nullptr, &window, project->mainfile());
    auto a = new TestItem("A", model->rootItem());
    model->rootItem()->attachChildAtBack(a);
    // A is the single child and cannot change its place, but the command is pushed all the same.
    static_cast<TestController*>(a->controller())->moveUp();
    ASSERT_EQ(stack.count(), 1);
    delete project;
    // The item this command worked on is destroyed, so undo and redo have to pass without touching
    // it.
    stack.undo();
    stack.redo();
    // A command that failed would have become obsolete and left the stack, so the count shows that
    // both calls went through.
    EXPECT_EQ(stack.count(), 1);
}
