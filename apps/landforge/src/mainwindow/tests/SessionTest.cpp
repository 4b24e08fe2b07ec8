// A user's session on the virtual X server, with the windows the program
// builds: the bundled survey example (create mode) and an STL terrain (edit
// mode) saved, undone and redone before Exit or another open; the windows of
// undone items; the bird's-eye window through undo; failed saves; the first
// layout of the example and of a cross-section window.

#include "BirdEyeFrame.h"
#include "EditorTestSupport.h"
#include "SmallFileSystem.h"

#include "birdeye/BirdEyeMainWindow.h"
#include "birdeye/BirdEyeView.h"
#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionGroupItemController.h"
#include "crosssections/CrossSectionItem.h"
#include "crosssections/CrossSectionItemController.h"
#include "crosssectionwindow/CrossSectionDialog.h"
#include "crosssectionwindow/CrossSectionLhView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/window/ProjectMdiArea.h"
#include "points/CoordinatePointsForTinItem.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tinitem/TinItem.h"
#include "points/CoordinatePointsForTinItemController.h"

#include "guimisc/colormapper/ElevationColorMapper.h"
#include "guimisc/widget/ColorEditWidget.h"
#include "mvc/core/View.h"
#include "tin/core/Rect.h"
#include "tin/core/Triangle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <vtkCamera.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace landforgetest;

namespace {

const QString kSaveQuestion = QStringLiteral("This Project is modified. Do you want to save?");

// The share of the picture taken by its most frequent colour: near 1 for a
// blank area.
double commonestColourShare(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            most = std::max(most, ++counts[line[x]]);
        }
    }
    return image.isNull() ? 1.0 : double(most) / (double(image.width()) * image.height());
}

// The main window of the program, shown, with the bundled examples at hand.
class Session : public ::testing::Test {
public:
    void SetUp() override
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }

    const landforge::MainWindowActionManager::Actions& actions() const { return w.actionManager()->actions(); }
    QUndoStack* stack() { return w.undoStack(); }
    bool modified() const { return w.project() && w.project()->projectFile()->isModified(); }
    // What the window system shows as the title.
    QString shownTitle() const { return w.windowHandle() ? w.windowHandle()->title() : QString(); }

    // The survey example packed as scripts/run-example packs it.
    QString packExample()
    {
        const QString folder = sandbox.path(QStringLiteral("survey"));
        const QDir terrain(QStringLiteral(KELPA_EXAMPLES_DIR "/terrain"));
        QDir().mkpath(folder + QStringLiteral("/coordinatePointsForTin"));
        const std::pair<const char*, const char*> files[] = {
            {"project.xml", "project.xml"},
            {"survey.tpo", "coordinatePointsForTin/coordinatePointsForTin.tpobin"},
            {"left-bank.bln", "coordinatePointsForTin/breakline1.bln"},
            {"right-bank.bln", "coordinatePointsForTin/breakline2.bln"}};
        for (const auto& f : files) {
            EXPECT_TRUE(
                QFile::copy(terrain.filePath(QLatin1String(f.first)), QDir(folder).filePath(QLatin1String(f.second))));
        }
        const QString cklp = sandbox.path(QStringLiteral("survey.cklp"));
        int code = -1;
        QProcess zip;
        zip.setWorkingDirectory(folder);
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-D"), cklp,
                                          QStringLiteral("project.xml"), QStringLiteral("coordinatePointsForTin")});
        zip.waitForFinished();
        code = zip.exitCode();
        EXPECT_EQ(code, 0);
        return cklp;
    }

    void openExample()
    {
        w.openProject(packExample());
        settleEvents();
    }

    void openTerrain()
    {
        const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
        writeStlTerrain(stl, 30, 20);
        w.openProject(stl);
        settleEvents();
    }

    landforge::CreateModeMainWindow* createWindow() const
    {
        return w.project() ? dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow()) : nullptr;
    }
    landforge::EditModeMainWindow* editWindow() const
    {
        return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
    }

    // Create TIN on the points for the TIN, OK in "TIN Creation Setting".
    void createTin()
    {
        landforge::CreateModeMainWindowModelRootItem* root = landforge::createModeRootItem(createWindow()->model());
        auto controller = dynamic_cast<landforge::CoordinatePointsForTinItemController*>(
            root->coordinatePointsForTinItem()->controller());
        ASSERT_TRUE(controller);
        DialogScript script;
        script.dialog([](QDialog* d) { d->accept(); });
        controller->createTinAction()->trigger();
        EXPECT_TRUE(script.done());
        ASSERT_TRUE(root->tinItem()->tin());
        EXPECT_EQ(root->tinItem()->tin()->allTriangles().size(), 1730u);
        settleEvents();
    }

    landforge::CrossSectionGroupItem* sections() const
    {
        return landforge::editModeRootItem(editWindow()->model())->crossSectionGroupItem();
    }

    // A section across the terrain of openTerrain, added as the user adds it.
    landforge::CrossSectionItem* addSection()
    {
        auto controller = dynamic_cast<landforge::CrossSectionGroupItemController*>(sections()->controller());
        controller->addCrossSection(tin::core::Point(1050, 2010, 0), tin::core::Point(1150, 2180, 0));
        settleEvents();
        return sections()->crossSections().front();
    }

    // "Show cross section" of the section: its window, shown.
    landforge::CrossSectionDialog* showSection(landforge::CrossSectionItem* section)
    {
        section->itemController()->showAction()->trigger();
        settleEvents();
        return w.findChild<landforge::CrossSectionDialog*>();
    }

    EditorSandbox sandbox;
    landforge::MainWindow w;
};

} // namespace

