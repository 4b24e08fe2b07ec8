/*
 * Drives a real main window through simulated clicks and menu actions, then compares four views of
 * the same state: the mold groups, the browser's widgets, the undo stack and the project's
 * modified flag. The first test is one long sequence in which each stage starts from the molds and
 * the selection the previous one left, so stages cannot be reordered or dropped on their own. It
 * then checks the saved archive from outside, with unzip, xmllint and the mold importer, before
 * opening it again. The second test damages one mold file inside a good archive and expects the
 * open to fail with a telling message.
 */
#include "EditorTestSupport.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "modewindows/EditModeMainWindow.h"
#include "molds/DetailView.h"
#include "molds/MoldItem.h"
#include "molds/MoldItemPropertyDialog.h"
#include "molds/MoldsContainer.h"
#include "molds/MoldsContainerBrowser.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include "mold/io/MoldExporter.h"
#include "mold/io/MoldImporter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace landforgetest;
using landforge::MoldItem;

namespace {

// Null when no project is open, and also when the project's window is of another type, because the
// cast then yields null.
landforge::EditModeMainWindow* editWindow(landforge::MainWindow& w)
{
    return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

// The window must not be null; a null result means that it has no browser dock among its children.
landforge::MoldsContainerWidget* browserOf(landforge::EditModeMainWindow* window)
{
    auto dock = window->findChild<landforge::MoldsContainerBrowser*>();
    return dock ? dock->moldsContainerWidget() : nullptr;
}

// Keeps the order of the group, so comparing two lists checks the positions of the molds as well
// as their names.
QStringList names(const landforge::MoldGroupItem* group)
{
    QStringList list;
    for (const MoldItem* m : group->moldItems()) {
        list << m->name();
    }
    return list;
}

// Runs the action while a timer works on the mold dialog it opens; after
// ten seconds any modal dialog still open is rejected, so that the test
// fails instead of hanging.
bool withMoldDialog(const std::function<void()>& action,
                    const std::function<void(landforge::MoldItemPropertyDialog*)>& work)
{
    bool seen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(20);
    // The timer is declared after the variables this lambda captures, so it is destroyed first and
    // cannot fire into dead locals.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto dialog = qobject_cast<landforge::MoldItemPropertyDialog*>(modal)) {
            if (!seen) {
                // Set before the work starts, so that a tick delivered while the work runs does
                // not start it a second time.
                seen = true;
                work(dialog);
            }
        } else if (modal && clock.elapsed() > 10000) {
            if (auto d = qobject_cast<QDialog*>(modal)) {
                d->reject();
            }
        }
    });
    timer.start();
    // Ticks need a running event loop, so the work happens inside the loop of the dialog that the
    // action opens. An action that opens no mold dialog leaves the result false.
    action();
    return seen;
}

// The point lies 5 pixels in from the top left corner, which is inside even a 25 x 25 icon.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }

} // namespace

