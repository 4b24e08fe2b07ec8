// Two editors on one project file: the lock beside the file, the read-only
// open of a held file, the check before a save overwrites a file changed on
// disk, the lock of a killed editor, and an open that the user cancels.

#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "SmallFileSystem.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionGroupItemController.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tin/io/StlTinImporter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QPushButton>
#include <QStatusBar>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <unistd.h>

using namespace landforgetest;
using testsupport::fileBytes;

namespace {

landforge::EditModeMainWindow* editWindow(landforge::MainWindow& w)
{
    return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

landforge::CrossSectionGroupItem* sections(landforge::MainWindow& w)
{
    return landforge::editModeRootItem(editWindow(w)->model())->crossSectionGroupItem();
}

// Adds a cross section as the user adds one (an undoable command).
void addSection(landforge::MainWindow& w, double x)
{
    auto controller = dynamic_cast<landforge::CrossSectionGroupItemController*>(sections(w)->controller());
    ASSERT_TRUE(controller);
    controller->addCrossSection(tin::core::Point(x, 2010, 0), tin::core::Point(x + 20, 2180, 0));
    settleEvents();
}

// The number of cross sections that the project file holds, read by an
// editor of its own.
int sectionsIn(const QString& file)
{
    landforge::MainWindow w;
    DialogScript script;
    w.openProject(file);
    EXPECT_EQ(script.texts, QStringList());
    const int n = editWindow(w) ? static_cast<int>(sections(w)->crossSections().size()) : -1;
    EXPECT_TRUE(w.closeProject());
    return n;
}

// An edit-mode project of a terrain of 20 x 20 cells from (1000, 2000),
// saved by an editor into the sandbox.
QString writeProject(const EditorSandbox& sandbox, const QString& name)
{
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 20, 20);
    const QString eklp = sandbox.path(name);
    landforge::MainWindow w;
    w.newEditProject();
    editWindow(w)->setBaseTinAndTin(tin::io::StlTinImporter().importTin(stl.toLocal8Bit().constData()));
    EXPECT_TRUE(w.saveProjectTo(w.project(), eklp));
    EXPECT_TRUE(w.closeProject());
    return eklp;
}

// Opens the file in the window; the texts of the dialogs that came meanwhile.
QStringList openingTexts(landforge::MainWindow& w, const QString& file)
{
    DialogScript script;
    w.openProject(file);
    return script.texts;
}

} // namespace

// The journey of two editors on one file: the second is told who holds it
// and opens it read-only; its saves go to another file, those of the first
// to the file; at the end every section of both is in a file.
TEST(TwoEditors, SecondIsToldAndNothingIsLostInTheJourney)
{
    EditorSandbox sandbox;
    const QString file = writeProject(sandbox, QStringLiteral("p.eklp"));
    const QString copy = sandbox.path(QStringLiteral("b.eklp"));
    {
        landforge::MainWindow a;
        landforge::MainWindow b;
        {
            DialogScript script;
            a.openProject(file);
            EXPECT_EQ(script.texts, QStringList());
        }
        ASSERT_TRUE(editWindow(a));
        EXPECT_EQ(a.project()->lockedFile(), file);
        EXPECT_FALSE(a.project()->isReadOnly());

        // Not at all: B stays without a project, the file as it was.
        const QByteArray before = fileBytes(file);
        {
            DialogScript script;
            script.box(QMessageBox::Cancel);
            b.openProject(file);
            EXPECT_TRUE(script.done());
            EXPECT_EQ(b.project(), nullptr);
        }
        // Read-only: the box named the file, the holder and the time.
        {
            DialogScript script;
            script.box(QMessageBox::Yes);
            b.openProject(file);
            ASSERT_TRUE(script.done());
            const QString text = script.texts.at(0);
            EXPECT_TRUE(text.contains(file)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QSysInfo::machineHostName())) << text.toStdString();
            EXPECT_TRUE(text.contains(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"))))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("read-only"))) << text.toStdString();
        }
        ASSERT_TRUE(editWindow(b));
        EXPECT_TRUE(b.project()->isReadOnly());
        EXPECT_TRUE(b.windowTitle().contains(QStringLiteral("(read-only)"))) << b.windowTitle().toStdString();

        // B adds a section and saves: Save As; over A's file it is refused.
        addSection(b, 1050);
        {
            DialogScript script;
            script.file(file).box(QMessageBox::Ok);
            EXPECT_FALSE(b.saveProject());
            ASSERT_TRUE(script.done());
            EXPECT_TRUE(script.texts.at(0).contains(QStringLiteral("is open in another editor")))
                << script.texts.at(0).toStdString();
        }
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_TRUE(b.project()->projectFile()->isModified());
        {
            DialogScript script;
            script.file(copy);
            EXPECT_TRUE(b.saveProject());
            EXPECT_TRUE(script.done());
            EXPECT_EQ(script.unexpected, 0);
        }
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_FALSE(b.project()->isReadOnly());
        EXPECT_EQ(b.project()->lockedFile(), copy);

        // A edits and saves into its file, without a question.
        addSection(a, 1100);
        {
            DialogScript script;
            EXPECT_TRUE(a.saveProject());
            EXPECT_EQ(script.texts, QStringList());
            EXPECT_EQ(script.unexpected, 0);
        }
        // B adds another section and saves into its own file.
        addSection(b, 1150);
        {
            DialogScript script;
            EXPECT_TRUE(b.saveProject());
            EXPECT_EQ(script.texts, QStringList());
            EXPECT_EQ(script.unexpected, 0);
        }
        EXPECT_FALSE(a.project()->projectFile()->isModified());
        EXPECT_FALSE(b.project()->projectFile()->isModified());
        EXPECT_TRUE(a.closeProject());
        EXPECT_TRUE(b.closeProject());
    }
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".lock")));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".lock")));
    EXPECT_EQ(sectionsIn(file), 1);
    EXPECT_EQ(sectionsIn(copy), 2);
}