// The saved state is a place in the undo history: undo past the save and the
// project differs from its file, so Exit and opening another project ask;
// redo back to it and Exit asks nothing. The title marks what is unsaved.
TEST_F(Session, UndoPastTheSaveAsksAndRedoBackDoesNot)
{
    struct Case {
        const char* mode;
        std::function<void(Session*)> open;
        std::function<void(Session*)> change;
        const char* file;
    };
    const Case cases[] = {
        {"create", [](Session* s) { s->openExample(); }, [](Session* s) { s->createTin(); }, "saved.cklp"},
        {"edit", [](Session* s) { s->openTerrain(); }, [](Session* s) { s->addSection(); }, "saved.eklp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        w.show();
        c.open(this);
        ASSERT_TRUE(w.project());
        c.change(this);
        EXPECT_TRUE(modified());
        EXPECT_TRUE(shownTitle().contains(QLatin1Char('*'))) << shownTitle().toStdString();

        const QString file = sandbox.path(QLatin1String(c.file));
        ASSERT_TRUE(w.saveProjectTo(w.project(), file));
        w.updateWindowTitle();
        EXPECT_FALSE(modified());
        EXPECT_FALSE(w.isWindowModified());
        EXPECT_FALSE(shownTitle().contains(QLatin1Char('*'))) << shownTitle().toStdString();

        stack()->undo();
        EXPECT_TRUE(modified());
        EXPECT_TRUE(w.isWindowModified());
        EXPECT_TRUE(shownTitle().contains(QLatin1Char('*'))) << shownTitle().toStdString();
        landforge::Project* project = w.project();
        {
            DialogScript exit;
            exit.box(QMessageBox::Cancel);
            actions().exit->trigger();
            EXPECT_TRUE(exit.done());
            EXPECT_EQ(exit.texts, QStringList{kSaveQuestion});
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.project(), project);
        }
        {
            DialogScript open;
            open.box(QMessageBox::Cancel);
            w.openProject(file);
            EXPECT_TRUE(open.done());
            EXPECT_EQ(open.texts, QStringList{kSaveQuestion});
            EXPECT_EQ(w.project(), project);
        }

        stack()->redo();
        EXPECT_FALSE(modified());
        EXPECT_FALSE(w.isWindowModified());
        {
            DialogScript exit;
            actions().exit->trigger();
            EXPECT_EQ(exit.unexpected, 0) << exit.texts.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(w.project(), nullptr);
        }
    }
}

