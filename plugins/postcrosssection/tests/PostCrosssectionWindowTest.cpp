/*
 * Tests the cross-section window as a host would use it: in an MDI area, with zones of known depth
 * values and a main window that records what is reported to it. Modal dialogs block the call that
 * opens them, so a test installs a watcher first and then starts the choice. Lines are chosen
 * through the controls in the dock, and results are read from the drawing, the saved XML or the
 * painted pixels. Saving goes through real files, which an external schema check can read too.
 */
#include "PostCrosssectionInternalWindow.h"
#include "PostCrosssectionWindow.h"
#include "PostCrosssectionWindowProjectDataItem.h"
#include "PostSolutionInfo.h"
#include "UmboMainWindowI.h"

#include "HostTestSupport.h"
#include "ItemSelectingDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDomDocument>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vtkDoubleArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>

namespace {

// The host's main window as far as the window reports its line to it.
struct RecordingMainWindow : public UmboMainWindowI {
    // Calls are appended, so a test can check their number and order; an index of -1 marks the
    // direction that is not used.
    void setEdgeFocusGridLine(const std::string& zoneName, int i, int j) override
    {
        gridLines.push_back({zoneName, i, j});
    }
    void setEdgeFocusPolyLine(const std::string& zoneName, const std::vector<std::int64_t>& nodes) override
    {
        // Only the last polyline is kept, unlike the grid lines.
        polyLineZone = zoneName;
        polyLine = nodes;
    }
    struct GridLine {
        std::string zone;
        int i, j;
    };
    std::vector<GridLine> gridLines;
    std::string polyLineZone;
    std::vector<std::int64_t> polyLine;
};

// depth at node (i, j) of the test grids; nodes lie 10 apart in x and 5 in y
double depthAt(int i, int j, double offset) { return offset + 0.5 * i + 0.25 * j * j; }

std::unique_ptr<v4Grid> structuredGrid(int ni, int nj, double offset)
{
    auto grid = std::make_unique<v4Structured2dGrid>();
    grid->setDimensions(ni, nj);
    vtkStructuredGrid* data = grid->vtkConcreteData()->concreteData();
    auto depth = vtkSmartPointer<vtkDoubleArray>::New();
    depth->SetName("depth");
    // SetValue() doesn't allocate, so the array needs its full size before the loop.
    depth->SetNumberOfTuples(static_cast<vtkIdType>(ni) * nj);
    for (int j = 0; j < nj; ++j) {
        for (int i = 0; i < ni; ++i) {
            // In a structured grid i runs fastest, so node (i, j) has the index i + ni * j. On the
            // grid 9 nodes wide, node (4, 2) is number 4 + 9 * 2 = 22. SetPoint() only fills
            // points that exist, which is why the dimensions are set first.
            data->GetPoints()->SetPoint(i + ni * j, 10.0 * i, 5.0 * j, 0);
            depth->SetValue(i + ni * j, depthAt(i, j, offset));
        }
    }
    data->GetPointData()->AddArray(depth);
    return grid;
}

// The grid passes into the solution grid and that into the container, so the caller keeps no
// ownership.
std::unique_ptr<v4PostZoneDataContainer> zone(const std::string& name, const QString& caption,
                                              std::unique_ptr<v4Grid> grid)
{
    return std::make_unique<v4PostZoneDataContainer>(name, caption, std::make_unique<v4SolutionGrid>(std::move(grid)));
}

const std::string kNonAsciiZone = "\xe6\xb5\x81\xe5\x9f\x9f-\xc3\x98rsted"; // UTF-8 of a CJK and Latin name

// Holds the results, the project root and the MDI area for the windows of a test. The results
// start empty: each test adds the zones it needs before the initial choice.
class PostCrosssectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<ProjectDataItem>(&mainWindow, &info);
        mdi.resize(1200, 900);
        mdi.show();
    }

    // Two 2-D zones, a 3-D zone on a structured 2-D grid and one on an
    // unstructured grid.
    void addAllZones()
    {
        info.addZoneContainer(PostSolutionInfo::dim2D, zone("zoneA", "Zone A", structuredGrid(9, 10, 1.0)));
        info.addZoneContainer(PostSolutionInfo::dim2D, zone("zoneB", "Zone B", structuredGrid(4, 3, 2.0)));
        info.addZoneContainer(PostSolutionInfo::dim3D, zone("zoneS", "Zone 3D structured", structuredGrid(5, 6, 3.0)));
        info.addZoneContainer(PostSolutionInfo::dim3D,
                              zone("zoneU", "Zone 3D unstructured", std::make_unique<v4Unstructured2dGrid>()));
    }

    // A new window as the host opens it: an MDI sub-window around it.
    PostCrosssectionWindowProjectDataItem* newItem(int index)
    {
        auto sub = new QMdiSubWindow();
        mdi.addSubWindow(sub);
        // The window is built with the sub-window as its parent and then set as its content. The
        // drawing can thus find the sub-window two levels up, and the default geometry moves the
        // right frame.
        auto item = new PostCrosssectionWindowProjectDataItem(root.get(), index, sub);
        sub->setWidget(item->window());
        item->window()->show();
        sub->show();
        return item;
    }

    static PostCrosssectionInternalWindow* internal(PostCrosssectionWindowProjectDataItem* item)
    {
        // The static cast holds because the project item creates its window as a
        // PostCrosssectionWindow.
        return static_cast<PostCrosssectionWindow*>(item->window())->internalWindow();
    }

    // Picks the entry of the selection dialog, after noting its entries.
    void pickInDialog(int entry)
    {
        // Must be called before the dialog is opened, since exec() doesn't return until the dialog
        // is closed. The entries are noted before the choice is made, so a test can check them
        // even after a cancel.
        whenModalShows(&watchers, [this, entry](QWidget* modal) {
            auto dialog = qobject_cast<ItemSelectingDialog*>(modal);
            ASSERT_NE(nullptr, dialog);
            dialogTitle = dialog->windowTitle();
            QComboBox* box = dialog->findChild<QComboBox*>();
            for (int i = 0; i < box->count(); ++i) {
                dialogEntries.append(box->itemText(i));
            }
            dialogFirstCurrent = box->currentIndex();
            // A negative entry stands for cancelling the dialog.
            if (entry < 0) {
                dialog->reject();
            } else {
                box->setCurrentIndex(entry);
                dialog->accept();
            }
        });
    }

    // Chooses the line in the controller dock as the user does.
    static void chooseLine(PostCrosssectionWindowProjectDataItem* item, int direction, int index)
    {
        auto dock = item->window()->findChild<QDockWidget*>();
        dock->widget()->findChild<QComboBox*>()->setCurrentIndex(direction);
        dock->widget()->findChild<QSpinBox*>()->setValue(index);
    }

    QString save(PostCrosssectionWindowProjectDataItem* item, const QString& fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QXmlStreamWriter writer(&file);
        writer.writeStartDocument();
        writer.writeStartElement("PostProcessor");
        // The item writes attributes, so the element must already be open and have no content yet.
        item->saveToProjectMainFile(writer);
        writer.writeEndElement();
        writer.writeEndDocument();
        return fileName;
    }

    // The caller supplies the document, so that it stays available for as long as the returned
    // element is used.
    static QDomElement load(const QString& fileName, QDomDocument* doc)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(doc->setContent(&file));
        return doc->documentElement();
    }

    QApplication* app = ensureHostTestApp(); // before any widget
    RecordingMainWindow mainWindow;
    PostSolutionInfo info;
    // The root item takes the addresses of the main window and the results. Both are declared
    // above it and so are destroyed after it.
    std::unique_ptr<ProjectDataItem> root;
    QMdiArea mdi;
    QTemporaryDir dir;
    QStringList dialogEntries;
    QString dialogTitle;
    // currentIndex() gives -1 when nothing is selected, so -2 tells that no dialog was seen.
    int dialogFirstCurrent = -2;
    // Owns the dialog watchers of the test, which end with it.
    QObject watchers;
};

