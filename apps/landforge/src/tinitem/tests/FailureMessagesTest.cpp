// Failures as the user meets them: each message box names the file the user
// chose (never the work folder's copy) and the reason in words.
#include "EditorTestSupport.h"
#include "PointsTestSupport.h"
#include "TestSupport.h"
#include "mainwindow/MainWindow.h"
#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "points/CoordinatePointsGroupItem.h"
#include "points/CoordinatePointsGroupItemController.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperty.h"
#include "tinitem/ReadOnlyTinItemController.h"
#include "tinitem/TinItem.h"

#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "mvc/core/View.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace landforgetest;

namespace {

// A JPGIS GML tile of 5 x 4 cells; edit changes its text before it is written.
QByteArray gmlTile(const std::function<void(QByteArray&)>& edit = {})
{
    // Twenty tuples fill the grid, whose inclusive corners 0 0 and 4 3 span 5 by 4 cells. Heights
    // rise by 0.5 from 10 (k = 0) to 19.5 (k = 19), so each value occurs once and a case can spoil
    // a single tuple: "ground,11.5" is k = 3.
    QByteArray tuples;
    for (int k = 0; k < 20; ++k) tuples += QByteArray("ground,") + QByteArray::number(10 + 0.5 * k) + "\n";
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\">\n<DEM>\n<coverage>\n<gml:boundedBy>\n"
                      "<gml:Envelope>\n<gml:lowerCorner>35.6 139.7</gml:lowerCorner>\n"
                      "<gml:upperCorner>35.6025 139.705</gml:upperCorner>\n</gml:Envelope>\n</gml:boundedBy>\n"
                      "<gml:gridDomain>\n<gml:Grid>\n<gml:limits>\n<gml:GridEnvelope>\n<gml:low>0 0</gml:low>\n"
                      "<gml:high>4 3</gml:high>\n</gml:GridEnvelope>\n</gml:limits>\n</gml:Grid>\n</gml:gridDomain>\n"
                      "<gml:rangeSet>\n<gml:DataBlock>\n<gml:tupleList>\n" +
                      tuples +
                      "</gml:tupleList>\n</gml:DataBlock>\n</gml:rangeSet>\n<gml:coverageFunction>\n"
                      "<gml:GridFunction>\n<gml:startPoint>0 0</gml:startPoint>\n</gml:GridFunction>\n"
                      "</gml:coverageFunction>\n</coverage>\n</DEM>\n</Dataset>\n";
    // The default edit is an empty std::function, which would throw if called.
    if (edit) edit(text);
    return text;
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper, and
// the calling case goes on. The file is closed on return, so the bytes are there for whoever opens
// it next.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The sandbox is declared before the window, so it exists first and is destroyed last, after the
// window that works on its files.
struct Editor {
    EditorSandbox sandbox;
    landforge::MainWindow window;
    Editor()
    {
        window.resize(1000, 800);
        window.show();
    }
    // Needs an open project, as project() is used unchecked. The result is null when the project
    // window is of another kind.
    landforge::EditModeMainWindow* editWindow() const
    {
        return dynamic_cast<landforge::EditModeMainWindow*>(window.project()->projectWindow());
    }
    // An edit-mode project of a small STL terrain.
    landforge::TinItem* openTerrain()
    {
        // The terrain is opened as a user's STL file would be. A null result tells the case that
        // no project came of it, and the case then returns an empty name so that the test is
        // skipped.
        const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
        writeStlTerrain(stl, 3, 2);
        window.openProject(stl);
        return window.project() ? editWindow()->tinItem() : nullptr;
    }
    // A create-mode project with a coordinate system; its point group's controller.
    landforge::CoordinatePointsGroupItemController* pointImport()
    {
        window.newCreateProject();
        auto c = dynamic_cast<landforge::CreateModeMainWindow*>(window.project()->projectWindow());
        window.project()->projectFile()->property()->changeProjectionPair(
            window.projectionPairBuilder()->projectionPair("EPSG:2451"));
        view = c->view();
        // Puts the view at a known place before a case records its centre, scale or picture.
        view->fit(QRectF(0, 0, 100, 100));
        auto group = landforge::createModeRootItem(c->model())->coordinatePointsGroupItem();
        return dynamic_cast<landforge::CoordinatePointsGroupItemController*>(group->controller());
    }
    // Null until pointImport() has run; only the cases that start there may use it.
    mvc::core::View* view = nullptr;
};

// One failure to provoke and the message it must lead to. The test body is the same for all cases,
// so whatever differs between them belongs in here.
struct MessageCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Prepares the file in the editor's sandbox, then starts the script of
    // answers and runs what the user does; returns the file the user chose.
    std::function<QString(Editor&, std::optional<DialogScript>&)> run;
    // The title of the one message box expected, compared in full, unlike the reason.
    const char* title;
    // Words of the reason the message gives.
    QStringList reason;
};

// GoogleTest finds this by the argument's type and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class FailureMessages : public ::testing::TestWithParam<MessageCase> {};

} // namespace