// The window of a section closes when the section is undone, also when it
// is maximized, and the area shows the project window again; redo brings the
// section back into the browser. The title bar's close closes it whole.
TEST_F(Session, UndoneSectionClosesItsWindow)
{
    openTerrain();
    landforge::CrossSectionItem* section = addSection();
    landforge::CrossSectionDialog* dialog = showSection(section);
    ASSERT_TRUE(dialog);
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(dialog->parentWidget());
    ASSERT_TRUE(sub);
    sub->showMaximized();
    settleEvents();
    EXPECT_LT(commonestColourShare(w.mdiArea()->grab().toImage()), 0.9);

    stack()->undo();
    settleEvents();
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(w.findChildren<landforge::CrossSectionDialog*>().isEmpty());
    EXPECT_TRUE(sections()->crossSections().empty());
    const QImage area = w.mdiArea()->grab().toImage();
    keepScreenshot(area, QStringLiteral("section-undone.png"));
    EXPECT_LT(commonestColourShare(area), 0.9);

    stack()->redo();
    settleEvents();
    ASSERT_EQ(sections()->crossSections().size(), 1u);
    EXPECT_EQ(sections()->crossSections().front(), section);
    EXPECT_EQ(section->browserItem()->parent(), sections()->browserItem());

    dialog = showSection(section);
    ASSERT_TRUE(dialog);
    sub = qobject_cast<QMdiSubWindow*>(dialog->parentWidget());
    ASSERT_TRUE(sub);
    sub->close();
    settleEvents();
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(w.findChildren<landforge::CrossSectionDialog*>().isEmpty());
}