// A file changed on disk since the editor read or saved it is overwritten
// only after the user's yes, also by Save on an unmodified project, which
// writes nothing only while the file holds the project as shown; a no is
// told in the status bar.
TEST(TwoEditors, SaveOverAFileChangedOnDiskAsks)
{
    EditorSandbox sandbox;
    const QString file = writeProject(sandbox, QStringLiteral("p.eklp"));
    const QString other = writeProject(sandbox, QStringLiteral("other.eklp"));
    landforge::MainWindow w;
    EXPECT_EQ(openingTexts(w, file), QStringList());
    ASSERT_TRUE(editWindow(w));
    const QByteArray own = fileBytes(file);
    {
        DialogScript script;
        EXPECT_TRUE(w.saveProject());
        EXPECT_EQ(script.texts, QStringList());
    }
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QStringLiteral("Nothing to save")))
        << w.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(fileBytes(file), own);

    // Unmodified, and another program put its project there: asked.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::copy(other, file));
    const QByteArray foreign = fileBytes(file);
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified" : "unmodified");
        if (modified) {
            addSection(w, 1050);
        }
        DialogScript script;
        script.box(QMessageBox::No);
        EXPECT_FALSE(w.saveProject());
        ASSERT_TRUE(script.done());
        EXPECT_TRUE(script.texts.at(0).contains(file)) << script.texts.at(0).toStdString();
        EXPECT_TRUE(script.texts.at(0).contains(QStringLiteral("changed on disk"))) << script.texts.at(0).toStdString();
        EXPECT_EQ(fileBytes(file), foreign);
        EXPECT_EQ(w.statusBar()->currentMessage(),
                  QStringLiteral("Not saved: %1 was changed on disk and is left as it is.").arg(file));
        EXPECT_EQ(w.project()->projectFile()->isModified(), modified);
        EXPECT_EQ(w.isWindowModified(), modified);
    }
    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        EXPECT_TRUE(w.saveProject());
        EXPECT_TRUE(script.done());
    }
    EXPECT_NE(fileBytes(file), foreign);
    EXPECT_FALSE(w.project()->projectFile()->isModified());
    // Its own file now: the next save asks nothing.
    addSection(w, 1100);
    {
        DialogScript script;
        EXPECT_TRUE(w.saveProject());
        EXPECT_EQ(script.texts, QStringList());
    }
    EXPECT_TRUE(w.closeProject());
    EXPECT_EQ(sectionsIn(file), 2);
}

