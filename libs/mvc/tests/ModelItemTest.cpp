/*
 * Tests the tree items of a model against a fresh Fixture in nearly each case. An item lives in
 * three places at once: its parent's child list, a row of the Qt item model, and a map that leads
 * from the row back to the item. The first tests change the tree and check that these agree; later
 * ones cover check states, the XML state and the list of data files. The Questions tests follow a
 * message from an item through its model to the object that shows it, then check that object's
 * boxes and dialogs over a real window.
 */
#include "TestSupport.h"

#include "mvc/util/WindowQuestions.h"

#include <QMainWindow>

#include <QBuffer>
#include <QDomDocument>
#include <QStandardItem>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace testsupport;
using mvc::core::ModelItem;

TEST(ModelItem, OptionsSetRowAndFlags)
{
    Fixture f;
    auto plain = f.addItem("plain", f.root(), 0);
    EXPECT_EQ(plain->browserItem()->checkState(), Qt::Checked);
    EXPECT_FALSE(plain->browserItem()->isEditable());
    EXPECT_FALSE(plain->isDeletable());
    EXPECT_FALSE(plain->isReorderable());

    // The options are bits: 6 is 4 + 2 and turns on deleting and reordering, while editing hangs
    // on bit 1 and stays off.
    auto six = f.addItem("six", f.root(), 6);
    EXPECT_TRUE(six->isDeletable());
    EXPECT_TRUE(six->isReorderable());
    EXPECT_FALSE(six->browserItem()->isEditable());
    EXPECT_TRUE(f.addItem("one", f.root(), 1)->browserItem()->isEditable());
    EXPECT_EQ(rowTexts(f.model->qStandardItemModel()), (QStringList{"plain", "six", "one"}));
}

TEST(ModelItem, AttachAndMoveKeepRowsAndListInOneOrder)
{
    Fixture f;
    auto group = f.addItem("group", f.root());
    auto a = f.addItem("A", group);
    auto b = f.addItem("B", group);
    // Naming the parent in the constructor does not insert the item; attachChildAtFront does, so X
    // comes first although it was made last.
    auto x = new TestItem("X", group);
    group->attachChildAtFront(x);
    EXPECT_EQ(childCaptions(group), (QStringList{"X", "A", "B"}));
    EXPECT_EQ(rowTexts(group->browserItem()), (QStringList{"X", "A", "B"}));

    group->moveUpChild(b);
    EXPECT_EQ(childCaptions(group), (QStringList{"X", "B", "A"}));
    EXPECT_EQ(rowTexts(group->browserItem()), (QStringList{"X", "B", "A"}));
    // X is already first and A already last, so both moves must leave the order as it is.
    group->moveUpChild(x);
    group->moveDownChild(a);
    EXPECT_EQ(childCaptions(group), (QStringList{"X", "B", "A"}));
    EXPECT_EQ(rowTexts(group->browserItem()), (QStringList{"X", "B", "A"}));
}