namespace {

QColor centreColour(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// The bird's-eye window follows the TIN through undo and redo of Create TIN
// without a message, first shows the terrain obliquely and lit, and its
// swatches show the colours chosen.
TEST_F(Session, BirdEyeFollowsTheTinWithoutMessages)
{
    openExample();
    createTin();
    actions().birdEyeWindow->trigger();
    settleEvents();
    auto window = w.findChild<landforge::BirdEyeMainWindow*>();
    ASSERT_TRUE(window);
    landforge::BirdEyeView* view = window->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    settleEvents();
    const BirdEyeFrame first = renderedFrame(view);
    EXPECT_GT(first.surface, 0.1);
    // Lit from an oblique camera: the slopes show in many shades.
    EXPECT_GT(first.colours, 20);
    double direction[3];
    view->renderer()->GetActiveCamera()->GetDirectionOfProjection(direction);
    EXPECT_LT(direction[2], -0.3);
    EXPECT_GT(direction[2], -0.95);
    keepScreenshot(w.grab().toImage(), QStringLiteral("birdeye-first.png"));

    auto birdSub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    auto projectSub = qobject_cast<QMdiSubWindow*>(createWindow()->parentWidget());
    ASSERT_TRUE(birdSub && projectSub);
    {
        DialogScript none;
        stack()->undo();
        settleEvents();
        EXPECT_LT(renderedFrame(view).surface, 0.01);
        for (int i = 0; i < 2; ++i) {
            w.mdiArea()->setActiveSubWindow(projectSub);
            settleEvents();
            w.mdiArea()->setActiveSubWindow(birdSub);
            settleEvents();
        }
        EXPECT_EQ(none.unexpected, 0) << none.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_LT(renderedFrame(view).surface, 0.01);
        stack()->redo();
        settleEvents();
        EXPECT_GT(renderedFrame(view).surface, 0.1);
        EXPECT_EQ(none.unexpected, 0);
    }

    const landforge::BirdEyeMainWindow::ToolBarWidgets& widgets = window->toolBarWidgets();
    const QColor background(30, 120, 200), single(200, 40, 30);
    widgets.backgroundColorWidget->setColor(background);
    widgets.singleColorWidget->setColor(single);
    settleEvents();
    EXPECT_EQ(centreColour(widgets.backgroundColorWidget), background);
    EXPECT_EQ(centreColour(widgets.singleColorWidget), single);
    keepScreenshot(window->grab().toImage(), QStringLiteral("birdeye-swatches.png"));
    double rgb[3];
    view->renderer()->GetBackground(rgb);
    EXPECT_EQ(QColor::fromRgbF(rgb[0], rgb[1], rgb[2]), background);

    // Ending the program asks the one question and nothing else.
    DialogScript exit;
    exit.box(QMessageBox::No);
    actions().exit->trigger();
    EXPECT_EQ(exit.texts, QStringList{kSaveQuestion});
    EXPECT_EQ(exit.unexpected, 0);
}

// A save that the system refuses shows one box that names the file and the
// system's reason; the project stays modified and the title says so.
TEST_F(Session, FailedSaveNamesTheFileAndTheReason)
{
    openTerrain();
    addSection();
    QFile plain(sandbox.path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString locked = sandbox.path(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Case {
        QString target;
        QString reason;
        bool needsUser;
    };
    const Case cases[] = {
        // A folder that is a regular file fails for every user, root too.
        {sandbox.path(QStringLiteral("plain/river.eklp")), QStringLiteral("Not a directory"), false},
        // A folder without write permission stops only other users.
        {locked + QStringLiteral("/river.eklp"), QStringLiteral("Permission denied"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        if (c.needsUser && ::geteuid() == 0) {
            continue; // root writes anywhere
        }
        DialogScript script;
        script.box(QMessageBox::Ok);
        EXPECT_FALSE(w.saveProjectTo(w.project(), c.target));
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.texts.size(), 1) << script.texts.join(QLatin1Char('|')).toStdString();
        const QString text = script.texts.front();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(c.target))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("overwrite"))) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_TRUE(modified());
        EXPECT_TRUE(w.isWindowModified());
        EXPECT_TRUE(shownTitle().contains(QLatin1Char('*'))) << shownTitle().toStdString();
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The title marks unsaved changes whatever the windows do: a section's
// window maximized, restored or minimized, the project's window maximized,
// a box up that tells why a save failed; after a save no state marks them.
TEST_F(Session, ModifiedMarkFollowsTheProjectInEveryWindowState)
{
    openTerrain();
    landforge::CrossSectionDialog* dialog = showSection(addSection());
    ASSERT_TRUE(dialog);
    auto sectionSub = qobject_cast<QMdiSubWindow*>(dialog->parentWidget());
    auto projectSub = qobject_cast<QMdiSubWindow*>(editWindow()->parentWidget());
    ASSERT_TRUE(sectionSub && projectSub);
    QFile plain(sandbox.path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const auto titleAfter = [this](const std::function<void()>& change) {
        change();
        settleEvents();
        return shownTitle();
    };
    struct State {
        const char* name;
        std::function<QString()> title;
    };
    const State states[] = {
        {"section maximized", [&] { return titleAfter([&] { sectionSub->showMaximized(); }); }},
        {"section restored", [&] { return titleAfter([&] { sectionSub->showNormal(); }); }},
        {"section minimized", [&] { return titleAfter([&] { sectionSub->showMinimized(); }); }},
        {"project maximized",
         [&] {
             return titleAfter([&] {
                 sectionSub->showNormal();
                 projectSub->showMaximized();
             });
         }},
        {"save failure told",
         [&] {
             QString title;
             DialogScript script;
             script.box(QMessageBox::Ok, [&] { title = shownTitle(); });
             EXPECT_FALSE(w.saveProjectTo(w.project(), sandbox.path(QStringLiteral("plain/river.eklp"))));
             EXPECT_TRUE(script.done());
             return title;
         }},
    };
    for (bool saved : {false, true}) {
        if (saved) {
            saveAs(w, sandbox.path(QStringLiteral("river.eklp")));
        }
        for (const State& state : states) {
            SCOPED_TRACE(std::string(state.name) + (saved ? ", saved" : ", modified"));
            const QString title = state.title();
            EXPECT_EQ(title.contains(QLatin1Char('*')), !saved) << title.toStdString();
            EXPECT_EQ(modified(), !saved);
        }
        projectSub->showNormal();
        settleEvents();
    }
}

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

// A save onto a file system that is full or mounted read-only shows one box
// with the file and the system's own reason, leaves nothing there, and the
// project stays modified.
TEST_F(Session, SaveOntoAFullOrReadOnlyFileSystemNamesTheSystemsReason)
{
    testsupport::SmallFileSystem full(sandbox.path(QStringLiteral("full")), "120k", false);
    testsupport::SmallFileSystem readOnly(sandbox.path(QStringLiteral("readonly")), "120k", true);
    SKIP_WITHOUT_SMALL_FILE_SYSTEM(full);
    SKIP_WITHOUT_SMALL_FILE_SYSTEM(readOnly);
    // 112 KiB of the 120 KiB taken, as on a nearly full disk.
    QFile filler(full.folder() + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_EQ(filler.write(QByteArray(112 * 1024, 'x')), 112 * 1024);
    filler.close();

    openTerrain();
    addSection();
    const QString saved = sandbox.path(QStringLiteral("river.eklp"));
    saveAs(w, saved);
    struct statvfs room;
    ASSERT_EQ(::statvfs(QFile::encodeName(full.folder()).constData(), &room), 0);
    // The project file does not fit into what is left.
    ASSERT_GT(QFileInfo(saved).size(), static_cast<qint64>(room.f_bavail * room.f_frsize));
    addSection();

    struct Case {
        QString folder;
        QString reason;
        QStringList left;
    };
    const Case cases[] = {
        {full.folder(), systemReason(ENOSPC), {QStringLiteral("filler")}},
        {readOnly.folder(), systemReason(EROFS), {}},
    };
    for (const Case& c : cases) {
        const QString target = c.folder + QStringLiteral("/river.eklp");
        SCOPED_TRACE(c.reason.toStdString());
        DialogScript script;
        script.box(QMessageBox::Ok);
        EXPECT_FALSE(w.saveProjectTo(w.project(), target));
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.texts.size(), 1) << script.texts.join(QLatin1Char('|')).toStdString();
        const QString text = script.texts.front();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(target))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_EQ(QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  c.left);
        EXPECT_TRUE(modified());
        EXPECT_TRUE(shownTitle().contains(QLatin1Char('*'))) << shownTitle().toStdString();
    }
    EXPECT_EQ(w.project()->filename(), saved);
}

// A terrain of a million triangles: while its STL file opens, the status bar
// tells so within the first second and the window paints; at the end it
// says "Ready" and the terrain is in the view, where it reads as terrain (its
// colours, not its edges); zoomed in until its edges lie far apart, they are
// drawn black over the faces' colours.
TEST_F(Session, LargeTerrainShowsItsOpeningAndReadsAsTerrain)
{
    QSettings().setValue(QStringLiteral("graphics/show_tin_edges"), true);
    const QString stl = sandbox.path(QStringLiteral("large.stl"));
    const int facets = writeLargeStlTerrain(stl, 708);
    auto bar = w.statusBar()->findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    settleEvents();
    // What the widgets paint (the screen of the shared virtual X server may
    // show windows of other tests over them).
    const auto statusShown = [this] { return w.statusBar()->grab().toImage(); };
    const QImage statusBefore = statusShown();

    struct Look {
        qint64 ms;
        QString message;
        bool busy;
        bool shown;
    };
    std::vector<Look> looks;
    QElapsedTimer clock;
    QTimer probe;
    probe.setInterval(100);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        looks.push_back(
            {clock.elapsed(), w.statusBar()->currentMessage(), bar->isVisible(), statusShown() != statusBefore});
    });
    clock.start();
    probe.start();
    w.openProject(stl);
    probe.stop();
    ASSERT_GE(looks.size(), 2u);
    EXPECT_LT(looks.front().ms, 1000);
    for (const Look& look : looks) {
        SCOPED_TRACE(look.ms);
        EXPECT_TRUE(look.message.contains(QStringLiteral("Opening"))) << look.message.toStdString();
        EXPECT_TRUE(look.busy);
        EXPECT_TRUE(look.shown);
    }
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Ready"));
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(editWindow() && editWindow()->tinItem()->tin());
    const tin::core::Tin& tin = *editWindow()->tinItem()->tin();
    EXPECT_EQ(tin.allTriangles().size(), std::size_t(facets));

    mvc::core::View* view = editWindow()->view();
    const QRgb ground = QColor(Qt::darkGray).rgb(), edge = qRgb(0, 0, 0);
    const auto shares = [&](const QImage& image) {
        long long terrain = 0, edges = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                terrain += line[x] != ground;
                edges += line[x] == edge;
            }
        }
        return std::make_pair(double(terrain) / (double(image.width()) * image.height()),
                              terrain ? double(edges) / double(terrain) : 1.0);
    };
    const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    keepScreenshot(whole, QStringLiteral("large-terrain-whole.png"));
    const auto [terrain, edges] = shares(whole);
    EXPECT_GT(terrain, 0.5);
    EXPECT_LT(edges, 1.0 / 3);