// A new project shows the templates; Copy, Delete, undo, Edit; the molds
// survive a save and reopen file for file.
TEST(MoldBrowser, TemplatesCommandsEditSaveAndReopen)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    w.newEditProject();
    landforge::EditModeMainWindow* window = editWindow(w);
    ASSERT_TRUE(window);
    landforge::MoldsContainerWidget* browser = browserOf(window);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->parentWidget()->windowTitle(), QStringLiteral("Mold Browser"));
    QAction* viewAction = w.actionManager()->actions().moldBrowser;
    EXPECT_TRUE(viewAction->isEnabled());
    // Lets pending events be delivered before the checked state of the action is read.
    QApplication::processEvents();
    EXPECT_TRUE(viewAction->isChecked());
    viewAction->trigger();
    EXPECT_FALSE(browser->parentWidget()->isVisible());
    // The second trigger also matters to the rest of the test, which needs the dock shown to click
    // in it.
    viewAction->trigger();
    EXPECT_TRUE(browser->parentWidget()->isVisible());

    landforge::MoldsContainer* container = window->moldsContainer();
    landforge::MoldGroupItem* add = container->moldGroupItem(0);
    for (int type : {0, 1}) {
        const QString t = type == 0 ? QStringLiteral("Add") : QStringLiteral("Sub");
        // The match is exact, including "Slope 2(Add)", which has no space before the bracket
        // while the other names have one.
        EXPECT_EQ(names(container->moldGroupItem(type)),
                  (QStringList{"Slope 1 (" + t + ")", "Convex (" + t + ")", "Slope 2(" + t + ")", "Concave (" + t + ")",
                               "Level plane (" + t + ")"}));
        const auto icons = browser->groupWidget(type)->icons();
        // An assert, since the loop below uses the icon index on the group's molds too.
        ASSERT_EQ(icons.size(), 5u);
        for (std::size_t i = 0; i < icons.size(); ++i) {
            EXPECT_EQ(icons[i]->moldItem(), container->moldGroupItem(type)->moldItems()[i]);
            const QImage image = icons[i]->grab().toImage();
            // A blank icon would give a single colour; two or more show that something was painted
            // on the background.
            std::set<QRgb> colours;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    colours.insert(image.pixel(x, y));
                }
            }
            EXPECT_GT(colours.size(), 1u) << i;
        }
    }
    // Nothing has been selected yet, and these three buttons need a selected mold.
    for (QPushButton* b : {browser->copyButton(), browser->editButton(), browser->deleteButton()}) {
        EXPECT_FALSE(b->isEnabled());
    }

    // Click the first icon of the Add tab.
    click(browser->groupWidget(0)->icons()[0]);
    EXPECT_EQ(browser->typeName()->text(), QStringLiteral("Add"));
    EXPECT_EQ(browser->nameLineEdit()->text(), QStringLiteral("Slope 1 (Add)"));
    EXPECT_EQ(browser->detailView()->moldItem(), add->moldItems()[0]);
    for (QPushButton* b : {browser->copyButton(), browser->editButton(), browser->deleteButton()}) {
        EXPECT_TRUE(b->isEnabled());
    }

    QUndoStack* stack = w.project()->undoStack();
    mvc::proj::ProjectFile* mainfile = w.project()->projectFile();
    // Clears the flag so that the checks below see the effect of the copy alone.
    mainfile->setModified(false);
    const int stackBefore = stack->count();

    // Copy puts the copy first.
    click(browser->copyButton());
    EXPECT_EQ(names(add).value(0), QStringLiteral("Slope 1 (Add) (Copy)"));
    EXPECT_EQ(browser->groupWidget(0)->icons()[0]->moldItem(), add->moldItems()[0]);
    // One copy is one undo step.
    EXPECT_EQ(stack->count(), stackBefore + 1);
    EXPECT_TRUE(mainfile->isModified());
    stack->undo();
    EXPECT_EQ(add->moldItems().size(), 5u);
    // Undoing back to the state in which the flag was cleared must clear it again.
    EXPECT_FALSE(mainfile->isModified());
    // The copy stays from here on. The Add group now holds six molds: the copy at 0, Slope 1 at 1,
    // Convex at 2, and so on.
    stack->redo();
    EXPECT_EQ(add->moldItems().size(), 6u);

    // Delete the third icon (Convex), answered Yes; undo puts it back there.
    mainfile->setModified(false);
    click(browser->groupWidget(0)->icons()[2]);
    // Kept to check identity later: undo has to put this very object back, not an equal one.
    MoldItem* convex = add->moldItems()[2];
    {
        // The answer has to be in place before the click, because the question comes up during
        // that click.
        DialogScript script;
        script.box(QMessageBox::Yes);
        click(browser->deleteButton());
        EXPECT_EQ(script.texts.value(0), QStringLiteral("Are you sure you want to delete Convex (Add)?"));
    }
    EXPECT_EQ(browser->groupWidget(0)->icons().size(), 5u);
    EXPECT_EQ(std::count(add->moldItems().begin(), add->moldItems().end(), convex), 0);
    // The deleted mold was the selected one, so no selection is left for the button to act on.
    EXPECT_FALSE(browser->deleteButton()->isEnabled());
    EXPECT_TRUE(mainfile->isModified());
    stack->undo();
    EXPECT_EQ(add->moldItems()[2], convex);
    EXPECT_EQ(browser->groupWidget(0)->icons()[2]->moldItem(), convex);
    EXPECT_FALSE(mainfile->isModified());

    // Answered No: the mold stays, the detail view is cleared all the same.
    click(browser->groupWidget(0)->icons()[2]);
    {
        // The icon was clicked again just above because the deletion had cleared the selection and
        // undo alone is not relied on to restore it.
        DialogScript script;
        script.box(QMessageBox::No);
        click(browser->deleteButton());
    }
    EXPECT_EQ(add->moldItems()[2], convex);
    EXPECT_FALSE(browser->detailView()->moldItem());

    // Edit on the Sub tab: name and one H in the dialog; no command, modified.
    browser->tabWidget()->setCurrentIndex(1);
    landforge::MoldGroupItem* sub = container->moldGroupItem(1);
    // Index 4 is the last of the five templates, "Level plane (Sub)".
    click(browser->groupWidget(1)->icons()[4]);
    mainfile->setModified(false);
    const int stackBeforeEdit = stack->count();
    const bool seen = withMoldDialog([&] { click(browser->editButton()); },
                                     [](landforge::MoldItemPropertyDialog* d) {
                                         d->nameLineEdit()->setText(QStringLiteral("Ramp"));
                                         // Row 1, column 1 is the second H value, so h becomes {0,
                                         // 2.5} as checked below.
                                         d->tableModel()->setData(d->tableModel()->index(1, 1), 2.5, Qt::EditRole);
                                         // Accepting the dialog ends its loop, which lets the
                                         // click on Edit return.
                                         d->buttonBox()->button(QDialogButtonBox::Ok)->click();
                                     });
    EXPECT_TRUE(seen);
    MoldItem* ramp = sub->moldItems()[4];
    EXPECT_EQ(ramp->name(), QStringLiteral("Ramp"));
    EXPECT_EQ(ramp->h(), (std::vector<double>{0, 2.5}));
    // The name field has to follow the edit without a new click on the icon.
    EXPECT_EQ(browser->nameLineEdit()->text(), QStringLiteral("Ramp"));
    EXPECT_EQ(stack->count(), stackBeforeEdit);
    EXPECT_TRUE(mainfile->isModified());

    // Save, inspect, reopen.
    const QString eklp = sandbox.path(QStringLiteral("molds.eklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), eklp));
    const QString listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), eklp});
    const QString base = QStringLiteral("geoEditSurfaceGroupItem/moldsContainer/");
    // File numbers are the mold's index plus one: six Add molds give mold1 to mold6, five Sub
    // molds end at mold5.
    for (const QString& f : {base + "Add/mold1.mld", base + "Add/mold6.mld", base + "Sub/mold5.mld"}) {
        EXPECT_TRUE(listing.contains(f)) << f.toStdString() << "\n" << listing.toStdString();
    }
    EXPECT_FALSE(listing.contains(base + "Add/mold7.mld"));
    const QString folder = sandbox.path(QStringLiteral("unzipped"));
    runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), eklp, QStringLiteral("-d"), folder});
    const QString xml = folder + QStringLiteral("/project.xml");
    const QString gs = QStringLiteral("//GeoEditSurfaceGroup");
    auto xpath = [&](const QString& e) {
        // Trimmed because xmllint ends its output with a line break, which would spoil the
        // comparisons with plain text such as "6".
        return runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), e, xml}).trimmed();
    };
    EXPECT_EQ(xpath(QStringLiteral("name(%1/*[1])").arg(gs)), QStringLiteral("GeoEditSurfaces"));
    EXPECT_EQ(xpath(QStringLiteral("count(%1/GeoEditSurfaces/*)").arg(gs)), QStringLiteral("0"));
    EXPECT_EQ(xpath(QStringLiteral("name(%1/MoldsContainer/*[1])").arg(gs)), QStringLiteral("MoldsForAdd"));
    EXPECT_EQ(xpath(QStringLiteral("name(%1/MoldsContainer/*[2])").arg(gs)), QStringLiteral("MoldsForSub"));
    EXPECT_EQ(xpath(QStringLiteral("count(%1/MoldsContainer/MoldsForAdd/Mold)").arg(gs)), QStringLiteral("6"));
    EXPECT_EQ(xpath(QStringLiteral("count(%1/MoldsContainer/MoldsForSub/Mold)").arg(gs)), QStringLiteral("5"));
    // XPath counts from 1, so Mold[5] is the mold at index 4, the one renamed above.
    EXPECT_EQ(xpath(QStringLiteral("string(%1/MoldsContainer/MoldsForSub/Mold[5]/@name)").arg(gs)),
              QStringLiteral("Ramp"));

    struct Expected {
        int type;
        std::vector<double> l, h;
        double baseL, baseH;
    };
    std::vector<std::pair<QString, Expected>> files;
    for (int type : {0, 1}) {
        const auto& molds = container->moldGroupItem(type)->moldItems();
        for (std::size_t i = 0; i < molds.size(); ++i) {
            // The base already ends in a slash. For type 0 and i = 0 the path ends in
            // moldsContainer/Add/mold1.mld.
            files.push_back({QStringLiteral("%1/%2%3/mold%4.mld")
                                 .arg(folder, base, type == 0 ? QStringLiteral("Add") : QStringLiteral("Sub"))
                                 .arg(i + 1),
                             {type, molds[i]->l(), molds[i]->h(), molds[i]->baseL(), molds[i]->baseH()}});
        }
    }
    // Copied now, because the project is closed before the names are compared with those of the
    // reopened one.
    const QStringList addNames = names(add);
    const QStringList subNames = names(sub);
    for (const auto& [file, e] : files) {
        // Reads the unpacked file without going through the project, so a fault in writing cannot
        // be hidden by a matching one in opening.
        const mold::core::Mold m = mold::io::MoldImporter().importMold(file.toLocal8Bit().constData());
        EXPECT_EQ(m.editType(), e.type) << file.toStdString();
        // Compared without tolerance: the doubles must come back from the file exactly as they
        // were.
        EXPECT_EQ(m.l(), e.l) << file.toStdString();
        EXPECT_EQ(m.h(), e.h) << file.toStdString();
        EXPECT_EQ(m.baseL(), e.baseL);
        EXPECT_EQ(m.baseH(), e.baseH);
    }

    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    // Closing the project ended the use of the old window, container and browser pointers, so each
    // is fetched again.
    window = editWindow(w);
    ASSERT_TRUE(window);
    container = window->moldsContainer();
    EXPECT_EQ(names(container->moldGroupItem(0)), addNames);
    EXPECT_EQ(names(container->moldGroupItem(1)), subNames);
    EXPECT_EQ(container->moldGroupItem(1)->moldItems()[4]->h(), (std::vector<double>{0, 2.5}));
    EXPECT_EQ(browserOf(window)->groupWidget(0)->icons().size(), 6u);
    // Loading the molds must not count as a change.
    EXPECT_FALSE(w.project()->projectFile()->isModified());

    // Delete the first of the Add molds and save: the files are renumbered.
    browser = browserOf(window);
    click(browser->groupWidget(0)->icons()[0]);
    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        click(browser->deleteButton());
    }
    const QString again = sandbox.path(QStringLiteral("again.eklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), again));
    const QString listing2 = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), again});
    EXPECT_TRUE(listing2.contains(base + "Add/mold5.mld"));
    // Six molds less one leaves mold1 to mold5; a mold6 here would be a leftover of the earlier
    // save.
    EXPECT_FALSE(listing2.contains(base + "Add/mold6.mld"));
    ASSERT_TRUE(w.closeProject());
}

