/*
 * Drives the editor as a user would, from opening and saving to undo and broken input, with the
 * window in the test process or, in two tests, with the built program in a process of its own.
 * Each test makes its EditorSandbox first, so the sandbox outlives the windows made after it.
 * Answers to dialogs are queued in a DialogScript before the call that raises them, and the script
 * is asked afterwards what was shown. Results are read back from the window, the settings store
 * and the written files, some of them through unzip, xmllint and admesh. The helpers between the
 * tests turn a window, a TIN or an archive into values that can be compared.
 */
#include "EditorTestSupport.h"
#include "TestSupport.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MiscDialogs.h"
#include "mvc/core/View.h"
#include "mvc/window/ProjectMdiArea.h"
#include "preferences/Settings.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperty.h"
#include "guimisc/LastIODirectory.h"
#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "tinitem/ReadOnlyTinItemController.h"
#include "tinitem/TinItem.h"

#include "gdalimg/GdalImageSetting.h"
#include "images/BackgroundImageGroupItem.h"
#include "tin/io/StlTinImporter.h"
#include "tin/io/TinTinImporter.h"

#include <QProcess>
#include <QThread>
#include <QUndoStack>

#include <QDir>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace landforgetest;
using testsupport::fileBytes;

namespace {

// Null without a project and also when the project window is of the other mode, because the cast
// fails then. A test can therefore use the result both to reach the window and to check the mode.
landforge::EditModeMainWindow* editWindow(landforge::MainWindow& w)
{
    return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

landforge::CreateModeMainWindow* createWindow(landforge::MainWindow& w)
{
    return w.project() ? dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

// An item without a TIN gives the empty set instead of a null access. Sets compare without regard
// to the order of the triangles, so a TIN that was written and read back in another order still
// counts as equal.
std::set<Triple> itemTriangles(const landforge::ReadOnlyTinItem* item)
{
    return item->tin() ? triangleSet(*item->tin()) : std::set<Triple>();
}

// Evaluates the expression with xmllint and gives its answer as text, so numbers are compared as
// strings such as "7". The trim takes off the line end that the tool prints after the value.
QString xpath(const QString& file, const QString& expression)
{
    return runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file}).trimmed();
}

} // namespace

// File > Open on an STL terrain, Save As, reopen from the recent list,
// export, save again: every outside reader agrees.
TEST(MainWindowJourney, StlOpenSaveReopenExportAndSaveAgain)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    const auto& actions = w.actionManager()->actions();

    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    const int facets = writeStlTerrain(stl, 4, 3);
    // The expected triangles come from the file through the importer and not from the numbers the
    // terrain was made of. They have thus passed the same text or float conversion as the TIN that
    // the window loads, and can be compared exactly.
    const std::set<Triple> expected =
        triangleSet(tin::io::StlTinImporter().importTin(QFile::encodeName(stl).constData()));
    // A set drops duplicates, so equal counts show that no two facets fell together and none was
    // lost. The later comparisons rest on this, hence the fatal check.
    ASSERT_EQ(static_cast<int>(expected.size()), facets);

    {
        // The answer is queued before the trigger because the dialog opens and closes inside
        // trigger(). When that call returns, done() tells whether the answer was used up.
        DialogScript open;
        open.file(stl);
        actions.open->trigger();
        ASSERT_TRUE(open.done());
        EXPECT_EQ(open.unexpected, 0);
    }
    landforge::EditModeMainWindow* window = editWindow(w);
    ASSERT_TRUE(window);
    EXPECT_EQ(w.actionManager()->mode(), landforge::MainWindowActionManager::EditMode);
    EXPECT_EQ(itemTriangles(window->baseTinItem()), expected);
    EXPECT_EQ(itemTriangles(window->tinItem()), expected);
    // The "[*]" is Qt's place for the modified mark. windowTitle() returns it unreplaced in either
    // state, so the modified state has to be asked for separately.
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Untitled[*] - Kelpa ")));
    // Opening a terrain gives an untitled project, and the terrain file itself does not enter the
    // recent list. The list gets its entry with the first save.
    EXPECT_TRUE(QSettings().value(QStringLiteral("general/recentprojects")).toStringList().isEmpty());

    const QString eklp = sandbox.path(QStringLiteral("x.eklp"));
    {
        DialogScript saveAs;
        saveAs.file(eklp);
        actions.saveAs->trigger();
        ASSERT_TRUE(QFileInfo(eklp).isFile());
        EXPECT_EQ(saveAs.unexpected, 0);
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("x.eklp[*] - Kelpa 0.1"));
    EXPECT_FALSE(w.isWindowModified());
    EXPECT_FALSE(w.project()->projectFile()->isModified());

    const QString listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), eklp});
    for (const char* name : {"project.xml", "readOnlyTin.tin", "tin.tin"}) {
        // White space before the name and a line end after it make the match a complete entry at
        // the top of the archive. An entry such as "sub/tin.tin" would not match.
        EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral("\\s%1\\n").arg(QLatin1String(name)))))
            << name << "\n"
            << listing.toStdString();
    }

    // Each extraction gets a file name of its own, because this first version is compared with the
    // one of the second save at the end of the test.
    const QString xml1 = extract(eklp, QStringLiteral("project.xml"), sandbox.path(QStringLiteral("project1.xml")));
    const QString dm = QStringLiteral("/Project/Windows/Window[@name='editMainWindow']/DataModel");
    // The total is pinned before the order: the loop below looks at seven positions and would not
    // notice an eighth element behind them.
    EXPECT_EQ(xpath(xml1, QStringLiteral("count(%1/*)").arg(dm)), QStringLiteral("7"));
    const QStringList order = {"BaseTin",         "Tin",        "BackgroundImageGroup", "GeoEditSurfaceGroup",
                               "CrossSectionTop", "GeoDataTop", "CommonMPExportSetting"};
    for (int i = 0; i < order.size(); ++i) {
        // XPath counts positions from 1 and the list from 0, so i = 0 asks for the element at [1]
        // and expects "BaseTin", and i = 6 asks for [7] and expects "CommonMPExportSetting".
        EXPECT_EQ(xpath(xml1, QStringLiteral("name(%1/*[%2])").arg(dm).arg(i + 1)), order.at(i));
    }
    EXPECT_EQ(xpath(xml1, QStringLiteral("count(%1/CrossSectionTop/*)").arg(dm)), QStringLiteral("1"));
    EXPECT_EQ(xpath(xml1, QStringLiteral("name(%1/CrossSectionTop/CrossSectionGroup/@*[1])").arg(dm)),
              QStringLiteral("name"));
    EXPECT_EQ(xpath(xml1, QStringLiteral("string(%1/CrossSectionTop/CrossSectionGroup/@name)").arg(dm)),
              QStringLiteral("cross sections 1"));
    // The attribute is left out altogether while the project has no coordinate system, which a
    // count of 0 tells apart from an attribute with empty text.
    EXPECT_EQ(xpath(xml1, QStringLiteral("count(/Project/Property/@CSR)")), QStringLiteral("0"));

    // Close, then reopen through File > Recent Projects.
    ASSERT_TRUE(w.closeProject());
    EXPECT_FALSE(w.project());
    EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty());
    // The signal does the work of opening the menu, which is never shown here. The entries are
    // read after it so that they reflect the save above.
    emit w.actionManager()->recentProjectsMenu()->aboutToShow();
    const QList<QAction*> recent = w.actionManager()->recentProjectsMenu()->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.at(0)->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(eklp));
    recent.at(0)->trigger();
    // The window fetched earlier went with the closed project, so the pointer has to be fetched
    // again before its items are used.
    window = editWindow(w);
    ASSERT_TRUE(window);
    EXPECT_EQ(itemTriangles(window->baseTinItem()), expected);
    EXPECT_EQ(itemTriangles(window->tinItem()), expected);
    // An open project has one work folder with a lock file in it, and closing removes the folder.
    // More than one here would mean that the first session left its folder behind.
    EXPECT_EQ(workFolders(sandbox.workspace()).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(w.project()->workFolder()).filePath(QStringLiteral("lock"))));

    // Export on the TIN item: admesh reads the facets and extents.
    const QString exported = sandbox.path(QStringLiteral("out.stl"));
    {
        DialogScript exportScript;
        exportScript.file(exported);
        // The action is triggered instead of calling the export of the item directly, so the file
        // dialog and the controller are part of what is tested.
        landforge::readOnlyTinItemController(window->tinItem())->exportAction()->trigger();
    }
    ASSERT_TRUE(QFileInfo(exported).isFile());
    const QString report = runTool(QStringLiteral("admesh"), {exported});
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("Number of facets\\s*:\\s*(\\d+)")).match(report);
    ASSERT_TRUE(count.hasMatch()) << report.toStdString();
    EXPECT_EQ(count.captured(1).toInt(), facets);
    // Reads one axis from the report: a line "Min X = 1000.0, Max X = 1040.0" gives the pair
    // (1000, 1040). A single arg() fills both places of %1. When nothing matches, the captures are
    // empty and read as 0, so the checks below fail without a crash.
    auto extent = [&](const char* axis) {
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("Min %1 =\\s*([-0-9.e+]+), Max %1 =\\s*([-0-9.e+]+)").arg(QLatin1String(axis)))
                .match(report);
        return std::make_pair(m.captured(1).toDouble(), m.captured(2).toDouble());
    };
    // The terrain has 4 by 3 cells over 40 by 30 units, which makes a cell 10 units wide. The
    // tolerance is well above the spacing of single-precision numbers near 2000, which is about
    // 0.00012.
    EXPECT_NEAR(extent("X").first, 1000.0, 1e-3);
    EXPECT_NEAR(extent("X").second, 1040.0, 1e-3);
    EXPECT_NEAR(extent("Y").first, 2000.0, 1e-3);
    EXPECT_NEAR(extent("Y").second, 2030.0, 1e-3);
    // The export changes nothing of the project.
    EXPECT_FALSE(w.project()->projectFile()->isModified());

    // Saving again gives the same "project.xml" in canonical form.
    actions.save->trigger();
    const QString xml2 = extract(eklp, QStringLiteral("project.xml"), sandbox.path(QStringLiteral("project2.xml")));
    // The canonical form takes differences of mere notation out of the comparison. The check for
    // empty text after it is needed because two failed conversions would also be equal.
    EXPECT_EQ(canonical(xml1), canonical(xml2));
    EXPECT_FALSE(canonical(xml1).isEmpty());
    // The project was saved, reopened and saved again, yet it is listed once. The terrain file and
    // the exported file do not appear.
    EXPECT_EQ(QSettings().value(QStringLiteral("general/recentprojects")).toStringList(), QStringList{eklp});

    ASSERT_TRUE(w.closeProject());
    EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty());
}