    // On a slope, where the faces' colours change.
    view->setCenterPoint(QPointF(110, 135));
    for (int i = 0; i < 5; ++i) {
        view->zoomIn();
    }
    settleEvents();
    const QImage near = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    keepScreenshot(near, QStringLiteral("large-terrain-near.png"));
    const QRectF area = view->drawnRegion();
    const auto visible =
        tin.findTrianglesIntersectRect(tin::core::Rect(area.left(), area.top(), area.right(), area.bottom()));
    const guimisc::colormapper::ElevationColorMapper* mapper = w.project()->elevationColorMapper();
    // Off the scale bar in the lower right corner.
    const QRect checked = near.rect().adjusted(3, 3, -120, -50);
    int edgesChecked = 0, facesChecked = 0;
    for (std::size_t k = 0; k < visible.size(); k += 37) {
        QPointF corners[3];
        int rgb[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            const tin::core::Point& p = *visible[k]->point(c);
            corners[c] = view->conv(QPointF(p.x(), p.y()));
            const QColor colour = mapper->color(p.elevation());
            rgb[0] += colour.red();
            rgb[1] += colour.green();
            rgb[2] += colour.blue();
        }
        for (int c = 0; c < 3; ++c) {
            const QPointF middle = (corners[c] + corners[(c + 1) % 3]) / 2;
            if (checked.contains(middle.toPoint())) {
                EXPECT_TRUE(colorNear(near, middle, edge)) << middle.x() << ' ' << middle.y();
                ++edgesChecked;
            }
        }
        const QPointF centre = (corners[0] + corners[1] + corners[2]) / 3;
        if (checked.contains(centre.toPoint())) {
            EXPECT_EQ(near.pixel(centre.toPoint()), qRgb(rgb[0] / 3, rgb[1] / 3, rgb[2] / 3));
            ++facesChecked;
        }
    }
    EXPECT_GT(edgesChecked, 50);
    EXPECT_GT(facesChecked, 20);
}