// A second editor, run as a process of its own by the test below: it opens
// the file that KELPA_SECOND_EDITOR_FILE names, answers "Do Not Open" when it
// is asked, and prints what it was told and whether a project opened.
TEST(SecondEditor, DISABLED_OpensTheFileGiven)
{
    const QString file = qEnvironmentVariable("KELPA_SECOND_EDITOR_FILE");
    if (file.isEmpty()) {
        GTEST_SKIP() << "run as a second process by TwoEditors.FailedSaveAsKeepsTheLockWhileItsBoxIsUp";
    }
    EditorSandbox sandbox;
    landforge::MainWindow w;
    DialogScript script;
    script.box(QMessageBox::Cancel);
    w.openProject(file);
    std::printf("opened=%d\n", w.project() ? 1 : 0);
    for (const QString& text : script.texts) {
        std::printf("told=%s\n", text.toLocal8Bit().constData());
    }
    std::printf("status=%s\n", w.statusBar()->currentMessage().toLocal8Bit().constData());
    std::fflush(stdout);
}

namespace {

// What the second editor, another process, printed when it opened the file.
QString secondEditorOpening(const QString& file)
{
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPA_SECOND_EDITOR_FILE"), file);
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=SecondEditor.DISABLED_OpensTheFileGiven")});
    if (!second.waitForFinished(60000)) {
        second.kill();
        second.waitForFinished(5000);
    }
    return QString::fromLocal8Bit(second.readAllStandardOutput());
}

} // namespace

// A Save As that fails (a full disk) keeps the project's lock: while its
// error box is up, a second editor (another process) is told that the file
// is in use and opens nothing; Save then goes into the project's own file.
TEST(TwoEditors, FailedSaveAsKeepsTheLockWhileItsBoxIsUp)
{
    EditorSandbox sandbox;
    testsupport::SmallFileSystem disk(sandbox.path(QStringLiteral("disk")), "256k");
    SKIP_WITHOUT_SMALL_FILE_SYSTEM(disk);
    const QString file = writeProject(sandbox, QStringLiteral("p.eklp"));
    landforge::MainWindow w;
    EXPECT_EQ(openingTexts(w, file), QStringList());
    ASSERT_TRUE(editWindow(w));
    addSection(w, 1050);
    ASSERT_TRUE(disk.leaveFree(4096));
    const QString target = disk.path(QStringLiteral("p.eklp"));
    QString second;
    {
        DialogScript script;
        script.file(target).box(QMessageBox::Ok, [&] { second = secondEditorOpening(file); });
        EXPECT_FALSE(w.saveProjectAs());
        ASSERT_TRUE(script.done());
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_TRUE(script.texts[0].contains(target)) << script.texts[0].toStdString();
        EXPECT_TRUE(script.texts[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << script.texts[0].toStdString();
    }
    EXPECT_TRUE(second.contains(QStringLiteral("opened=0\n"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("told=%1 is open in another editor: process %2")
                                    .arg(file)
                                    .arg(QCoreApplication::applicationPid())))
        << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("status=%1 was not opened: it is open in another editor.").arg(file)))
        << second.toStdString();
    EXPECT_EQ(w.project()->lockedFile(), file);
    EXPECT_EQ(w.project()->filename(), file);
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
    {
        DialogScript script;
        EXPECT_TRUE(w.saveProject());
        EXPECT_EQ(script.texts, QStringList());
    }
    EXPECT_TRUE(w.closeProject());
    EXPECT_EQ(sectionsIn(file), 1);
}

// A project in a read-only folder opens read-only with a word why: it can be
// saved only under another name; Save asks for one, and a name in that folder
// is refused naming the folder as the cause.
TEST(TwoEditors, ProjectInAReadOnlyFolderIsToldAtOpen)
{
    EditorSandbox sandbox;
    testsupport::SmallFileSystem disk(sandbox.path(QStringLiteral("disk")), "256k");
    SKIP_WITHOUT_SMALL_FILE_SYSTEM(disk);
    const QString file = disk.path(QStringLiteral("p.eklp"));
    ASSERT_TRUE(QFile::copy(writeProject(sandbox, QStringLiteral("p.eklp")), file));
    ASSERT_TRUE(disk.makeReadOnly());
    landforge::MainWindow w;
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        w.openProject(file);
        ASSERT_TRUE(script.done());
        EXPECT_EQ(script.texts,
                  QStringList{QStringLiteral("%1 opens read-only: it can be saved only under another name: the folder "
                                             "is read-only.")
                                  .arg(file)});
    }
    ASSERT_TRUE(editWindow(w));
    EXPECT_TRUE(w.project()->isReadOnly());
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("(read-only)"))) << w.windowTitle().toStdString();
    addSection(w, 1050);
    {
        DialogScript script;
        script.file(disk.path(QStringLiteral("q.eklp"))).box(QMessageBox::Ok);
        EXPECT_FALSE(w.saveProject());
        ASSERT_TRUE(script.done());
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_EQ(script.texts[0], QStringLiteral("Could not write %1: no file can be made in its folder %2: %3")
                                       .arg(disk.path(QStringLiteral("q.eklp")), disk.folder(),
                                            QString::fromLocal8Bit(std::strerror(EROFS))));
    }
    const QString saved = sandbox.path(QStringLiteral("q.eklp"));
    {
        DialogScript script;
        script.file(saved);
        EXPECT_TRUE(w.saveProject());
        EXPECT_EQ(script.texts, QStringList());
    }
    EXPECT_EQ(w.project()->lockedFile(), saved);
    EXPECT_FALSE(w.project()->isReadOnly());
    EXPECT_TRUE(w.closeProject());
    EXPECT_EQ(sectionsIn(saved), 1);
}