namespace {

// The importer takes a plain char pointer, so the name is encoded for the file system first. The
// temporary bytes live until the end of the full expression, which covers the whole import.
tin::core::Tin readStl(const QString& path)
{
    return tin::io::StlTinImporter().importTin(QFile::encodeName(path).constData());
}

// The open project as its saved "project.xml" in canonical form, with the
// TINs of the edit-mode window and their captions.
struct Snapshot {
    QString xml;
    // The archive keeps the triangles in entries of their own, "readOnlyTin.tin" and "tin.tin". A
    // comparison of "project.xml" alone would miss a changed TIN, so both sets are held beside it.
    std::set<Triple> base;
    std::set<Triple> tin;
    QString baseCaption;
    QString tinCaption;
    // Counts the images of the group, without comparing their names or pixels here.
    size_t backgroundImages = 0;

    // A field added to the struct has to be added here as well, or undo and redo could lose it
    // without a failing test.
    bool operator==(const Snapshot& o) const
    {
        return xml == o.xml && base == o.base && tin == o.tin && baseCaption == o.baseCaption &&
               tinCaption == o.tinCaption && backgroundImages == o.backgroundImages;
    }
};

// Needs an open edit-mode project, as the window and its items are used without a check for null.
// It changes neither the modified flag nor the undo stack, so it can be taken between two
// commands.
Snapshot snapshot(landforge::MainWindow& w)
{
    Snapshot s;
    // "project.xml" as a save writes it, into a file of its own: a save
    // would make this state the saved one.
    const QString file = w.project()->projectFile()->absoluteFilename() + QStringLiteral(".snapshot");
    {
        // The inner block closes the file, and so flushes it, before canonical() reads it by name.
        // The writer is declared after the file and is therefore destroyed before it.
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        QXmlStreamWriter writer(&out);
        writer.setAutoFormatting(true);
        writer.writeStartDocument(QStringLiteral("1.0"));
        // saveToProjectMainFile() writes what belongs inside the root element, so the document
        // start and the "Project" element have to be supplied around it.
        writer.writeStartElement(QStringLiteral("Project"));
        w.project()->projectFile()->saveToProjectMainFile(&writer);
        writer.writeEndElement();
        writer.writeEndDocument();
    }
    s.xml = canonical(file);
    landforge::EditModeMainWindow* e = editWindow(w);
    s.base = itemTriangles(e->baseTinItem());
    s.tin = itemTriangles(e->tinItem());
    s.baseCaption = e->baseTinItem()->caption();
    s.tinCaption = e->tinItem()->caption();
    auto root = landforge::editModeRootItem(e->model());
    // Index 2 is the background image group. It is the third child of the root, in the same order
    // in which "project.xml" lists the elements.
    s.backgroundImages = root->childItems().at(2)->childItems().size();
    return s;
}

} // namespace

namespace {

// An edit-mode project file of a small terrain, saved by the editor.
QString writeSmokeProject(const EditorSandbox& sandbox)
{
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 2, 2);
    const QString eklp = sandbox.path(QStringLiteral("smoke.eklp"));
    // The window is local, so it is gone when the path is returned and the program started later
    // is alone in using the file. The caller's sandbox must already exist.
    landforge::MainWindow w;
    w.newEditProject();
    editWindow(w)->setBaseTinAndTin(readStl(stl));
    // The expectations here are non-fatal because a fatal one returns without a value, which works
    // only in a function that returns void.
    EXPECT_TRUE(w.saveProjectTo(w.project(), eklp));
    EXPECT_TRUE(w.closeProject());
    return eklp;
}