// The example opens with its project window filling the area and every name
// of the object browser whole.
TEST_F(Session, ExampleOpensFillingTheAreaWithReadableNames)
{
    openExample();
    landforge::CreateModeMainWindow* window = createWindow();
    ASSERT_TRUE(window);
    auto sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(sub);
    const QSize room = w.mdiArea()->viewport()->size();
    EXPECT_GE(sub->width(), room.width() - 1);
    EXPECT_GE(sub->height(), room.height() - 2);
    keepScreenshot(w.grab().toImage(), QStringLiteral("example.png"));

    auto tree = window->findChild<mvc::core::ObjectBrowserView*>();
    ASSERT_TRUE(tree);
    int rows = 0;
    std::function<void(const QModelIndex&)> check = [&](const QModelIndex& parent) {
        for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
            const QModelIndex index = tree->model()->index(r, 0, parent);
            ++rows;
            const QRect rect = tree->visualRect(index);
            EXPECT_LE(rect.left() + tree->sizeHintForIndex(index).width(), tree->viewport()->width())
                << index.data().toString().toStdString();
            if (tree->isExpanded(index)) {
                check(index);
            }
        }
    };
    check(QModelIndex());
    EXPECT_GE(rows, 5);
}

// The cross-section window opens with a plot of at least 600 x 300 pixels
// whose tick labels keep apart.
TEST_F(Session, CrossSectionWindowOpensWithRoomForThePlot)
{
    openTerrain();
    landforge::CrossSectionDialog* dialog = showSection(addSection());
    ASSERT_TRUE(dialog);
    landforge::CrossSectionLhView* view = dialog->view();
    keepScreenshot(w.grab().toImage(), QStringLiteral("crosssection.png"));
    EXPECT_GE(view->width() - view->leftMargin(), 600);
    EXPECT_GE(view->height() - view->topMargin(), 300);
    view->grab();
    const QVector<QRectF>& boxes = view->axisLabelBoxes();
    EXPECT_GE(boxes.size(), 4);
    for (int i = 0; i < boxes.size(); ++i) {
        for (int j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
        }
    }
}