// The lock of a running editor (the program, a second process) is told; that
// of a killed one is taken over without a word.
TEST(TwoEditors, LockOfAKilledEditorIsTakenOver)
{
    EditorSandbox sandbox;
    const QString file = writeProject(sandbox, QStringLiteral("p.eklp"));
    const QString home = sandbox.path(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(LANDFORGE_PROGRAM), {file});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QString lock = file + QStringLiteral(".lock");
    for (int i = 0; i < 300 && !QFileInfo::exists(lock); ++i) {
        QThread::msleep(100);
    }
    ASSERT_TRUE(QFileInfo::exists(lock));

    landforge::MainWindow w;
    {
        DialogScript script;
        script.box(QMessageBox::Cancel);
        w.openProject(file);
        ASSERT_TRUE(script.done());
        EXPECT_TRUE(script.texts.at(0).contains(QStringLiteral("process %1").arg(program.processId())))
            << script.texts.at(0).toStdString();
        EXPECT_EQ(w.project(), nullptr);
    }
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_TRUE(QFileInfo::exists(lock));
    // Its work folder stays until the next editor starts on that workspace.
    const QString programWorkspace = home + QStringLiteral("/.kelpa_workspace");
    EXPECT_EQ(workFolders(programWorkspace).size(), 1);
    QSettings().setValue(QStringLiteral("general/workspace"), programWorkspace);
    {
        landforge::MainWindow next;
        EXPECT_EQ(workFolders(programWorkspace), QStringList());
    }
    QSettings().setValue(QStringLiteral("general/workspace"), sandbox.workspace());
    EXPECT_EQ(openingTexts(w, file), QStringList());
    ASSERT_TRUE(editWindow(w));
    EXPECT_FALSE(w.project()->isReadOnly());
    EXPECT_EQ(w.project()->lockedFile(), file);
    addSection(w, 1050);
    {
        DialogScript script;
        EXPECT_TRUE(w.saveProject());
        EXPECT_EQ(script.texts, QStringList());
    }
    EXPECT_TRUE(w.closeProject());
    EXPECT_FALSE(QFileInfo::exists(lock));
}