// Starts the real program on the file with its home (settings, workspace) in
// home and the offscreen platform; programs in bin come first on its PATH.
// Returns once a work folder holds its lock file, or after half a minute.
void startProgram(QProcess* program, const QString& home, const QString& file, const QString& bin = QString())
{
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Both variables are set: Qt looks for its settings under XDG_CONFIG_HOME before it falls back
    // to HOME, so a value inherited from the environment would lead to the settings of the person
    // running the test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!bin.isEmpty()) {
        // The folder goes in front of the inherited path. A program in it wins over the system's
        // program of the same name, while the other tools are still found.
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    }
    program->setProcessEnvironment(env);
    program->start(QStringLiteral(LANDFORGE_PROGRAM), {file});
    // A fatal failure here leaves this helper and not the test that called it.
    ASSERT_TRUE(program->waitForStarted(10000));

    const QString workspace = home + QStringLiteral("/.kelpa_workspace");
    bool locked = false;
    // At most 300 rounds of 100 ms, which makes the 30 seconds, and the loop ends with the round
    // that finds the lock. The lock tells that the program has taken the work folder, not that the
    // project is loaded.
    for (int i = 0; i < 300 && !locked; ++i) {
        QThread::msleep(100);
        for (const QString& folder : workFolders(workspace)) {
            // The folder list holds bare names, so the workspace is put in front of them. The old
            // value is kept by the "or", so a later folder without a lock cannot clear an earlier
            // find.
            locked = locked || QFileInfo::exists(workspace + QLatin1Char('/') + folder + QStringLiteral("/lock"));
        }
    }
    EXPECT_TRUE(locked);
}

} // namespace

// The real program opens a project given on its command line and ends
// cleanly on SIGTERM: status 0, no work folder, every settings key stored.
TEST(LandforgeProgram, OpensProjectAndEndsCleanlyOnSigterm)
{
    EditorSandbox sandbox;
    const QString eklp = writeSmokeProject(sandbox);
    // Read in a lambda so that the file is closed again before the program starts. The bytes are
    // compared at the end: opening and ending must not rewrite the project.
    const QByteArray before = [&] {
        QFile f(eklp);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const QString home = sandbox.path(QStringLiteral("home"));
    const QString workspace = home + QStringLiteral("/.kelpa_workspace");
    QProcess program;
    startProgram(&program, home, eklp);
    // A signal during the opening would end it unfinished: wait for the
    // unpacked main file, then give the small project time to load.
    bool unpacked = false;
    // The lock that startProgram() waits for appears before the archive is unpacked, so a second
    // wait is needed, again of up to 300 rounds of 100 ms.
    for (int i = 0; i < 300 && !unpacked; ++i) {
        for (const QString& folder : workFolders(workspace)) {
            unpacked =
                unpacked || QFileInfo::exists(workspace + QLatin1Char('/') + folder + QStringLiteral("/project.xml"));
        }
        QThread::msleep(100);
    }
    QThread::msleep(1000);
    // On Unix this sends SIGTERM, which a program can handle, in contrast to kill().
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    // A process that dies of the signal itself is reported as CrashExit. NormalExit with code 0
    // therefore shows that the program caught the signal and left through its regular end.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(workFolders(workspace).isEmpty());

    const QString conf = home + QStringLiteral("/.config/TAFO/Kelpa.conf");
    ASSERT_TRUE(QFileInfo(conf).isFile());
    // The file has to be read in the format the editor writes. With another format the keys could
    // be missing or their values read differently.
    QSettings stored(conf, landforge::settings::editorFormat());
    for (const char* key :
         {"general/locale", "general/lastiodir", "general/recentprojects", "general/workspace", "graphics/colormap_min",
          "graphics/colormap_max", "graphics/colormap_water_surface", "graphics/zscale", "graphics/show_tin_edges",
          "font/angle_fontsize", "font/distance_fontsize", "font/elevation_fontsize", "font/global_fontsize",
          "developers/mode"}) {
        // Most of these keys were never set by anyone in this run. They are present because
        // reading a setting also stores its default, which keeps the file complete.
        EXPECT_TRUE(stored.contains(QLatin1String(key))) << key;
    }
    EXPECT_EQ(stored.value(QStringLiteral("general/recentprojects")).toStringList(), QStringList{eklp});
    QFile after(eklp);
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), before);
}

// SIGTERM while the project file is being unpacked (by an unzip that would
// take half a minute) ends the program at once: the unpacking is killed, the
// status is 0 and no work folder stays.
TEST(LandforgeProgram, EndsOnSigtermWhileUnpacking)
{
    EditorSandbox sandbox;
    const QString eklp = writeSmokeProject(sandbox);
    const QString bin = sandbox.path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile unzip(bin + QStringLiteral("/unzip"));
    ASSERT_TRUE(unzip.open(QIODevice::WriteOnly));
    // A call with -Z as its first argument, unzip's listing mode, is passed to the real tool, so
    // the archive can still be inspected. Other calls sleep. Each exec replaces the shell, so
    // killing the process ends the sleep itself and leaves no child behind.
    unzip.write("#!/bin/sh\ncase \"$1\" in -Z*) exec /usr/bin/unzip \"$@\";; esac\nexec sleep 30\n");
    // The script must be closed before it is run: this flushes it, and Linux refuses to execute a
    // file that is still open for writing.
    unzip.close();
    // A new file has no execute permission, and the search along PATH passes over files without
    // it.
    unzip.setPermissions(unzip.permissions() | QFileDevice::ExeOwner);

    const QString home = sandbox.path(QStringLiteral("home"));
    QProcess program;
    startProgram(&program, home, eklp, bin);
    // There is no wait for "project.xml" as in the test above. The lock exists and the unpacking
    // sleeps, so the signal arrives in the middle of it.
    program.terminate();
    // The limit of 15 seconds is half of what the script sleeps. A program that let the unpacking
    // finish before it ended would miss it.
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(workFolders(home + QStringLiteral("/.kelpa_workspace")).isEmpty());
}

// A project file whose "project.xml" nests 200,000 elements (1.8 KB packed)
// is refused with a message that names it; the editor lives on and no work
// folder stays.
TEST(MainWindowOpen, DeeplyNestedProjectIsRefused)
{
    EditorSandbox sandbox;
    const QString folder = sandbox.path(QStringLiteral("nested"));
    QDir().mkpath(folder);
    QFile xml(folder + QStringLiteral("/project.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    // 200,000 opening tags of 3 bytes and as many closing tags of 4 bytes make 1.4 million bytes
    // of well-formed XML. The depth is what is wrong with it, about 200 times the limit of 1000
    // named in the message.
    xml.write("<?xml version=\"1.0\"?><Project version=\"1.0\">" + QByteArray("<a>").repeated(200000) +
              QByteArray("</a>").repeated(200000) + "</Project>");
    xml.close();
    const QString eklp = sandbox.path(QStringLiteral("nested.eklp"));
    QProcess zip;
    // zip runs inside the folder so that the entry is called "project.xml", without a path in
    // front, as the editor expects it.
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), eklp, QStringLiteral("project.xml")});
    ASSERT_TRUE(zip.waitForFinished(30000));

    landforge::MainWindow w;
    DialogScript script;
    script.box(QMessageBox::Ok);
    w.openProject(eklp);
    EXPECT_TRUE(script.done());
    // One box and no more: the refusal must not be followed by a second, more general message
    // about the failed opening.
    ASSERT_EQ(script.texts.size(), 1);
    EXPECT_EQ(script.texts.at(0), QStringLiteral("%1 is not a project file: its elements nest more than 1000 levels "
                                                 "deep.")
                                      .arg(QDir::toNativeSeparators(eklp)));
    EXPECT_FALSE(w.project());
    EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty());
}