TEST_F(PostCrosssectionWindowTest, WindowOnChosenZoneIsSavedAndRestored)
{
    addAllZones();
    auto item = newItem(2);
    EXPECT_EQ("Post Crosssection: 2", item->window()->windowTitle());
    EXPECT_EQ("postcrosssectionwindow2", item->windowId());

    // Entry 2 is the structured 3D zone, as the two 2D zones are listed first. The unstructured
    // zone is missing from the entries checked below.
    pickInDialog(2);
    ASSERT_TRUE(item->setupInitialSetting());
    EXPECT_EQ("Select target grid", dialogTitle);
    EXPECT_EQ(QStringList({"Zone A", "Zone B", "Zone 3D structured"}), dialogEntries);
    EXPECT_EQ(0, dialogFirstCurrent);
    PostCrosssectionInternalWindow* w = internal(item);
    EXPECT_EQ(PostSolutionInfo::dim3D, w->dimension());
    EXPECT_EQ("zoneS", w->zoneName());

    // the line j = 4 of the 5 x 6 grid: its nodes against the distance along it
    chooseLine(item, 1, 4);
    std::vector<QPointF> values = w->currentValues();
    ASSERT_EQ(5u, values.size());
    // Nodes lie 10 apart along the line. At i = 2 the distance is 20 and the depth is 3 + 0.5 * 2
    // + 0.25 * 16 = 8.
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(10.0 * i, values[i].x());
        EXPECT_DOUBLE_EQ(depthAt(i, 4, 3.0), values[i].y());
    }

    const QString fileName = save(item, dir.filePath("window.xml"));
    const QString xsd = QString(KELPA_SOURCE_DIR) + "/plugins/postcrosssection/tests/data/postcrosssection-window.xsd";
    // xmllint returns 0 only for a file that fits the schema, so the test needs this tool and a
    // POSIX shell on the machine.
    const QString command = QString("xmllint --noout --schema '%1' '%2' 2>/dev/null").arg(xsd, fileName);
    EXPECT_EQ(0, std::system(command.toLocal8Bit().constData()));

    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The stream reader gives the attributes in the order of the file, which a QDomDocument
    // doesn't preserve.
    QXmlStreamReader reader(&file);
    while (!reader.isStartElement() && !reader.atEnd()) {
        reader.readNext();
    }
    QStringList names;
    for (const auto& a : reader.attributes()) {
        names.append(a.name().toString());
    }
    // The base class may write more attributes after these four, so only the start of the list is
    // fixed.
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(QStringList({"type", "index", "dimension", "zoneName"}), names.mid(0, 4));
    // The dimension is stored as its enum number, here 2 for a 3D zone.
    EXPECT_EQ("2", reader.attributes().value("dimension").toString());
    EXPECT_EQ("zoneS", reader.attributes().value("zoneName").toString());

    // the project opens again: the same zone and line
    auto restored = newItem(2);
    QDomDocument doc;
    restored->loadFromProjectMainFile(load(fileName, &doc));
    PostCrosssectionInternalWindow* r = internal(restored);
    EXPECT_EQ(PostSolutionInfo::dim3D, r->dimension());
    EXPECT_EQ("zoneS", r->zoneName());
    EXPECT_EQ(AbstractCrosssectionWindow::dirJ, r->controller()->targetDirection());
    EXPECT_EQ(4, r->controller()->targetIndex());
    // Equal values show that the restored window really finds the zone's data and not only its
    // name.
    EXPECT_EQ(values, r->currentValues());
}