namespace {

// A terrain of 980,000 triangles in an STL file, or saved as the base TIN
// and the TIN of a project; its path (empty when the project could not be
// saved).
QString writeLargeTerrain(const EditorSandbox& sandbox, bool inProject)
{
    const QString stl = sandbox.path(QStringLiteral("large.stl"));
    writeLargeStlTerrain(stl, 700);
    if (!inProject) {
        return stl;
    }
    const QString project = sandbox.path(QStringLiteral("large.eklp"));
    landforge::MainWindow maker;
    maker.newEditProject();
    editWindow(maker)->setBaseTinAndTin(tin::io::StlTinImporter().importTin(stl.toLocal8Bit().constData()));
    const bool saved = maker.saveProjectTo(maker.project(), project);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(maker.closeProject());
    return saved ? project : QString();
}

struct CancelCase {
    const char* name;
    // Stops the running open of the window.
    std::function<void(landforge::MainWindow&)> cancel;
    // The large TIN comes in a project file (else in an STL file).
    bool inProject;
};

void pressEscape(landforge::MainWindow& w)
{
    QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

void clickCancel(landforge::MainWindow& w) { w.findChild<QPushButton*>(QStringLiteral("cancelOpening"))->click(); }

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelledOpen : public ::testing::TestWithParam<CancelCase> {};

} // namespace

// Cancelling the open of a large TIN leaves the window and its project as
// they were; input meanwhile is refused in the status bar; the editor goes
// on working.
TEST_P(CancelledOpen, LeavesTheOpenProjectAsItWas)
{
    EditorSandbox sandbox;
    const QString file = writeProject(sandbox, QStringLiteral("p.eklp"));
    const QString large = writeLargeTerrain(sandbox, GetParam().inProject);
    ASSERT_FALSE(large.isEmpty());
    landforge::MainWindow w;
    w.show();
    EXPECT_EQ(openingTexts(w, file), QStringList());
    ASSERT_TRUE(editWindow(w));
    addSection(w, 1050);
    landforge::Project* project = w.project();
    const QString title = w.windowTitle();
    const int commands = w.undoStack()->count();

    auto cancelButton = w.findChild<QPushButton*>(QStringLiteral("cancelOpening"));
    ASSERT_TRUE(cancelButton);
    EXPECT_FALSE(cancelButton->isVisible());
    bool shown = false;
    QString busy;
    bool closeRefused = false;
    QString closeMessage;
    QTimer timer;
    timer.setInterval(50);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Counted from the moment the open shows its Cancel button.
        if (!cancelButton->isVisible()) {
            return;
        }
        ++ticks;
        if (ticks == 1) {
            shown = true;
            // A click into the view meanwhile is refused in words.
            QWidget* area = w.findChild<QMdiArea*>();
            QApplication::postEvent(area, new QMouseEvent(QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
        } else if (ticks == 2) {
            busy = w.statusBar()->currentMessage();
            // Closing the window meanwhile is put off, and said so.
            closeRefused = !w.close();
            closeMessage = w.statusBar()->currentMessage();
        } else if (ticks == 3) {
            GetParam().cancel(w);
            timer.stop();
        }
    });
    timer.start();
    {
        // The save question of the modified project: No.
        DialogScript script;
        script.box(QMessageBox::No);
        w.openProject(large);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(busy.contains(QStringLiteral("busy"))) << busy.toStdString();
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(closeMessage.contains(QStringLiteral("busy"))) << closeMessage.toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(cancelButton->isVisible());
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral("cancelled")))
        << w.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(w.project(), project);
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_TRUE(w.project()->projectFile()->isModified());
    EXPECT_EQ(w.undoStack()->count(), commands);
    EXPECT_EQ(sections(w)->crossSections().size(), 1u);
    EXPECT_EQ(w.project()->lockedFile(), file);

    // Usable: undo, redo and a save; the cancelled read's work folder is gone.
    w.undoStack()->undo();
    EXPECT_EQ(sections(w)->crossSections().size(), 0u);
    w.undoStack()->redo();
    {
        DialogScript script;
        EXPECT_TRUE(w.saveProject());
        EXPECT_EQ(script.texts, QStringList());
    }
    EXPECT_EQ(workFolders(sandbox.workspace()).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(large + QStringLiteral(".lock")));
    EXPECT_TRUE(w.closeProject());
    EXPECT_EQ(sectionsIn(file), 1);
}

INSTANTIATE_TEST_SUITE_P(TwoEditors, CancelledOpen,
                         ::testing::Values(CancelCase{"StlByEscape", pressEscape, false},
                                           CancelCase{"StlByCancelButton", clickCancel, false},
                                           CancelCase{"ProjectByEscape", pressEscape, true}),
                         [](const ::testing::TestParamInfo<CancelCase>& param) {
                             return std::string(param.param.name);
                         });