// "Save as Edit mode project": every cancel leaves the create-mode project
// open with its modified flag; the migration writes both TINs.
TEST(MainWindowMigration, CancelKeepsProjectAndSaveWritesBothTins)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    const auto& actions = w.actionManager()->actions();
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 3, 2);
    const tin::core::Tin tin = readStl(stl);

    w.newCreateProject();
    landforge::CreateModeMainWindow* c = createWindow(w);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->tinItem()->caption(), QStringLiteral("TIN (no data)"));
    landforge::readOnlyTinItemController(c->tinItem())->setTin(tin, QStringLiteral("Create TIN"));
    EXPECT_EQ(c->tinItem()->caption(), QStringLiteral("TIN"));
    landforge::Project* project = w.project();
    // Setting the TIN is an undoable command and so marks the project modified. The attempts below
    // need this, as the question about saving comes for a modified project.
    ASSERT_TRUE(project->projectFile()->isModified());

    // Runs one cancelled migration with the given answers. done() shows that the dialogs came in
    // the number expected, and the pointer comparison shows that the same project object is still
    // open and was not replaced by an equal one. The modified flag is left to the caller because
    // the last attempt expects another value.
    auto attempt = [&](std::function<void(DialogScript&)> answers) {
        DialogScript script;
        answers(script);
        EXPECT_FALSE(w.saveProjectAsEdit());
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
        EXPECT_EQ(w.project(), project);
        EXPECT_EQ(w.actionManager()->mode(), landforge::MainWindowActionManager::CreateMode);
    };
    // Cancel at the first question ends the migration before a file dialog appears.
    attempt([](DialogScript& s) { s.box(QMessageBox::Cancel); });
    EXPECT_TRUE(project->projectFile()->isModified());
    // No skips saving the create-mode project and goes on to the dialog for the edit-mode file,
    // which is then cancelled by an empty name.
    attempt([](DialogScript& s) { s.box(QMessageBox::No).file(QString()); });
    EXPECT_TRUE(project->projectFile()->isModified());
    // Yes on a project without a file first asks where to save it. Cancelling that dialog must
    // stop the whole migration, so no second file dialog is answered here.
    attempt([](DialogScript& s) { s.box(QMessageBox::Yes).file(QString()); });
    EXPECT_TRUE(project->projectFile()->isModified());

    // Saved first: the flag stays clear through a cancelled file dialog.
    const QString cklp = sandbox.path(QStringLiteral("c.cklp"));
    // The first name saves the create-mode project, and the empty second one cancels the choice of
    // the edit-mode file. The save stands, although the migration does not take place.
    attempt([&](DialogScript& s) { s.box(QMessageBox::Yes).file(cklp).file(QString()); });
    EXPECT_TRUE(QFileInfo(cklp).isFile());
    EXPECT_FALSE(project->projectFile()->isModified());

    // A later close asks nothing more when nothing changed, and migrating
    // writes an edit-mode project with both TINs.
    landforge::readOnlyTinItemController(c->tinItem())->setTin(tin, QStringLiteral("Create TIN again"));
    const QString eklp = sandbox.path(QStringLiteral("e.eklp"));
    {
        DialogScript script;
        // The TIN set again made the project modified, so the question comes back. No leads
        // straight to the name of the edit-mode file.
        script.box(QMessageBox::No).file(eklp);
        EXPECT_TRUE(w.saveProjectAsEdit());
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0);
    }
    // The window now holds an edit-mode project, so the create-mode window and project fetched
    // earlier are not used from here on.
    landforge::EditModeMainWindow* e = editWindow(w);
    ASSERT_TRUE(e);
    EXPECT_EQ(itemTriangles(e->baseTinItem()), triangleSet(tin));
    EXPECT_EQ(itemTriangles(e->tinItem()), triangleSet(tin));
    EXPECT_EQ(e->baseTinItem()->caption(), QStringLiteral("base TIN"));
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(QSettings().value(QStringLiteral("general/recentprojects")).toStringList().value(0), eklp);
    for (const char* entry : {"readOnlyTin.tin", "tin.tin"}) {
        const QString out = extract(eklp, QLatin1String(entry), sandbox.path(QLatin1String(entry)));
        // Each TIN is read from the archive with the importer, apart from the window. The checks
        // above would pass on the TINs in memory even if an entry were written wrongly.
        EXPECT_EQ(triangleSet(tin::io::TinTinImporter().importTin(QFile::encodeName(out).constData())),
                  triangleSet(tin))
            << entry;
    }

    // In edit mode the migration refuses after its file dialog.
    {
        DialogScript script;
        script.file(sandbox.path(QStringLiteral("f.eklp"))).box(QMessageBox::Ok);
        // Called directly because the menu action is disabled in edit mode, as the last check
        // shows.
        EXPECT_FALSE(w.saveProjectAsEdit());
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Current mode is not Create mode.")});
    }
    EXPECT_FALSE(actions.saveAsEdit->isEnabled());
}

// Undo and redo of the TIN commands and of a framework item command give
// back the exact prior project.
TEST(MainWindowUndo, EveryCommandUndoesAndRedoesExactly)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 3, 3);
    w.openProject(stl);
    landforge::EditModeMainWindow* e = editWindow(w);
    ASSERT_TRUE(e);
    // Sets the image on the root item without going through the undo stack, which must still be
    // empty afterwards. The image gives the third command something to delete. The three lists
    // belong together, with one entry each for the same image.
    landforge::editModeRootItem(e->model())
        ->setBackgroundImages({QStringLiteral("a.png")}, {QImage(4, 4, QImage::Format_ARGB32)},
                              {gdalimg::GdalImageSetting()});
    QUndoStack* stack = w.undoStack();
    ASSERT_EQ(stack->count(), 0);

    // states[i] is the project after i commands, so three commands give four states and states[0]
    // is the start.
    std::vector<Snapshot> states{snapshot(w)};
    const QString other = sandbox.path(QStringLiteral("other.stl"));
    // A terrain of one cell in place of one of 3 by 3 cells. The triangle sets have to differ, or
    // an undo that did nothing would pass.
    writeStlTerrain(other, 1, 1, 0, 0);
    landforge::readOnlyTinItemController(e->tinItem())->setTin(readStl(other), QStringLiteral("Set TIN"));
    states.push_back(snapshot(w));
    EXPECT_EQ(states.back().tinCaption, QStringLiteral("TIN"));
    {
        DialogScript script;
        script.box(QMessageBox::Yes);
        landforge::readOnlyTinItemController(e->tinItem())->deleteAction()->trigger();
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Are you sure you want to delete TIN?")});
    }
    states.push_back(snapshot(w));
    EXPECT_EQ(states.back().tinCaption, QStringLiteral("TIN (no data)"));
    EXPECT_TRUE(states.back().tin.empty());
    auto image = landforge::editModeRootItem(e->model())->backgroundImageGroupItem()->childItems().at(0);
    // Deletes without asking, so no script is needed, but still as a command on the undo stack,
    // which the count of 3 confirms.
    image->controller()->deleteMeSilently();
    states.push_back(snapshot(w));
    EXPECT_EQ(states.back().backgroundImages, 0u);
    ASSERT_EQ(stack->count(), 3);
    EXPECT_TRUE(w.project()->projectFile()->isModified());

    // Undo number i must lead back to states[i - 1]: the first undo, with i = 3, brings the image
    // back and gives states[2], and the last one gives states[0].
    for (int i = 3; i > 0; --i) {
        stack->undo();
        EXPECT_TRUE(snapshot(w) == states[static_cast<size_t>(i - 1)]) << "undo " << i;
    }
    // Undoing everything returns the stack to its clean state, so the project counts as
    // unmodified. This works because snapshot() writes to a file of its own and does not save the
    // project.
    EXPECT_FALSE(w.project()->projectFile()->isModified());
    for (int i = 1; i <= 3; ++i) {
        stack->redo();
        EXPECT_TRUE(snapshot(w) == states[static_cast<size_t>(i)]) << "redo " << i;
    }
    // The base TIN kept its own copy through all of it.
    EXPECT_EQ(states.back().base, states.front().base);
}