// A project whose mold file is no mold file, or is cut short, does not open.
TEST(MoldBrowser, BrokenMoldFileFailsTheOpen)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    w.newEditProject();
    // The intact archive from which each case below unpacks its own copy.
    const QString good = sandbox.path(QStringLiteral("good.eklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), good));
    ASSERT_TRUE(w.closeProject());
    const QString name = QStringLiteral("geoEditSurfaceGroupItem/moldsContainer/Sub/mold2.mld");
    // An empty content stands for the real file cut short. The first text is 21 bytes times 20, or
    // 420 bytes, enough to reach the signature check; the second has 8 bytes and fails on the
    // header's length.
    const struct {
        const char* file;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"text.eklp", QByteArray("this is no mold file\n").repeated(20), "Signature not matched."},
        {"short.eklp", QByteArray("no mold\n"), "Missing or truncated file header"},
        {"cut.eklp", QByteArray(), "Invalid file size"},
    };
    for (const auto& c : cases) {
        // The suffix keeps the folder apart from the archive of the same name, which is written
        // next to it.
        const QString folder = sandbox.path(QLatin1String(c.file) + QStringLiteral(".d"));
        runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), good, QStringLiteral("-d"), folder});
        QFile f(folder + QLatin1Char('/') + name);
        QByteArray bytes = c.content;
        if (bytes.isEmpty()) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Drops the last five bytes and leaves the start of the file as it was.
            bytes = f.readAll().left(f.size() - 5);
            f.close();
        }
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing writes out the buffered bytes before zip, a separate process, reads the file.
        f.close();
        const QString archive = sandbox.path(QLatin1String(c.file));
        QProcess zip;
        // Zipping "." from inside the folder gives entry names relative to it, as the project
        // needs, not paths of the sandbox.
        zip.setWorkingDirectory(folder);
        zip.start(QStringLiteral("zip"), {QStringLiteral("-qr"), archive, QStringLiteral(".")});
        ASSERT_TRUE(zip.waitForFinished(20000));
        // A new script for each case, so that a message from an earlier one cannot satisfy the
        // checks.
        DialogScript script;
        w.openProject(archive);
        EXPECT_FALSE(w.project()) << c.file;
        EXPECT_TRUE(script.titles.contains(QStringLiteral("Error"))) << c.file;
        const QString text = script.texts.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QLatin1String(c.message))) << text.toStdString();
        // The message must also name the file at fault, not just the reason.
        EXPECT_TRUE(text.contains(QStringLiteral("mold2.mld"))) << text.toStdString();
        // A failed open must not leave its work folder behind in the workspace.
        EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty());
    }
}