TEST_F(PostCrosssectionWindowTest, CancelledChoiceKeepsNoTarget)
{
    addAllZones();
    auto item = newItem(1);
    pickInDialog(-1);
    EXPECT_FALSE(item->setupInitialSetting());
    EXPECT_EQ(3, dialogEntries.size());
    // A cancelled choice leaves the dimension at its initial value, which is neither of the two
    // that lead to a zone.
    EXPECT_NE(PostSolutionInfo::dim2D, internal(item)->dimension());
    EXPECT_NE(PostSolutionInfo::dim3D, internal(item)->dimension());
    EXPECT_TRUE(internal(item)->currentValues().empty());
}

TEST_F(PostCrosssectionWindowTest, SingleCandidateTakenWithoutDialog)
{
    info.addZoneContainer(PostSolutionInfo::dim2D, zone("only", "Only", structuredGrid(3, 3, 0.0)));
    // The unstructured zone is no candidate, so just one remains and no question is needed.
    info.addZoneContainer(PostSolutionInfo::dim3D, zone("u", "U", std::make_unique<v4Unstructured2dGrid>()));
    auto item = newItem(1);
    bool dialogShown = false;
    // An unexpected dialog is noted and closed, so the test would fail instead of waiting forever.
    whenModalShows(&watchers, [&dialogShown](QWidget* modal) {
        dialogShown = true;
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_TRUE(item->setupInitialSetting());
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(PostSolutionInfo::dim2D, internal(item)->dimension());
    EXPECT_EQ("only", internal(item)->zoneName());
    // a new window shows the first line in direction I
    EXPECT_EQ(AbstractCrosssectionWindow::dirI, internal(item)->controller()->targetDirection());
    EXPECT_EQ(0, internal(item)->controller()->targetIndex());
    // The line i = 0 of a 3 x 3 grid has three nodes.
    EXPECT_EQ(3u, internal(item)->currentValues().size());
}

// The only zone has an unstructured grid, so the candidate list is empty although results exist.
TEST_F(PostCrosssectionWindowTest, NoCandidateWarns)
{
    info.addZoneContainer(PostSolutionInfo::dim3D, zone("u", "U", std::make_unique<v4Unstructured2dGrid>()));
    auto item = newItem(1);
    QString title, text;
    whenModalShows(&watchers, [&](QWidget* modal) {
        auto box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(nullptr, box);
        title = box->windowTitle();
        text = box->text();
        EXPECT_EQ(1, box->buttons().size());
        // The warning blocks setupInitialSetting() until its button is pressed.
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_FALSE(item->setupInitialSetting());
    EXPECT_EQ("Warning", title);
    EXPECT_EQ("No data to draw available.", text);
    EXPECT_TRUE(internal(item)->zoneName().empty());
}

// The zone named in the element exists and a line index is given. Without a dimension the zone is
// still not looked up, so there is neither a line nor a value.
TEST_F(PostCrosssectionWindowTest, ElementWithoutDimensionLoadsWithoutTarget)
{
    addAllZones();
    auto item = newItem(1);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(
        QString("<PostProcessor type=\"postcrosssectionwindow\" index=\"1\" zoneName=\"zoneA\" targetIndex=\"2\"/>")));
    item->loadFromProjectMainFile(doc.documentElement());
    EXPECT_EQ("zoneA", internal(item)->zoneName());
    EXPECT_TRUE(internal(item)->targetLine().empty());
    EXPECT_TRUE(internal(item)->currentValues().empty());
    EXPECT_TRUE(internal(item)->valueNames().isEmpty());
}

TEST_F(PostCrosssectionWindowTest, NonAsciiZoneNameSurvivesRoundTrip)
{
    info.addZoneContainer(PostSolutionInfo::dim2D, zone("plain", "Plain", structuredGrid(3, 3, 0.0)));
    info.addZoneContainer(PostSolutionInfo::dim3D, zone(kNonAsciiZone, "Named", structuredGrid(4, 4, 1.0)));
    auto item = newItem(1);
    // The 2D zone comes first in the list, so entry 1 is the zone with the non-ASCII name.
    pickInDialog(1);
    ASSERT_TRUE(item->setupInitialSetting());
    ASSERT_EQ(kNonAsciiZone, internal(item)->zoneName());

    const QString fileName = save(item, dir.filePath("named.xml"));
    auto restored = newItem(1);
    QDomDocument doc;
    const QDomElement elem = load(fileName, &doc);
    // Checks the file's content by itself, so that an error in writing can't be hidden by a
    // matching error in reading.
    EXPECT_EQ(QString::fromUtf8(kNonAsciiZone.c_str()), elem.attribute("zoneName"));
    restored->loadFromProjectMainFile(elem);
    EXPECT_EQ(kNonAsciiZone, internal(restored)->zoneName());
    EXPECT_EQ(4u, internal(restored)->currentValues().size());
}

TEST_F(PostCrosssectionWindowTest, DefaultGeometry)
{
    addAllZones();
    auto item = newItem(2);
    auto sub = qobject_cast<QMdiSubWindow*>(item->window()->parentWidget());
    ASSERT_NE(nullptr, sub);
    item->window()->setupDefaultGeometry(2);
    EXPECT_EQ(QPoint(60, 60), sub->pos());
    EXPECT_EQ(QSize(700, 500), sub->size());

    // a maximized window keeps its geometry
    sub->showMaximized();
    // Lets the change to the maximized state finish before its geometry is noted.
    QApplication::processEvents();
    const QRect maximized = sub->geometry();
    // Index 3 would move a normal window to (90, 90), so an unchanged geometry shows that the
    // maximized case is left out.
    item->window()->setupDefaultGeometry(3);
    EXPECT_EQ(maximized, sub->geometry());
    EXPECT_TRUE(sub->isMaximized());
}

TEST_F(PostCrosssectionWindowTest, EdgeFocusReportsTheLine)
{
    addAllZones();
    auto item = newItem(1);
    pickInDialog(0);
    ASSERT_TRUE(item->setupInitialSetting());
    PostCrosssectionWindow* window = static_cast<PostCrosssectionWindow*>(item->window());
    // The code moc generates for Q_OBJECT also answers to the names of further base classes. The
    // pointer it returns is already adjusted to the interface, so it is cast to the interface and
    // not to the window.
    auto edge = static_cast<EdgeVisualizeWindowI*>(window->qt_metacast("EdgeVisualizeWindowI"));
    ASSERT_EQ(static_cast<EdgeVisualizeWindowI*>(window), edge);

    chooseLine(item, 0, 3);
    edge->updateEdgeFocus();
    chooseLine(item, 1, 7);
    edge->updateEdgeFocus();
    ASSERT_EQ(2u, mainWindow.gridLines.size());
    EXPECT_EQ("zoneA", mainWindow.gridLines[0].zone);
    EXPECT_EQ(3, mainWindow.gridLines[0].i);
    EXPECT_EQ(-1, mainWindow.gridLines[0].j);
    EXPECT_EQ(-1, mainWindow.gridLines[1].i);
    EXPECT_EQ(7, mainWindow.gridLines[1].j);

    // On the grid 9 nodes wide these are (4, 0), (4, 1), (4, 2) and (5, 2): a path along j that
    // then turns by one step in i.
    const std::vector<std::int64_t> nodes = {4, 13, 22, 23};
    window->internalWindow()->setTargetLine(nodes);
    EXPECT_EQ(AbstractCrosssectionWindow::PolyLineMode, window->internalWindow()->mode());
    window->updateEdgeFocus();
    EXPECT_EQ("zoneA", mainWindow.polyLineZone);
    EXPECT_EQ(nodes, mainWindow.polyLine);
    // The count is unchanged, so a polyline is not reported as a grid line as well.
    EXPECT_EQ(2u, mainWindow.gridLines.size());
}

TEST_F(PostCrosssectionWindowTest, ControllerDockAndSnapshot)
{
    addAllZones();
    auto item = newItem(1);
    pickInDialog(0);
    ASSERT_TRUE(item->setupInitialSetting());
    auto dock = item->window()->findChild<QDockWidget*>();
    ASSERT_NE(nullptr, dock);
    EXPECT_EQ("Controller", dock->windowTitle());
    EXPECT_EQ(QDockWidget::DockWidgetMovable, dock->features());
    EXPECT_EQ(Qt::BottomDockWidgetArea, item->window()->dockWidgetArea(dock));
    EXPECT_FALSE(item->window()->icon().isNull());

    item->window()->setupDefaultGeometry(1);
    // The new geometry has to take effect before the picture is taken.
    QApplication::processEvents();
    QImage image = item->window()->snapshot().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(item->window()->snapshotArea()->size(), image.size());
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Strong blue with little red picks out the line and leaves out white or grey areas,
            // where red is as high as blue.
            blue += (c.blue() > 200 && c.red() < 80) ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 20); // the value line is drawn
}

// Counts the paint events of a widget.
struct PaintCounter : public QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

TEST_F(PostCrosssectionWindowTest, NewResultsRedrawTheWindow)
{
    addAllZones();
    auto item = newItem(1);
    pickInDialog(0);
    ASSERT_TRUE(item->setupInitialSetting());
    QWidget* area = item->window()->snapshotArea();
    // Paints still pending from opening the window are worked off before counting starts, so that
    // they aren't taken for a reaction to new results.
    QApplication::processEvents();
    PaintCounter counter;
    area->installEventFilter(&counter);
    QApplication::processEvents();
    const int before = counter.count;

    info.setCurrentStep(1);
    // update() only schedules a paint, and Qt may merge several requests into one. The count is
    // therefore read after the events are processed and compared with "greater than" instead of an
    // exact number.
    QApplication::processEvents();
    EXPECT_GT(counter.count, before);
    const int afterStep = counter.count;
    // The signal is sent directly, which tests its connection apart from that of the step change.
    emit info.updated();
    QApplication::processEvents();
    EXPECT_GT(counter.count, afterStep);
}

} // namespace