namespace {

// Texts of the shown, non-separator entries of a menu.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            texts << a->text();
        }
    }
    return texts;
}

// Leaves out disabled actions as well as separators, so one comparison covers which buttons can be
// used and in what order they stand.
QStringList enabledToolBarEntries(QWidget* toolBar)
{
    QStringList texts;
    for (QAction* a : toolBar->actions()) {
        if (!a->isSeparator() && a->isEnabled()) {
            texts << a->text();
        }
    }
    return texts;
}

} // namespace

// Takes one window through its states in turn: no project, create mode, edit mode, developers mode
// and closed again. The steps build on one another, so each check depends on what was opened or
// switched before it.
TEST(MainWindowMenus, StateTablesByModeAndDevelopersMode)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    landforge::MainWindowActionManager* m = w.actionManager();
    const auto& a = m->actions();
    const auto& menus = m->menus();
    QWidget* toolBar = m->mainToolBar();

    const QStringList fileBase = {"New Project",     "Open",   "Save",   "Save As",
                                  "Property",        "Import", "Export", "Recent Projects",
                                  "Show Start Page", "Exit"};
    EXPECT_EQ(entries(menus.file), fileBase);
    // Without a project these entries stay in their menus and are merely disabled.
    for (QAction* off : {a.save, a.saveAs, a.property, menus.importMenu->menuAction(), menus.exportMenu->menuAction(),
                         menus.edit->menuAction(), menus.view->menuAction(), menus.tool->menuAction()}) {
        EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();
    }
    EXPECT_TRUE(menus.option->menuAction()->isEnabled());
    EXPECT_TRUE(menus.help->menuAction()->isEnabled());
    EXPECT_EQ(enabledToolBarEntries(toolBar), (QStringList{"Open", "Mouse Hint"}));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kelpa 0.1"));

    // Create mode.
    w.newCreateProject();
    QStringList fileCreate = fileBase;
    // Position 4 is right after "Save As", at index 3, and before "Property". The other entries
    // keep their order.
    fileCreate.insert(4, QStringLiteral("Save as Edit mode project"));
    EXPECT_EQ(entries(menus.file), fileCreate);
    EXPECT_TRUE(a.saveAsEdit->isEnabled());
    EXPECT_FALSE(entries(menus.view).contains(QStringLiteral("Mold Browser")));
    EXPECT_TRUE(entries(menus.tool).isEmpty());
    // The export menu gets its entries when it is about to open, so the signal is sent before it
    // is read. In create mode it stays empty.
    emit menus.exportMenu->aboutToShow();
    EXPECT_TRUE(menus.exportMenu->actions().isEmpty());
    EXPECT_TRUE(a.objectBrowser->isEnabled());
    EXPECT_TRUE(a.objectBrowser->isChecked());
    EXPECT_EQ(
        enabledToolBarEntries(toolBar),
        (QStringList{"Open", "Save", "Fit", "Reset Rotation", "Rotate 90", "Move Left", "Move Right", "Move Up",
                     "Move Down", "Zoom In", "Zoom Out", "Focus Main Window", "Bird's Eye Window", "Mouse Hint"}));

    // Edit mode.
    w.newEditProject();
    // Going to edit mode takes the migration entry out again, which brings the menu back to the
    // list it had without a project.
    EXPECT_EQ(entries(menus.file), fileBase);
    EXPECT_TRUE(entries(menus.view).contains(QStringLiteral("Mold Browser")));
    EXPECT_EQ(entries(menus.tool), QStringList{QStringLiteral("Calculate Soil Volume")});
    EXPECT_TRUE(a.soilVolume->isEnabled());
    emit menus.exportMenu->aboutToShow();
    EXPECT_EQ(entries(menus.exportMenu), (QStringList{"CommonMP Grid data", "LandXML"}));
    // The edit-mode window has its mold browser dock: the entry is on.
    EXPECT_TRUE(a.moldBrowser->isEnabled());
    for (QAction* never : {a.xyPlane, a.yzPlane, a.xzPlane, a.zoomInX, a.zoomOutX, a.zoomInY, a.zoomOutY, a.tileWindows,
                           a.backgroundColor, a.zScale, menus.cameraControl->menuAction()}) {
        EXPECT_FALSE(never->isEnabled()) << never->text().toStdString();
    }

    // Developers mode shows its entries at once.
    QSettings().setValue(QStringLiteral("developers/mode"), true);
    // The signal tells the window that a stored preference changed. The menus are read right after
    // it, so they must be updated within the call and not at the next opening.
    emit w.preferenceChanged();
    EXPECT_TRUE(entries(menus.file).contains(QStringLiteral("Open Work Directory")));
    EXPECT_EQ(entries(menus.tool), (QStringList{"Calculate Soil Volume", "Draw lines and points"}));
    QSettings().setValue(QStringLiteral("developers/mode"), false);
    emit w.preferenceChanged();
    EXPECT_FALSE(entries(menus.file).contains(QStringLiteral("Open Work Directory")));

    // The window list numbers twelve windows in creation order.
    for (int i = 2; i <= 12; ++i) {
        // addSubWindow() wraps the widget in a subwindow owned by the MDI area, so it is not
        // deleted here. Eleven widgets, W2 to W12, and the project window make twelve.
        auto extra = new QWidget;
        extra->setWindowTitle(QStringLiteral("W%1").arg(i));
        w.mdiArea()->addSubWindow(extra)->show();
    }
    emit menus.view->aboutToShow();
    QStringList list;
    bool after = false;
    for (QAction* entry : menus.view->actions()) {
        if (after) {
            list << entry->text();
        }
        // The last 13 entries are one separator and twelve windows, so the separator sought is at
        // size - 13. The flag is set after the entry was looked at, which keeps the separator
        // itself out of the list.
        after = after || (entry->isSeparator() && entry == menus.view->actions().at(menus.view->actions().size() - 13));
    }
    ASSERT_EQ(list.size(), 12);
    EXPECT_EQ(list.at(0), QStringLiteral("&1 Main Window"));
    // Only a single digit can serve as a keyboard shortcut, so the "&" stops after the ninth
    // window and the tenth reads "10 W10".
    EXPECT_EQ(list.at(8), QStringLiteral("&9 W9"));
    EXPECT_EQ(list.at(9), QStringLiteral("10 W10"));
    EXPECT_EQ(list.at(11), QStringLiteral("12 W12"));
    emit menus.view->aboutToShow();
    // Opening the menu a second time must replace the window list. A list appended again with its
    // separator would make four separators instead of three.
    EXPECT_EQ(menus.view->actions().size(), entries(menus.view).size() + 3 + 0);

    // Camera actions drive one view, once, after repeated activation.
    QMdiSubWindow* project = w.mdiArea()->subWindowList(QMdiArea::CreationOrder).at(0);
    QMdiSubWindow* other = w.mdiArea()->subWindowList(QMdiArea::CreationOrder).at(1);
    // Each activation connects the camera actions to a view. If older connections stayed, one
    // trigger would act several times after these rounds. The last call activates the project
    // window, whose view is measured below.
    for (int i = 0; i < 3; ++i) {
        w.activeSubwindowChanged(other);
        w.activeSubwindowChanged(project);
    }
    mvc::core::View* view = editWindow(w)->view();
    const double s0 = view->scale();
    a.zoomIn->trigger();
    const double s1 = view->scale();
    view->zoomIn();
    const double s2 = view->scale();
    EXPECT_GT(s1, s0);
    // One trigger has to scale by the same factor as one direct zoomIn(). With a factor f and
    // three connections left over, s1 / s0 would be f cubed while s2 / s1 stayed f.
    EXPECT_NEAR(s1 / s0, s2 / s1, 1e-9);

    // After closing: Save, View and the camera are off; Open, New and Recent on.
    ASSERT_TRUE(w.closeProject());
    for (QAction* off : {a.save, menus.view->menuAction(), a.fit, a.zoomIn}) {
        EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();
    }
    for (QAction* on : {a.open, a.newProject, menus.recentProjects->menuAction()}) {
        EXPECT_TRUE(on->isEnabled()) << on->text().toStdString();
    }
    // Hiding the tool bar unchecks its View entry.
    toolBar->hide();
    EXPECT_FALSE(a.mainToolbar->isChecked());
    a.mainToolbar->trigger();
    // isVisible() is true only if the main window is shown too, which it has been since the start
    // of the test.
    EXPECT_TRUE(toolBar->isVisible());
}