// Runs one case and then judges the dialogs it recorded. An empty file name means the surroundings
// do not allow the case, which skips it instead of failing. Otherwise there must be exactly one
// message box, with the chosen file's full path and each expected fragment in its text.
TEST_P(FailureMessages, NameTheChosenFileAndTheReason)
{
    const MessageCase& c = GetParam();
    Editor editor;
    // Owned here rather than in the case, so that the recorded titles and texts outlive run(). The
    // case fills it only when its preparations are done, which keeps the script to the action
    // under test.
    std::optional<DialogScript> answers;
    const QString file = c.run(editor, answers);
    if (file.isEmpty()) GTEST_SKIP() << "the case cannot be made here";
    ASSERT_TRUE(answers);
    const DialogScript& script = *answers;
    EXPECT_TRUE(script.done()) << script.texts.join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(script.unexpected, 0) << script.texts.join(QStringLiteral("|")).toStdString();
    // An assertion that ends the test, since the checks below read the first text as the message
    // of this one box.
    ASSERT_EQ(script.titles, QStringList{QString::fromLatin1(c.title)});
    const QString text = script.texts.value(0);
    RecordProperty("message", text.toStdString());
    // The messages show paths with native separators, so the expected path is converted in the
    // same way.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
    for (const QString& word : c.reason) EXPECT_TRUE(text.contains(word)) << text.toStdString();
    // Nothing of the work folder and its copies.
    EXPECT_FALSE(text.contains(editor.sandbox.workspace())) << text.toStdString();
    // Looks for the bare name as well, in case a path appears in a form other than the one
    // workspace() gives.
    EXPECT_FALSE(text.contains(QStringLiteral("kelpa_workspace"))) << text.toStdString();
}

namespace {

// The file exists but has no bytes, so TinImporter refuses it before any copy is made. The
// controller then puts its own line, with the chosen path, ahead of that reason.
QString emptyStlImport(Editor& e, std::optional<DialogScript>& script)
{
    landforge::TinItem* item = e.openTerrain();
    if (!item) return QString();
    const QString empty = e.sandbox.path(QStringLiteral("empty.stl"));
    writeBytes(empty, QByteArray());
    script.emplace();
    // Answers are listed in the order the dialogs appear: first the file choice, then the error
    // box.
    script->file(empty).box(QMessageBox::Ok);
    // trigger() runs the connected slot directly, so the dialogs have been answered by the time it
    // returns.
    landforge::readOnlyTinItemController(item)->importAction()->trigger();
    return empty;
}

// The same empty file given to the window as a project to open. No file dialog comes up, so the
// script holds the box alone.
QString emptyStlOpen(Editor& e, std::optional<DialogScript>& script)
{
    const QString empty = e.sandbox.path(QStringLiteral("empty.stl"));
    writeBytes(empty, QByteArray());
    script.emplace();
    script->box(QMessageBox::Ok);
    e.window.openProject(empty);
    return empty;
}

// Saves a sound project, shortens its TIN member and opens it again. The reader's failure is
// worded by readDataFile(), which names tin.tin, while the box must also name the project file,
// the one the user chose.
QString truncatedTinInProject(Editor& e, std::optional<DialogScript>& script)
{
    if (!e.openTerrain()) return QString();
    const QString eklp = e.sandbox.path(QStringLiteral("project.eklp"));
    saveAs(e.window, eklp);
    // Closed first, so that the project file is changed while no window has it open and the next
    // open reads it afresh.
    if (!e.window.closeProject()) return QString();
    // The member tin.tin cut in the middle of its points, put back into the project file.
    const QString folder = e.sandbox.path(QStringLiteral("members"));
    QDir().mkpath(folder);
    const QString tin = extract(eklp, QStringLiteral("tin.tin"), folder + QStringLiteral("/tin.tin"));
    QFile f(tin);
    // Leaves 1024 + 512 + 100 = 1636 bytes of the extracted member.
    if (!f.open(QIODevice::ReadWrite) || !f.resize(1024 + 512 + 100)) return QString();
    f.close();
    // Starts as a failure, so only a reported 0 lets the case go on.
    int code = -1;
    // With -j zip stores the file without its folder, so it replaces the member tin.tin instead of
    // adding members/tin.tin beside it.
    runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), eklp, tin}, &code);
    // Reads the size back out of the project file, which shows that the shortened member really
    // went in; otherwise the case would open a sound project.
    if (code != 0 || member(eklp, QStringLiteral("tin.tin")).size() != 1024 + 512 + 100) return QString();
    script.emplace();
    script->box(QMessageBox::Ok);
    e.window.openProject(eklp);
    return eklp;
}