namespace {

struct LateCase {
    const char* name;
    bool inProject;
    // A click where Cancel was (else Escape).
    bool click;
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateCancel : public ::testing::TestWithParam<LateCase> {};

} // namespace

// Once the open can no longer be stopped, Cancel goes from the screen at
// once (before the project loads and the title changes), and Escape or a
// click where Cancel was is told that it came too late; the opened project
// stays open (the one before, whose changes the user gave up, is gone).
TEST_P(LateCancel, IsToldAndCancelIsGone)
{
    EditorSandbox sandbox;
    const QString file = writeProject(sandbox, QStringLiteral("p.eklp"));
    const QString large = writeLargeTerrain(sandbox, GetParam().inProject);
    ASSERT_FALSE(large.isEmpty());
    landforge::MainWindow w;
    w.show();
    openingTexts(w, file);
    ASSERT_TRUE(editWindow(w));
    addSection(w, 1050);
    const QString title = w.windowTitle();

    auto cancelButton = w.findChild<QPushButton*>(QStringLiteral("cancelOpening"));
    ASSERT_TRUE(cancelButton);
    // What the screen shows (the window's flushed pixels) where Cancel is.
    QRect cancelArea;
    const auto shownAtCancel = [&] {
        return w.windowHandle()->screen()->grabWindow(w.winId(), cancelArea.x(), cancelArea.y(), cancelArea.width(),
                                                      cancelArea.height());
    };
    QImage withCancel;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (cancelButton->isVisible() && withCancel.isNull()) {
            cancelArea = QRect(cancelButton->mapTo(&w, QPoint(0, 0)), cancelButton->size());
            withCancel = shownAtCancel().toImage();
            timer.stop();
        }
    });
    timer.start();
    bool cancelShownAtTitle = true;
    QImage atTitle;
    const QMetaObject::Connection titled = QObject::connect(&w, &QWidget::windowTitleChanged, [&] {
        cancelShownAtTitle = cancelButton->isVisible();
        atTitle = shownAtCancel().toImage();
        // The user presses as the title changes.
        if (GetParam().click) {
            const QPoint at = cancelArea.center();
            QWidget* under = w.childAt(at);
            ASSERT_TRUE(under);
            const QPoint local = under->mapFrom(&w, at);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QApplication::postEvent(under, new QMouseEvent(type, local, w.mapToGlobal(at), Qt::LeftButton,
                                                               Qt::LeftButton, Qt::NoModifier));
            }
        } else {
            QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    {
        DialogScript script;
        script.box(QMessageBox::No);
        w.openProject(large);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
    }
    QObject::disconnect(titled);
    ASSERT_FALSE(withCancel.isNull());
    EXPECT_FALSE(cancelShownAtTitle);
    EXPECT_NE(atTitle, withCancel);
    EXPECT_FALSE(cancelButton->isVisible());
    EXPECT_EQ(w.statusBar()->currentMessage(),
              QStringLiteral("Too late to cancel: the open of %1 had finished.").arg(QDir::toNativeSeparators(large)));
    EXPECT_NE(w.windowTitle(), title);
    ASSERT_TRUE(editWindow(w));
    EXPECT_EQ(sections(w)->crossSections().size(), 0u);
    EXPECT_TRUE(w.closeProject());
}

INSTANTIATE_TEST_SUITE_P(TwoEditors, LateCancel,
                         ::testing::Values(LateCase{"ProjectByEscape", true, false},
                                           LateCase{"ProjectByClick", true, true},
                                           LateCase{"StlByEscape", false, false}),
                         [](const ::testing::TestParamInfo<LateCase>& param) { return std::string(param.param.name); });

namespace {

struct LinkCase {
    const char* name;
    // Editor A saves its project there (a link to real/target.eklp, or the
    // real file's own path); editor B then opens the other path.
    const char* savedAt;
    const char* openedAt;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkedProject : public ::testing::TestWithParam<LinkCase> {};

} // namespace

// One lock per project file, whatever path reaches it: two editors, one on a
// symbolic link, one on the file it names; the second is told that the
// project is in use and opens nothing. The lock stands beside the real file.
TEST_P(LinkedProject, SecondEditorIsToldThatTheProjectIsInUse)
{
    EditorSandbox sandbox;
    QDir().mkpath(sandbox.path(QStringLiteral("real")));
    const QString real = sandbox.path(QStringLiteral("real/target.eklp"));
    const QString link = sandbox.path(QStringLiteral("link.eklp"));
    ASSERT_EQ(::symlink("real/target.eklp", QFile::encodeName(link).constData()), 0);
    const QString saved = sandbox.path(QLatin1String(GetParam().savedAt));
    const QString opened = sandbox.path(QLatin1String(GetParam().openedAt));
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 10, 10);
    landforge::MainWindow a;
    a.newEditProject();
    editWindow(a)->setBaseTinAndTin(tin::io::StlTinImporter().importTin(stl.toLocal8Bit().constData()));
    ASSERT_TRUE(a.saveProjectTo(a.project(), saved));
    EXPECT_EQ(QFile::symLinkTarget(link), real);
    EXPECT_TRUE(QFileInfo::exists(real + QStringLiteral(".lock")));
    EXPECT_FALSE(QFileInfo::exists(link + QStringLiteral(".lock")));

    landforge::MainWindow b;
    DialogScript script;
    script.box(QMessageBox::Cancel);
    b.openProject(opened);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.titles, QStringList{QStringLiteral("Project in use")});
    EXPECT_TRUE(script.texts.value(0).contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
        << script.texts.value(0).toStdString();
    EXPECT_EQ(b.project(), nullptr);
    EXPECT_TRUE(a.closeProject());
    EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral(".lock")));
}