// The fitted edit-mode view paints the TIN inside its extent and the
// background outside, at the pixels the view's conv gives.
TEST(MainWindowView, FittedViewShowsTinExtent)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    // A fixed size, set before the window is shown, so that the view has enough pixels for the
    // distances checked below.
    w.resize(900, 700);
    w.show();
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 4, 3);
    w.openProject(stl);
    landforge::EditModeMainWindow* e = editWindow(w);
    ASSERT_TRUE(e);
    mvc::core::View* view = e->view();
    view->fit();
    // grab() renders the widget itself and so does not depend on the screen. RGB32 makes the
    // pixels opaque, which lets them be compared with QColor::rgb() directly.
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = QColor(Qt::darkGray).rgb();
    const QPointF p0 = view->conv(QPointF(1000, 2000));
    const QPointF p1 = view->conv(QPointF(1040, 2030));
    // The corners of the extent are converted to pixels. normalized() gives a positive width and
    // height even if the view turns an axis round.
    const QRectF box = QRectF(p0, p1).normalized();
    // The box must be much wider than the two-pixel margins and lie within the image. Otherwise
    // the probes below would hit the wrong side of an edge or read outside the picture.
    ASSERT_GT(box.width(), 50);
    ASSERT_TRUE(QRectF(image.rect()).contains(box));
    auto at = [&](double x, double y) { return image.pixel(qRound(x), qRound(y)); };
    const double cx = box.center().x();
    const double cy = box.center().y();
    // Two pixels inside each edge: painted; two outside: background.
    EXPECT_NE(at(box.left() + 2, cy), background);
    EXPECT_NE(at(box.right() - 2, cy), background);
    EXPECT_NE(at(cx, box.top() + 2), background);
    EXPECT_NE(at(cx, box.bottom() - 2), background);
    // The fit fills one direction; outside the other the background shows.
    int outside = 0;
    // The extent fills the view in one direction, so two of these four points may fall outside the
    // image and are skipped. The other two lie on the free sides, hence the minimum of 2 at the
    // end.
    for (const QPointF& p : {QPointF(box.left() - 2, cy), QPointF(box.right() + 2, cy), QPointF(cx, box.top() - 2),
                             QPointF(cx, box.bottom() + 2)}) {
        if (image.rect().contains(p.toPoint())) {
            EXPECT_EQ(at(p.x(), p.y()), background) << p.x() << ", " << p.y();
            ++outside;
        }
    }
    EXPECT_GE(outside, 2);
}

namespace {

// Replaces what the file held before. The file is closed when the function returns, so a tool can
// read it at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Packs the files of a folder into a ZIP archive.
void zipFolder(const QString& folder, const QString& archive)
{
    // zip runs inside the folder, which keeps the folder's own name out of the entries. It adds to
    // an archive that already exists, so a caller who wants a fresh one has to remove the old file
    // first.
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-r"), archive} +
                                       QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot));
    p.waitForFinished();
}

// Unpacks a project file into a new folder.
QString unzipTo(const QString& archive, const QString& folder)
{
    QDir().mkpath(folder);
    // The option -o overwrites without asking. A question from the tool would get no answer here.
    runTool(QStringLiteral("unzip"),
            {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), folder});
    return folder;
}

} // namespace