QString misspeltTupleList(Editor& e, std::optional<DialogScript>& script)
{
    landforge::CoordinatePointsGroupItemController* controller = e.pointImport();
    const QString gml = e.sandbox.path(QStringLiteral("tile.xml"));
    // The replacement hits the opening and the closing tag alike, so the XML stays well formed and
    // only the expected name is missing.
    writeBytes(gml, gmlTile([](QByteArray& t) { t.replace("gml:tupleList", "gml:tupleLst"); }));
    // Told before a step or a region is asked: no dialog but the box.
    const QImage before = e.view->grab().toImage();
    // Recorded together with the picture before the import starts: a view moved to the data and
    // left there would show in these values.
    const QPointF center = e.view->centerPoint();
    const double scale = e.view->scale();
    script.emplace();
    script->file(gml).box(QMessageBox::Ok);
    controller->importAction()->trigger();
    // The view as it was: its place and its picture (no data region drawn).
    EXPECT_EQ(e.view->centerPoint(), center);
    EXPECT_EQ(e.view->scale(), scale);
    EXPECT_EQ(e.view->grab().toImage(), before);
    return gml;
}

// Spoils a tag of the header rather than of the data, again in both places. This failure is an
// error with the title "Error", where the missing tuple list gives a "Warning" that nothing was
// imported.
QString brokenHeaderTag(Editor& e, std::optional<DialogScript>& script)
{
    landforge::CoordinatePointsGroupItemController* controller = e.pointImport();
    const QString gml = e.sandbox.path(QStringLiteral("tile.xml"));
    writeBytes(gml, gmlTile([](QByteArray& t) { t.replace("gml:lowerCorner", "gml:lowerCorne"); }));
    const QImage before = e.view->grab().toImage();
    script.emplace();
    script->file(gml).box(QMessageBox::Ok);
    controller->importAction()->trigger();
    EXPECT_EQ(e.view->grab().toImage(), before);
    return gml;
}

QString malformedTupleAfterTheRegion(Editor& e, std::optional<DialogScript>& script)
{
    landforge::CoordinatePointsGroupItemController* controller = e.pointImport();
    const QString gml = e.sandbox.path(QStringLiteral("tile.xml"));
    // Only the fourth tuple is spoilt. All tags stay intact, so the import gets through its
    // questions and fails when it reads the values.
    writeBytes(gml, gmlTile([](QByteArray& t) { t.replace("ground,11.5", "ground,x"); }));
    const QImage before = e.view->grab().toImage();
    const QPointF center = e.view->centerPoint();
    const double scale = e.view->scale();
    // A local copy of the pointer, which the timer's lambda can capture by value. The variables it
    // captures by reference stay alive because this function waits in trigger() until the last box
    // is answered.
    mvc::core::View* view = e.view;
    bool regionShown = false;
    script.emplace();
    // The step is accepted; while the region is awaited the data region is
    // drawn; a click without a drag takes the whole file.
    script->file(gml)
        .dialog([&](QDialog* d) {
            d->accept();
            // The click has to come after the dialog has closed and the import waits for a region,
            // so it is left to the event loop 50 ms later.
            QTimer::singleShot(50, [&, view] {
                // Compared before the click, which ends the wait for the region.
                regionShown = view->grab().toImage() != before;
                QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
            });
        })
        .box(QMessageBox::Ok);
    controller->importAction()->trigger();
    // Starts out false, so this also fails if the timer never ran.
    EXPECT_TRUE(regionShown);
    EXPECT_EQ(e.view->centerPoint(), center);
    EXPECT_EQ(e.view->scale(), scale);
    // The region drawn during the wait must be gone again after the failure.
    EXPECT_EQ(e.view->grab().toImage(), before);
    return gml;
}