TEST(ModelItem, DetachAndReattachRestoresOrderAndMap)
{
    Fixture f;
    auto group = f.addItem("group", f.root());
    f.addItem("A", group);
    auto b = f.addItem("B", group);
    f.addItem("C", group);
    auto grandchild = f.addItem("b1", b);

    // Detaching B takes its whole subtree out of the map, so the row of b1 no longer leads to its
    // item either.
    group->detachChild(b);
    EXPECT_EQ(rowTexts(group->browserItem()), (QStringList{"A", "C"}));
    EXPECT_FALSE(b->isAttachedToModel());
    EXPECT_EQ(f.root()->fromBrowserItem(b->browserItem()), nullptr);
    EXPECT_EQ(f.root()->fromBrowserItem(grandchild->browserItem()), nullptr);
    // The parent pointer outlives the detaching, so it does not tell whether an item is in the
    // tree; isAttachedToModel does.
    EXPECT_EQ(b->parentItem(), group);

    // Index 1 is B's old place between A and C. Attaching has to enter b1 in the map again, not
    // only B.
    group->attachChildAt(b, 1);
    EXPECT_EQ(childCaptions(group), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rowTexts(group->browserItem()), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(b->isAttachedToModel());
    EXPECT_EQ(f.root()->fromBrowserItem(b->browserItem()), b);
    EXPECT_EQ(f.root()->fromBrowserItem(grandchild->browserItem()), grandchild);

    group->detachChild(grandchild); // not a child of group: nothing happens
    EXPECT_EQ(childCaptions(b), QStringList{"b1"});
}

TEST(ModelItem, DeletingRemovesRowsAndMapEntries)
{
    Fixture f;
    auto group = f.addItem("group", f.root());
    auto a = f.addItem("A", group);
    auto a1 = f.addItem("a1", a);
    // The row addresses are fetched before the deletion, since the items cannot be asked
    // afterwards; from then on they serve only as keys for the lookup.
    QStandardItem* rowA1 = a1->browserItem();
    QStandardItem* rowA = a->browserItem();
    f.addItem("B", group);
    group->deleteChild(a);
    EXPECT_EQ(rowTexts(group->browserItem()), QStringList{"B"});
    EXPECT_EQ(f.root()->fromBrowserItem(rowA), nullptr);
    EXPECT_EQ(f.root()->fromBrowserItem(rowA1), nullptr);
    EXPECT_EQ(childCaptions(group), QStringList{"B"});
}

TEST(ModelItem, DeletingAGroupRemovesEveryRowBelowItAndKeepsItsSiblings)
{
    Fixture f;
    auto group = f.addItem("group", f.root());
    for (const char* name : {"A", "B", "C"}) {
        auto child = f.addItem(name, group);
        // Gives A a child "a1", B a child "b1" and so on, so that deleting the group has to clear
        // two levels.
        f.addItem(QString(name).toLower() + "1", child);
    }
    auto sibling = f.addItem("sibling", f.root());
    f.addItem("s1", sibling);
    f.root()->deleteChild(group);
    EXPECT_EQ(rowTexts(f.model->qStandardItemModel()), QStringList{"sibling"});
    EXPECT_EQ(rowTexts(sibling->browserItem()), QStringList{"s1"});
    EXPECT_EQ(childCaptions(f.root()), QStringList{"sibling"});
    EXPECT_EQ(f.root()->fromBrowserItem(sibling->browserItem()), sibling);
}

TEST(ModelItem, BoundingBoxFollowsCheckState)
{
    Fixture f;
    auto group = f.addItem("group", f.root());
    auto drawing = f.addItem("drawing", group);
    drawing->box = QRectF(QPointF(0, 0), QPointF(10, 5));
    // An item without a box must not change the union: the group stays 10 wide and 5 high.
    f.addItem("empty", group);
    EXPECT_EQ(group->boundingBox(), QRectF(QPointF(0, 0), QPointF(10, 5)));
    EXPECT_EQ(f.model->boundingBox(), QRectF(QPointF(0, 0), QPointF(10, 5)));
    group->setUnchecked();
    EXPECT_TRUE(group->boundingBox().isNull());
    EXPECT_TRUE(f.model->boundingBox().isNull());
}

TEST(ModelItem, AncientCheckClimbsThroughPartialStates)
{
    Fixture f;
    auto child = f.addItem("child", f.root());
    auto grand = f.addItem("grand", child);
    auto greatGrand = f.addItem("greatGrand", grand);
    EXPECT_TRUE(greatGrand->isAncientChecked());
    child->setUnchecked();
    EXPECT_FALSE(grand->isAncientChecked());
    // A partial state does not settle the question: the climb from greatGrand goes on past grand
    // to child, whose state decides. Unchecked there gives false, checked gives true.
    grand->browserItem()->setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(greatGrand->isAncientChecked());
    child->setChecked();
    EXPECT_TRUE(greatGrand->isAncientChecked());
}

namespace {

// The item writes its state as attributes of the element that is open at the time, so the start
// tag has to be written directly before the call, with no content between.
QByteArray saveItem(ModelItem* item)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.writeStartDocument();
    writer.writeStartElement("Item");
    item->saveToProjectMainFile(&writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

// The caller supplies the document and keeps it for as long as it uses the returned element, which
// is part of that document's tree.
QDomElement parse(const QByteArray& bytes, QDomDocument* doc)
{
    doc->setContent(bytes);
    return doc->documentElement();
}

} // namespace

TEST(ModelItem, StateRoundTripsThroughXml)
{
    Fixture f;
    auto a = f.addItem("A", f.root());
    f.addItem("a1", a);
    // The partial state is the telling one here: saving a mere yes or no would lose it.
    a->browserItem()->setCheckState(Qt::PartiallyChecked);
    f.browser->expand(a->browserItem()->index());
    // Expansion belongs to the view, so it has to be copied into the item before saving;
    // applyExpandState is the way back after loading.
    a->saveExpandState(f.browser);
    const QByteArray xml = saveItem(a);

    auto b = f.addItem("B", f.root());
    f.addItem("b1", b);
    QDomDocument doc;
    b->loadFromProjectMainFile(parse(xml, &doc));
    EXPECT_EQ(b->browserItem()->checkState(), Qt::PartiallyChecked);
    // With all rows collapsed first, an expanded B can only come from the loaded state.
    f.browser->collapseAll();
    b->applyExpandState(f.browser);
    EXPECT_TRUE(f.browser->isExpanded(b->browserItem()->index()));

    QDomDocument empty;
    // Missing attributes reset the item to unchecked and collapsed; the partial and expanded state
    // of the earlier load must not linger.
    b->loadFromProjectMainFile(parse("<Item/>", &empty));
    EXPECT_EQ(b->browserItem()->checkState(), Qt::Unchecked);
    b->applyExpandState(f.browser);
    EXPECT_FALSE(f.browser->isExpanded(b->browserItem()->index()));
}

TEST(ModelItem, StateAttributesComeFirst)
{
    Fixture f;
    auto a = f.addItem("A", f.root());
    QDomDocument doc;
    const QDomElement e = parse(saveItem(a), &doc);
    // The state is stored as the number of the Qt enum, where Qt::Checked is 2.
    EXPECT_EQ(e.attribute("checkState"), "2");
    EXPECT_TRUE(e.hasAttribute("isExpanded"));
}

TEST(ModelItem, ContainedFilesListParentBeforeChildren)
{
    Fixture f;
    auto parent = f.addItem("P", f.root());
    parent->setFilename("p.dat");
    auto c1 = f.addItem("C1", parent);
    c1->setFilename("c1.dat");
    f.addItem("C2", parent);
    auto c3 = f.addItem("C3", parent);
    c3->setSubPath("sub");
    c3->setFilename("c3.dat");
    // C2 has no file name and is left out; an item without a sub-path gets "./" before its name.
    const std::vector<std::string> expected{"./p.dat", "./c1.dat", "sub/c3.dat"};
    EXPECT_EQ(parent->containedFiles(), expected);
    EXPECT_EQ(f.model->containedFiles(), expected);
}

TEST(ModelItem, ChildCaptionsAreSortedAndUnique)
{
    Fixture f;
    auto group = f.addItem("group", f.root());
    f.addItem("b", group);
    f.addItem("a", group);
    f.addItem("b", group);
    const std::set<QString> expected{"a", "b"};
    EXPECT_EQ(group->childItemCaptions(), expected);
}

TEST(Questions, ItemsAskThroughTheDoorOfTheirModel)
{
    Fixture f;
    TestItem* item = f.addItem("a", f.root());
    // Until the application gives one, the model's door is its main window.
    EXPECT_EQ(item->questions().windowParent(), f.window.get());
    auto door = std::make_unique<RecordingQuestions>();
    // The plain pointer is taken before the move, as the model owns the recorder afterwards and
    // door is empty.
    RecordingQuestions* recorded = door.get();
    f.model->setQuestions(std::move(door));
    // The item was made before the model got this door, so it must look the door up through the
    // model and not keep the earlier one.
    item->questions().warning("Warning", "told");
    EXPECT_EQ(recorded->told, QStringList{"Warning: told"});

    // Without a parent there is no model to ask; the item falls back to one shared object, hence
    // the comparison of addresses.
    TestItem outside("outside", nullptr);
    EXPECT_EQ(&outside.questions(), &mvc::core::questionsWithoutWindow());
    EXPECT_EQ(outside.questions().windowParent(), nullptr);
}

TEST(Questions, TheWindowsDoorShowsEverythingOverItsWindow)
{
    QMainWindow window;
    mvc::util::WindowQuestions door(&window);
    {
        // Each answerer lives in its own block, so its records start empty and it is gone before
        // the next one is made.
        BoxAnswerer answerer(QMessageBox::Ok);
        door.information("Information", "i");
        door.warning("Warning", "w");
        door.critical("Error", "c");
        EXPECT_EQ(answerer.titles, (QStringList{"Information", "Warning", "Error"}));
        EXPECT_EQ(answerer.texts, (QStringList{"i", "w", "c"}));
        EXPECT_EQ(answerer.icons,
                  (QList<QMessageBox::Icon>{QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical}));
        EXPECT_EQ(answerer.parents, (QList<QWidget*>{&window, &window, &window}));
    }
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        BoxAnswerer answerer(answer);
        EXPECT_EQ(door.askYesNo("Warning", "sure?"), answer == QMessageBox::Yes);
        EXPECT_EQ(answerer.titles, QStringList{"Warning"});
        EXPECT_EQ(answerer.texts, QStringList{"sure?"});
        EXPECT_EQ(answerer.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
        EXPECT_EQ(answerer.parents, QList<QWidget*>{&window});
    }
    for (const bool accept : {true, false}) {
        QWidget* parent = nullptr;
        int acceptedCalls = 0;
        const bool answered = door.runDialog(
            [&](QWidget* p) {
                parent = p;
                auto dialog = new QDialog(p);
                // The zero timer fires only when an event loop runs, that is once runDialog waits
                // for the dialog; closing it earlier would come before the wait. With the dialog
                // as context, the timer is dropped if the dialog goes first.
                QTimer::singleShot(0, dialog, accept ? &QDialog::accept : &QDialog::reject);
                return dialog;
            },
            [&](QDialog*) { ++acceptedCalls; });
        EXPECT_EQ(answered, accept);
        EXPECT_EQ(parent, &window);
        // The second callback runs once for an accepted dialog and not at all for a rejected one.
        EXPECT_EQ(acceptedCalls, accept ? 1 : 0);
    }
    // Both dialogs were children of the window, so finding none shows that runDialog removes a
    // dialog after its answer.
    EXPECT_EQ(window.findChildren<QDialog*>().size(), 0);

    // The door must notice the end of its window and report null from then on, not a dangling
    // pointer.
    auto gone = new QWidget;
    mvc::util::WindowQuestions orphan(gone);
    delete gone;
    EXPECT_EQ(orphan.windowParent(), nullptr);
}