// Files that are no project, or broken projects: an "Error" box, the new
// project closed, no work folder left, the file untouched.
TEST(MainWindowBadInput, BrokenProjectFilesAreRefusedWithoutChange)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 2, 2);
    w.openProject(stl);
    const QString good = sandbox.path(QStringLiteral("good.eklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), good));
    ASSERT_TRUE(w.closeProject());
    const QString goodFolder = unzipTo(good, sandbox.path(QStringLiteral("good")));
    const QByteArray xml = fileBytes(goodFolder + QStringLiteral("/project.xml"));

    // Copies the unpacked good project, lets the callback change the copy and packs it under the
    // given name. A variant thus differs from a working project in one respect, and the good
    // folder stays as it was for the next one.
    auto variant = [&](const QString& name, std::function<void(const QString&)> change) {
        const QString folder = sandbox.path(QStringLiteral("v_") + name);
        QDir().mkpath(folder);
        for (const QString& f : QDir(goodFolder).entryList(QDir::Files)) {
            QFile::copy(goodFolder + QLatin1Char('/') + f, folder + QLatin1Char('/') + f);
        }
        change(folder);
        const QString archive = sandbox.path(name);
        zipFolder(folder, archive);
        return archive;
    };

    std::vector<QString> files;
    files.push_back(sandbox.path(QStringLiteral("garbage.eklp")));
    writeFile(files.back(), QByteArray("this is no zip archive\n"));
    files.push_back(variant(QStringLiteral("noxml.eklp"),
                            [](const QString& f) { QFile::remove(f + QStringLiteral("/project.xml")); }));
    files.push_back(variant(QStringLiteral("badxml.eklp"), [&](const QString& f) {
        // The first half of the text ends before the root element is closed, so the parser meets
        // the end of the file too early.
        writeFile(f + QStringLiteral("/project.xml"), xml.left(xml.size() / 2));
    }));
    files.push_back(variant(QStringLiteral("badtin.eklp"),
                            [](const QString& f) { writeFile(f + QStringLiteral("/tin.tin"), QByteArray(700, 'x')); }));
    files.push_back(variant(QStringLiteral("unknownwindow.eklp"), [&](const QString& f) {
        QByteArray changed = xml;
        // Gives the window a name the editor does not know, while the XML stays well formed. The
        // comment put in front of it checks that a node which is no element is passed over.
        changed.replace("name=\"editMainWindow\"", "name=\"someOtherWindow\"");
        changed.replace("<Windows>", "<Windows><!-- a comment -->");
        writeFile(f + QStringLiteral("/project.xml"), changed);
    }));

    for (const QString& file : files) {
        const QByteArray before = fileBytes(file);
        // No answer is queued, so the error box counts as unexpected, which is what the check for
        // at least one relies on. Its title and text are recorded all the same.
        DialogScript script;
        w.openProject(file);
        EXPECT_FALSE(w.project()) << file.toStdString();
        EXPECT_GE(script.unexpected, 1) << file.toStdString();
        EXPECT_TRUE(script.titles.contains(QStringLiteral("Error"))) << file.toStdString();
        // The message names the file the user opened, never the work folder.
        const QString text = script.texts.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
        // The error arises in an unpacked copy inside the work folder. Its path means nothing to
        // the user, so it must not come through in the message.
        EXPECT_FALSE(text.contains(sandbox.workspace())) << text.toStdString();
        EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty()) << file.toStdString();
        EXPECT_EQ(fileBytes(file), before) << file.toStdString();
    }
    // Neither saving the good project through saveProjectTo() nor the refused openings may leave
    // an entry in the list.
    EXPECT_TRUE(QSettings().value(QStringLiteral("general/recentprojects")).toStringList().isEmpty());
}

// What the user reads of a broken file: its own name, the entry at fault
// and the words of the tool that read it.
TEST(MainWindowBadInput, MessagesNameTheOpenedFileAndCarryTheReason)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    const QString garbage = sandbox.path(QStringLiteral("garbage.eklp"));
    writeFile(garbage, QByteArray("this is no zip archive\n"));
    const QString folder = sandbox.path(QStringLiteral("badxml"));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/project.xml"), QByteArray("<Project><DataModel></Project>"));
    const QString badXml = sandbox.path(QStringLiteral("badxml.eklp"));
    zipFolder(folder, badXml);
    struct Case {
        QString file;
        QString first;
        QString reason;
    };
    const Case cases[] = {
        {garbage, QStringLiteral("%1 is not a project file.").arg(garbage), QString()},
        {badXml, QStringLiteral("Opening %1 failed.").arg(badXml),
         QStringLiteral("Parse error in project.xml at line 1")},
    };
    for (const Case& c : cases) {
        DialogScript script;
        w.openProject(c.file);
        ASSERT_EQ(script.texts.size(), 1) << c.file.toStdString();
        const QStringList lines = script.texts[0].split(QLatin1Char('\n'));
        EXPECT_EQ(lines.front(), c.first);
        // An empty reason is contained in any text, so this check says nothing for the garbage
        // file. The comparison of the complete text below takes its place.
        EXPECT_TRUE(script.texts[0].contains(c.reason)) << script.texts[0].toStdString();
        // A text file gets the message alone, no raw output of unzip.
        if (c.reason.isEmpty()) {
            EXPECT_EQ(script.texts[0], c.first);
        }
    }
}

// A create-mode project with a comment in "Windows" opens exactly one
// window; the same file named as an edit-mode project is not shown.
TEST(MainWindowBadInput, WindowOfTheOtherModeIsNotShown)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    w.newCreateProject();
    const QString cklp = sandbox.path(QStringLiteral("c.cklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), cklp));
    ASSERT_TRUE(w.closeProject());
    const QString folder = unzipTo(cklp, sandbox.path(QStringLiteral("c")));
    QByteArray xml = fileBytes(folder + QStringLiteral("/project.xml"));
    xml.replace("<Windows>", "<Windows><!-- comment --><Window name=\"\"/>");
    writeFile(folder + QStringLiteral("/project.xml"), xml);
    // zip would update the existing archive. Removing it first leaves an archive of exactly the
    // files in the folder.
    QFile::remove(cklp);
    zipFolder(folder, cklp);

    w.openProject(cklp);
    ASSERT_TRUE(createWindow(w));
    // The comment and the added window element must not open windows of their own beside the real
    // one.
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(createWindow(w)->tinItem()->caption(), QStringLiteral("TIN (no data)"));
    ASSERT_TRUE(w.closeProject());

    const QString renamed = sandbox.path(QStringLiteral("c.eklp"));
    // The bytes are the same and only the extension changes. The extension decides the mode, so
    // the create-mode window inside no longer fits.
    QFile::copy(cklp, renamed);
    DialogScript script;
    w.openProject(renamed);
    EXPECT_FALSE(w.project());
    EXPECT_EQ(script.titles, QStringList{QStringLiteral("Error")});
    EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty());
}

// A missing file gets the warning and leaves the recent list and the open
// project; a failed save keeps the project modified and the list as it was.
TEST(MainWindowBadInput, MissingFileAndFailedSave)
{
    EditorSandbox sandbox;
    const QString missing = sandbox.path(QStringLiteral("missing.eklp"));
    // Stored before the window is made, so the list already names a file that does not exist.
    QSettings().setValue(QStringLiteral("general/recentprojects"), QStringList{missing});
    landforge::MainWindow w;
    w.show();
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 2, 2);
    w.openProject(stl);
    landforge::Project* project = w.project();
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        w.openProject(missing);
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Project file %1 does not exists.").arg(missing)});
    }
    // The same pointer shows that the check for the file comes before the open project is closed.
    // The entry of the missing file, in contrast, is dropped from the list.
    EXPECT_EQ(w.project(), project);
    EXPECT_TRUE(QSettings().value(QStringLiteral("general/recentprojects")).toStringList().isEmpty());

    // An empty TIN serves as the change here: a failed save can only be shown to keep the modified
    // flag if the flag was set before.
    landforge::readOnlyTinItemController(editWindow(w)->tinItem())->setTin(tin::core::Tin(), QStringLiteral("Clear"));
    ASSERT_TRUE(project->projectFile()->isModified());
    const QString unwritable = sandbox.path(QStringLiteral("no/such/folder/x.eklp"));
    const QString title = w.windowTitle();
    {
        DialogScript script;
        script.file(unwritable);
        EXPECT_FALSE(w.saveProjectAs());
        // One box, naming the file and why it could not be written: its
        // folder is missing.
        ASSERT_EQ(script.texts.size(), 1) << script.texts.join(QLatin1Char('|')).toStdString();
        // The message is checked in three pieces because the path between them depends on where
        // the sandbox lies.
        EXPECT_TRUE(script.texts[0].startsWith(QStringLiteral("Could not write "))) << script.texts[0].toStdString();
        EXPECT_TRUE(script.texts[0].contains(QStringLiteral("x.eklp: no file can be made in its folder ")))
            << script.texts[0].toStdString();
        EXPECT_TRUE(script.texts[0].endsWith(QStringLiteral("/no/such/folder: No such file or directory")))
            << script.texts[0].toStdString();
    }
    EXPECT_TRUE(project->projectFile()->isModified());
    // The project had no file yet, and a failed save must not give it the name it tried. The next
    // save would otherwise go to that path without asking.
    EXPECT_TRUE(project->filename().isEmpty());
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_TRUE(QSettings().value(QStringLiteral("general/recentprojects")).toStringList().isEmpty());
}