// Chooses a raster file where a point file is expected; the message must say what the file is and
// name the command that converts it.
QString geoTiffToPointImport(Editor& e, std::optional<DialogScript>& script)
{
    landforge::CoordinatePointsGroupItemController* controller = e.pointImport();
    const QString base = e.sandbox.path(QStringLiteral("dem"));
    writeGridXyz(base, 4, 3);
    const QString tif = base + QStringLiteral(".tif");
    // The case relies on a dem.tif written along with the grid. Where none was made it is skipped.
    if (!QFileInfo(tif).isFile()) return QString();
    script.emplace();
    script->file(tif).box(QMessageBox::Ok);
    controller->importAction()->trigger();
    return tif;
}

// On Linux /dev/full can be opened, but each write to it fails with ENOSPC. This takes the export
// past the opening and lets it fail on the data. Systems without the device skip the case.
QString exportOntoFullDisk(Editor& e, std::optional<DialogScript>& script)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists()) return QString();
    landforge::TinItem* item = e.openTerrain();
    if (!item) return QString();
    script.emplace();
    script->file(QStringLiteral("/dev/full")).box(QMessageBox::Ok);
    landforge::readOnlyTinItemController(item)->exportAction()->trigger();
    return QStringLiteral("/dev/full");
}

QString exportIntoReadOnlyFolder(Editor& e, std::optional<DialogScript>& script)
{
    const QString folder = e.sandbox.path(QStringLiteral("readonly"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    // A user who may write anywhere (root) cannot make the case.
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) return QString();
    landforge::TinItem* item = e.openTerrain();
    if (!item) return QString();
    // The target does not exist yet, so the export would have to create a file in a folder with
    // mode 0555, which the system refuses with EACCES.
    const QString target = folder + QStringLiteral("/out.stl");
    script.emplace();
    script->file(target).box(QMessageBox::Ok);
    landforge::readOnlyTinItemController(item)->exportAction()->trigger();
    return target;
}

// Taken from the system instead of spelled out, so the expected words follow the platform's own
// wording.
const QString ENOSPC_TEXT = QString::fromLocal8Bit(std::strerror(ENOSPC));
const QString EACCES_TEXT = QString::fromLocal8Bit(std::strerror(EACCES));

// Each reason is a list of fragments, all of which must occur, so the wording between them is left
// free. The closing lambda uses the case's name as suffix, which gives names such as
// Cases/FailureMessages.NameTheChosenFileAndTheReason/EmptyStlImport and lets one case be run by a
// filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureMessages,
    ::testing::Values(
        MessageCase{"EmptyStlImport", emptyStlImport, "Error", {QStringLiteral("the file is empty")}},
        MessageCase{"EmptyStlOpen", emptyStlOpen, "Error", {QStringLiteral("the file is empty")}},
        MessageCase{"TruncatedTinInProject",
                    truncatedTinInProject,
                    "Error",
                    {QStringLiteral("The TIN tin.tin in the project cannot be read: Invalid file format: "),
                     QStringLiteral("coordinatePoints.tpobin"), QStringLiteral("it is cut short")}},
        MessageCase{"MisspeltTupleList",
                    misspeltTupleList,
                    "Warning",
                    {QStringLiteral("No points were imported.\n"), QStringLiteral("JPGIS GML"),
                     QStringLiteral("no tag gml:tupleList was found")}},
        MessageCase{"BrokenHeaderTag",
                    brokenHeaderTag,
                    "Error",
                    {QStringLiteral("Invalid file format"), QStringLiteral("no tag gml:lowerCorner was found")}},
        MessageCase{"MalformedTupleAfterTheRegion",
                    malformedTupleAfterTheRegion,
                    "Error",
                    {QStringLiteral("Error occured while importing"),
                     QStringLiteral("the tuple \"ground,x\" in gml:tupleList is not \"type,number\"")}},
        MessageCase{"GeoTiffToPointImport",
                    geoTiffToPointImport,
                    "Warning",
                    {QStringLiteral("No points were imported.\n"), QStringLiteral("is a raster file (GeoTIFF"),
                     QStringLiteral("gdal_translate -of XYZ")}},
        MessageCase{"ExportOntoFullDisk",
                    exportOntoFullDisk,
                    "Error",
                    {QStringLiteral("Exporting TIN to /dev/full failed.\n"), ENOSPC_TEXT}},
        MessageCase{"ExportIntoReadOnlyFolder", exportIntoReadOnlyFolder, "Error", {EACCES_TEXT}}),
    [](const ::testing::TestParamInfo<MessageCase>& param) { return std::string(param.param.name); });

} // namespace