INSTANTIATE_TEST_SUITE_P(TwoEditors, LinkedProject,
                         ::testing::Values(LinkCase{"SavedThroughTheLink", "link.eklp", "real/target.eklp"},
                                           LinkCase{"OpenedThroughTheLink", "real/target.eklp", "link.eklp"}),
                         [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.name); });

namespace {

struct FailedOpenCase {
    const char* name;
    // Damages a copy of the project file (another one's) at path.
    bool (*damage)(const QString& path);
};

void PrintTo(const FailedOpenCase& c, std::ostream* os) { *os << c.name; }

class FailedOpen : public ::testing::TestWithParam<FailedOpenCase> {};

} // namespace

// An open that fails keeps the project that was open, as it was: a TIN of
// the file that cannot be read as a damaged archive does.
TEST_P(FailedOpen, KeepsTheOpenProjectOpen)
{
    EditorSandbox sandbox;
    const QString file = writeProject(sandbox, QStringLiteral("p.eklp"));
    const QString other = writeProject(sandbox, QStringLiteral("other.eklp"));
    ASSERT_TRUE(GetParam().damage(other));
    landforge::MainWindow w;
    EXPECT_EQ(openingTexts(w, file), QStringList());
    ASSERT_TRUE(editWindow(w));
    addSection(w, 1050);
    landforge::Project* project = w.project();
    // Not saved first: the open fails with a box that names the file.
    DialogScript script;
    script.box(QMessageBox::No).box(QMessageBox::Ok);
    w.openProject(other);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_TRUE(script.texts.value(1).contains(other)) << script.texts.join('|').toStdString();
    EXPECT_EQ(w.project(), project);
    EXPECT_EQ(w.project()->filename(), file);
    ASSERT_TRUE(editWindow(w));
    EXPECT_EQ(sections(w)->crossSections().size(), 1u);
    EXPECT_TRUE(w.project()->projectFile()->isModified());
}

INSTANTIATE_TEST_SUITE_P(
    TwoEditors, FailedOpen,
    ::testing::Values(FailedOpenCase{"TruncatedTinMember",
                                     [](const QString& path) {
                                         // tin.tin cut in the middle of its points, put back into the file.
                                         const QString folder = QFileInfo(path).absolutePath() + "/members";
                                         QDir().mkpath(folder);
                                         const QString tin = extract(path, "tin.tin", folder + "/tin.tin");
                                         QFile f(tin);
                                         if (!f.open(QIODevice::ReadWrite) || !f.resize(1024 + 512 + 100)) return false;
                                         f.close();
                                         int code = -1;
                                         runTool("zip", {"-q", "-j", path, tin}, &code);
                                         return code == 0;
                                     }},
                      FailedOpenCase{"DamagedArchive",
                                     [](const QString& path) {
                                         QFile f(path);
                                         return f.open(QIODevice::ReadWrite) && f.resize(f.size() / 2);
                                     }}),
    [](const ::testing::TestParamInfo<FailedOpenCase>& p) { return std::string(p.param.name); });