// STL files that the TIN library cannot read: the warning boxes, the item
// and the undo stack unchanged, the program running.
TEST(MainWindowBadInput, UnreadableStlChangesNothing)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    const QString bad = sandbox.path(QStringLiteral("bad.stl"));
    // The vertex has two coordinates instead of three and the text stops inside the facet, so the
    // importer fails after a valid beginning.
    writeFile(bad, QByteArray("solid x\n  facet normal 0 0 1\n    outer loop\n      vertex 1 2\n"));
    {
        DialogScript script;
        w.openProject(bad);
        EXPECT_EQ(script.titles, QStringList{QStringLiteral("Error")});
    }
    // The import fails after a project was begun for it, so both the project and its work folder
    // have to be taken back.
    EXPECT_FALSE(w.project());
    EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty());

    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 2, 2);
    w.openProject(stl);
    landforge::TinItem* item = editWindow(w)->tinItem();
    const std::set<Triple> before = itemTriangles(item);
    {
        DialogScript script;
        script.file(bad).box(QMessageBox::Ok);
        landforge::readOnlyTinItemController(item)->importAction()->trigger();
        ASSERT_EQ(script.titles, QStringList{QStringLiteral("Error")});
        // The first line names the file and the reason follows after the line break. The check
        // stops there, so it does not depend on the wording of the library.
        EXPECT_TRUE(script.texts.at(0).startsWith(QStringLiteral("Importing TIN from %1 failed.\n").arg(bad)));
    }
    EXPECT_EQ(itemTriangles(item), before);
    // The import has to succeed before a command is pushed. A command for a failed one would be an
    // undo step that changes nothing.
    EXPECT_EQ(w.undoStack()->count(), 0);
    EXPECT_FALSE(w.project()->projectFile()->isModified());
    // A failed write is an error, not a silent success.
    EXPECT_ANY_THROW(item->exportTin(sandbox.path(QStringLiteral("no/such/folder/out.stl"))));
    EXPECT_EQ(w.undoStack()->count(), 0);
}

// A coordinate system chosen in the property marks the project modified
// and comes back as the same pair of the builder.
TEST(MainWindowProperty, CoordinateSystemMarksModifiedAndRoundTrips)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    w.newEditProject();
    landforge::ProjectProperty* property = w.project()->projectFile()->property();
    EXPECT_FALSE(property->projectionPair());
    // Fatal, because front() of an empty list is undefined.
    ASSERT_FALSE(w.projectionPairBuilder()->projectionPairs().empty());
    proj::ProjectionPair* pair = w.projectionPairBuilder()->projectionPairs().front();
    property->changeProjectionPair(pair);
    EXPECT_TRUE(w.project()->projectFile()->isModified());
    const QString eklp = sandbox.path(QStringLiteral("p.eklp"));
    ASSERT_TRUE(w.saveProjectTo(w.project(), eklp));
    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    ASSERT_TRUE(w.project());
    // Compares pointers and not contents: the property read from the file must find the very
    // object that the builder of this window holds. That is why the same window reopens the
    // project.
    EXPECT_EQ(w.project()->projectFile()->property()->projectionPair(), pair);
    EXPECT_EQ(w.project()->projectType(), "eklp");
}

// The draw-auxiliary dialog kept for a project window is not used once
// that window is gone.
TEST(MainWindowDialogs, DrawAuxiliaryDialogFollowsTheProjectWindow)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    w.newEditProject();
    landforge::MainWindowMiscDialogManager* dialogs = w.dialogManager();
    {
        DialogScript script;
        dialogs->showDrawAuxiliaryDialog();
    }
    // A QPointer becomes null when the dialog is destroyed, where a plain pointer would be left
    // dangling and could not be tested.
    QPointer<QDialog> first = dialogs->drawAuxiliaryDialog();
    ASSERT_TRUE(first);
    // The project window is the parent and therefore deletes the dialog with itself. The manager
    // has to forget its pointer at the same time, which is checked after the change of project.
    EXPECT_EQ(first->parentWidget(), w.project()->projectWindow());
    w.newCreateProject();
    EXPECT_FALSE(first);
    EXPECT_FALSE(dialogs->drawAuxiliaryDialog());
    {
        DialogScript script;
        dialogs->showDrawAuxiliaryDialog();
    }
    ASSERT_TRUE(dialogs->drawAuxiliaryDialog());
    // The dialog asked for again has to be a new one below the new project window.
    EXPECT_EQ(dialogs->drawAuxiliaryDialog()->parentWidget(), w.project()->projectWindow());
}

// Stored text of the wrong type reads as the default; stored values stay.
TEST(MainWindowSettings, WrongTypesReadAsDefaults)
{
    EditorSandbox sandbox;
    {
        // Stored in a block of its own before the window is made, since the window reads these
        // keys when it starts.
        QSettings s;
        s.setValue(QStringLiteral("graphics/colormap_min"), QStringLiteral("abc"));
        s.setValue(QStringLiteral("graphics/colormap_max"), 5.0);
        s.setValue(QStringLiteral("developers/mode"), QStringLiteral("maybe"));
        s.setValue(QStringLiteral("font/global_fontsize"), QStringLiteral("x12"));
        s.setValue(QStringLiteral("general/lastiodir"), sandbox.path(QStringLiteral("deleted")));
    }
    landforge::MainWindow w;
    QSettings s;
    // The store is read directly, so the value shows that the default was written back over the
    // text. Left as "abc" it would read as 0 and not as -100.
    EXPECT_EQ(s.value(QStringLiteral("graphics/colormap_min")).toDouble(), -100.0);
    EXPECT_EQ(s.value(QStringLiteral("graphics/colormap_max")).toDouble(), 5.0);
    // QVariant turns text other than "", "0" and "false" into true, so "maybe" would read as true
    // here if it were still stored.
    EXPECT_EQ(s.value(QStringLiteral("developers/mode")).toBool(), false);
    EXPECT_EQ(s.value(QStringLiteral("font/global_fontsize")).toInt(), 18);
    // The stored folder was never created, so the home folder is given in its place.
    EXPECT_EQ(guimisc::LastIODirectory::get(), QDir::homePath());
}
