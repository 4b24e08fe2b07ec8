// Background images in the real main window: import with the file's own
// georeference (files made by GDAL's tools) or the automatic placement,
// drawing, the mouse drags and their undo steps, the georeference dialog
// with its least-squares fit (checked against GDAL and an independent
// solution), saving and reopening.

#include "EditorTestSupport.h"
#include "PointsTestSupport.h"

#include "images/BackgroundImageGroupItem.h"
#include "images/BackgroundImageItem.h"
#include "images/BackgroundImageItemController.h"
#include "images/GcpTable.h"
#include "images/GeoreferenceDialog.h"
#include "images/GeoreferenceView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "tinitem/ReadOnlyTinItemController.h"
#include "tinitem/TinItem.h"

#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageSetting.h"
#include "mvc/core/Model.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"
#include "tin/core/Tin.h"

#include <gdal_alg.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace landforgetest;
using landforge::GcpTableRow;
using Setting = gdalimg::GdalImageSetting;

namespace {

const double kPi = 3.14159265358979323846;

// The placement's three values, for exact comparisons.
struct Placement {
    // The angle is in degrees, counter-clockwise with y up; the scale is in world units per image
    // pixel.
    double x, y, angle, scale;
    // Exact, without a tolerance, for values that must come back bit for bit, as after undo,
    // reopening or a refused fit. A placement with a NaN in it differs even from itself, so it
    // fails such a check.
    bool operator==(const Placement& o) const { return x == o.x && y == o.y && angle == o.angle && scale == o.scale; }
    bool operator!=(const Placement& o) const { return !(*this == o); }
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Placement. Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Placement& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ", angle " << p.angle << ", scale " << p.scale << ")";
}
Placement placementOf(const Setting& s)
{
    return {s.position.value().x(), s.position.value().y(), s.angle.value(), s.scale.value()};
}
Placement placementOf(const landforge::BackgroundImageItem* item) { return placementOf(item->image()->setting()); }

// Destination of a source point under the similarity of a placement.
QPointF mapped(const Setting& s, double x, double y)
{
    // Written out here without calling the code under test. At 90 degrees, scale 2 and position
    // (1000, 2000), the source (100, 0) becomes (1000 + 0, 2000 + 200) = (1000, 2200), up to
    // rounding.
    const double a = s.angle.value() * kPi / 180;
    const double k = s.scale.value();
    return s.position.value() +
           QPointF(k * (std::cos(a) * x - std::sin(a) * y), k * (std::sin(a) * x + std::cos(a) * y));
}

Setting makeSetting(double x, double y, double angle, double scale)
{
    Setting s;
    s.position = QPointF(x, y);
    s.angle = angle;
    s.scale = scale;
    return s;
}

// An image with its four corner pixels in their own colours on grey.
const QRgb kCorner[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
// The colours go top-left, top-right, bottom-left, bottom-right, the order in which the drawing
// tests list their corner positions. Both sides must be at least 2 pixels long, or one corner
// would overwrite another.
QImage cornerImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgb(128, 128, 128));
    image.setPixel(0, 0, kCorner[0]);
    image.setPixel(w - 1, 0, kCorner[1]);
    image.setPixel(0, h - 1, kCorner[2]);
    image.setPixel(w - 1, h - 1, kCorner[3]);
    return image;
}

landforge::CreateModeMainWindow* createWindow(landforge::MainWindow& w)
{
    // Null without a project, and also when the project is open in edit mode, since the cast then
    // fails.
    return w.project() ? dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

landforge::BackgroundImageGroupItem* groupOf(landforge::MainWindow& w)
{
    // Create mode is tried first, then edit mode, so the same helpers work before and after a
    // migration. Without a project the result is null.
    if (auto c = createWindow(w)) {
        return c->backgroundImageGroupItem();
    }
    auto e = w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
    return e ? landforge::editModeRootItem(e->model())->backgroundImageGroupItem() : nullptr;
}

// Needs an open project: the group is used here without a null check.
mvc::core::View* mainViewOf(landforge::MainWindow& w) { return groupOf(w)->model()->view(); }

landforge::BackgroundImageItem* imageAt(landforge::MainWindow& w, std::size_t i)
{
    // Index 0 is the newest import, because new images go in front. A child of another type would
    // give null.
    return dynamic_cast<landforge::BackgroundImageItem*>(groupOf(w)->childItems().at(i));
}

// Imports a file through the Add menu's "Background image"; the script
// answers the file dialog and what follows.
void importImage(landforge::MainWindow& w, const QString& file, DialogScript& script,
                 const std::function<void(DialogScript&)>& then = {})
{
    QMenu* menu = w.actionManager()->menus().addImport;
    // The menu is not popped up in a test, so its signal is sent by hand; whatever prepares the
    // entries on it has then run before the action is looked up.
    emit menu->aboutToShow();
    QAction* add = findAction(menu, QStringLiteral("Background image"));
    // A failed ASSERT leaves only this helper, not the calling test, which goes on and fails at
    // its own checks.
    ASSERT_TRUE(add);
    // The answers are queued in the order in which the dialogs appear, and before trigger(),
    // because the dialogs open and close inside that call.
    script.file(file);
    if (then) {
        then(script);
    }
    add->trigger();
}

enum class PlacedBy { Editor, ItsFile };

// An image placed by the editor comes with a word that says so and names
// the scale; one placed by its file's georeference comes without any.
void importQuietly(landforge::MainWindow& w, const QString& file, PlacedBy placedBy = PlacedBy::Editor)
{
    DialogScript script;
    importImage(w, file, script, [placedBy](DialogScript& s) {
        if (placedBy == PlacedBy::Editor) s.box(QMessageBox::Ok);
    });
    // Both directions count: every scripted dialog has appeared, and no other one has.
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.unexpected, 0) << script.texts.join(QStringLiteral("|")).toStdString();
    if (placedBy == PlacedBy::Editor) {
        // One box and no more. Being an ASSERT, it also stops the helper before texts[0] is read
        // from an empty list.
        ASSERT_EQ(script.titles, QStringList{QStringLiteral("Information")});
        EXPECT_TRUE(script.texts[0].startsWith(QStringLiteral("%1 has no georeference").arg(file)))
            << script.texts[0].toStdString();
        EXPECT_TRUE(script.texts[0].contains(QStringLiteral(" m per pixel"))) << script.texts[0].toStdString();
    }
}

// Brings both sides of a comparison to one pixel format, so that a difference in storage does not
// pass for a difference in pixels.
QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The model drawn by the main view as an image.
QImage grabView(mvc::core::View* view)
{
    // The view is told to redraw first, so that changes made just before the call are in the
    // picture. grab() renders the widget itself, whatever covers its window on the screen.
    view->updateView();
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether a pixel of the colour lies within one pixel of the position.
bool colourWithin1(const QImage& image, const QPointF& pos, QRgb colour) { return colorNear(image, pos, colour, 1); }

class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project window is maximized in the area, whose height the
        // main window's decides: an even height puts the view's centre on a
        // pixel corner.
        w.resize(1000, 801);
        w.show();
        w.newCreateProject();
        ASSERT_TRUE(createWindow(w));
        createWindow(w)->showMaximized();
        // Resizing reaches the widgets through events. The tests turn world positions into pixels
        // and back, so the view must have its final size before they start.
        QApplication::processEvents();
    }
    QString writePng(const QString& name, const QImage& image)
    {
        const QString path = sandbox.path(name);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Declared before the window, so it is built first and destroyed last: the window is gone
    // before the sandbox is.
    EditorSandbox sandbox;
    landforge::MainWindow w;
};

} // namespace

// ------------------------------------------------------------------ the fit

TEST(GcpFit, AnalyticCases)
{
    struct Case {
        const char* name;
        std::vector<GcpTableRow> rows;
        Placement expected;
    };
    // A row lists enabled, srcX, srcY, dstX, dstY. Two points fix a similarity exactly: in the
    // second case the source step (100, 0) becomes the destination step (0, 200), twice as long
    // and turned by 90 degrees. The disabled row lies far off the identity, so it would spoil the
    // result if it took part.
    const std::vector<Case> cases = {
        {"identity", {{true, 0, 0, 0, 0}, {true, 10, -5, 10, -5}}, {0, 0, 0, 1}},
        {"scale 2, 90 degrees", {{true, 0, 0, 1000, 2000}, {true, 100, 0, 1000, 2200}}, {1000, 2000, 90, 2}},
        {"180 degrees", {{true, 0, 0, 0, 0}, {true, 1, 0, -1, 0}}, {0, 0, 180, 1}},
        {"minus 90 degrees", {{true, 0, 0, 0, 0}, {true, 1, 0, 0, -1}}, {0, 0, -90, 1}},
        {"disabled row ignored", {{true, 0, 0, 0, 0}, {false, 5, 5, 99, -99}, {true, 10, -5, 10, -5}}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        Setting s;
        ASSERT_TRUE(landforge::fitGcpSetting(c.rows, &s)) << c.name;
        const Placement p = placementOf(s);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.name;
        // Compared as a plain number, so the half turn has to come out as 180 and not as the
        // equivalent -180.
        EXPECT_NEAR(p.angle, c.expected.angle, 1e-9) << c.name;
        EXPECT_NEAR(p.scale, c.expected.scale, 1e-12) << c.name;
    }
}

TEST(GcpFit, NoFitLeavesTheSettingAlone)
{
    // With fewer than two enabled rows the turn and the scale are undetermined, and a disabled row
    // does not help. Two rows alone are not enough either if their sources or their destinations
    // coincide.
    const std::vector<std::vector<GcpTableRow>> cases = {
        {},
        {{true, 1, 2, 3, 4}},
        {{true, 1, 2, 3, 4}, {false, 5, 6, 7, 8}},
        {{true, 1, 2, 3, 4}, {true, 1, 2, 30, 40}}, // coinciding sources
        {{true, 1, 2, 3, 4}, {true, 10, 20, 3, 4}}, // one destination: scale 0
    };
    for (const auto& rows : cases) {
        // Values that no row above would produce, so that any write to the setting by a refused
        // fit shows.
        Setting s = makeSetting(7, 8, 9, 10);
        EXPECT_FALSE(landforge::fitGcpSetting(rows, &s));
        EXPECT_EQ(placementOf(s), (Placement{7, 8, 9, 10}));
    }
}

// Five points under a known similarity: the fit gives it back, and GDAL's
// own fit of the same points gives the same transform.
TEST(GcpFit, KnownSimilarityAgreesWithGdal)
{
    // Coordinates in the tens and hundreds of thousands with a small scale: precision lost on
    // large offsets would show in the narrow tolerances below.
    const Setting truth = makeSetting(-45210.5, 118003.25, 33.0, 0.37);
    const double src[5][2] = {{0, 0}, {812, -40}, {300, -655}, {27, -980}, {1001, -1200}};
    std::vector<GcpTableRow> rows;
    std::vector<GDAL_GCP> gcps(5);
    for (int i = 0; i < 5; ++i) {
        const QPointF d = mapped(truth, src[i][0], src[i][1]);
        rows.push_back({true, src[i][0], src[i][1], d.x(), d.y()});
        // Gives the entry its own id and info strings, which GDALDeinitGCPs releases again after
        // the fit.
        GDALInitGCPs(1, &gcps[i]);
        gcps[i].dfGCPPixel = src[i][0];
        gcps[i].dfGCPLine = -src[i][1];
        gcps[i].dfGCPX = d.x();
        gcps[i].dfGCPY = d.y();
    }
    Setting s;
    ASSERT_TRUE(landforge::fitGcpSetting(rows, &s));
    EXPECT_NEAR(s.position.value().x(), truth.position.value().x(), 1e-9);
    EXPECT_NEAR(s.position.value().y(), truth.position.value().y(), 1e-9);
    EXPECT_NEAR(s.angle, 33.0, 1e-9);
    EXPECT_NEAR(s.scale, 0.37, 1e-12);

    double gt[6];
    // FALSE forbids an approximate result, so GDAL refuses if its transform misses the points. It
    // fits a general affine transform with six free values; the two fits can agree only because
    // the points follow a similarity exactly.
    ASSERT_TRUE(GDALGCPsToGeoTransform(5, gcps.data(), gt, FALSE));
    for (int i = 0; i < 5; ++i) {
        GDALDeinitGCPs(1, &gcps[i]);
    }
    // Pixel (i, j) lies at position + scale (i R(1, 0) + j R(0, -1)).
    const double a = s.angle * kPi / 180;
    // GDAL computes X = gt[0] + i gt[1] + j gt[2] and Y = gt[3] + i gt[4] + j gt[5]. At 33 degrees
    // and scale 0.37, gt[1] is about 0.310, gt[2] and gt[4] are about 0.202, and gt[5] is about
    // -0.310, negative because lines run downwards.
    EXPECT_NEAR(gt[0], s.position.value().x(), 1e-6);
    EXPECT_NEAR(gt[3], s.position.value().y(), 1e-6);
    EXPECT_NEAR(gt[1], s.scale * std::cos(a), 1e-10);
    EXPECT_NEAR(gt[4], s.scale * std::sin(a), 1e-10);
    EXPECT_NEAR(gt[2], s.scale * std::sin(a), 1e-10);
    EXPECT_NEAR(gt[5], -s.scale * std::cos(a), 1e-10);
}

// With noise the fit is the least-squares solution of the 2n x 4 system
// dstX = a x + b y + tx, dstY = -b x + a y + ty, solved here by the normal
// equations.
TEST(GcpFit, NoisyPointsGiveTheLeastSquaresSolution)
{
    const Setting truth = makeSetting(5000, -3000, 250.0, 2.5);
    // A fixed seed repeats the same sequence in each run. The checks do not depend on the
    // particular numbers, since both solutions come from the same rows.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-3, 3);
    std::uniform_real_distribution<double> place(0, 2000);
    std::vector<GcpTableRow> rows;
    for (int i = 0; i < 9; ++i) {
        // y is negated because the image lies below its origin in source coordinates.
        const double x = place(random), y = -place(random);
        const QPointF d = mapped(truth, x, y);
        rows.push_back({true, x, y, d.x() + noise(random), d.y() + noise(random)});
    }
    // Rows stand for the unknowns a, b, tx, ty; column 4 holds the right-hand side.
    double n[4][5] = {};
    for (const GcpTableRow& r : rows) {
        // Each point gives two equations. In the second, a is multiplied by srcY and b by -srcX,
        // which ties the two axes together and keeps the solution a similarity instead of a free
        // affine transform.
        const double eqs[2][5] = {{r.srcX, r.srcY, 1, 0, r.dstX}, {r.srcY, -r.srcX, 0, 1, r.dstY}};
        for (const auto& e : eqs) {
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 5; ++j) {
                    // Adds the products of one equation with itself, so the sum over all equations
                    // is the normal matrix with its right-hand side. The 18 equations of the 9
                    // points shrink to 4 this way.
                    n[i][j] += e[i] * e[j];
                }
            }
        }
    }
    // Elimination without exchanging rows: the normal matrix is symmetric and, with sources that
    // do not all coincide, positive definite, so the pivots stay above 0.
    for (int k = 0; k < 4; ++k) {
        for (int i = k + 1; i < 4; ++i) {
            const double f = n[i][k] / n[k][k];
            for (int j = k; j < 5; ++j) {
                n[i][j] -= f * n[k][j];
            }
        }
    }
    double x[4];
    // Back substitution from the last unknown upwards; each step needs the ones solved before it.
    for (int i = 3; i >= 0; --i) {
        double v = n[i][4];
        for (int j = i + 1; j < 4; ++j) {
            v -= n[i][j] * x[j];
        }
        x[i] = v / n[i][i];
    }
    // Compared with mapped(), a is scale cos(angle) and b is -scale sin(angle). Without noise, 250
    // degrees and scale 2.5 would give a near -0.855 and b near 2.349.
    const double a = x[0], b = x[1];
    Setting s;
    ASSERT_TRUE(landforge::fitGcpSetting(rows, &s));
    EXPECT_NEAR(s.scale, std::hypot(a, b), 1e-9);
    EXPECT_NEAR(s.position.value().x(), x[2], 1e-6);
    EXPECT_NEAR(s.position.value().y(), x[3], 1e-6);
    // The angle is checked through its cosine and sine, so that 250 and -110 degrees count as the
    // same turn. The minus sign of the second check is the one in b.
    EXPECT_NEAR(std::cos(s.angle * kPi / 180) * s.scale, a, 1e-9);
    EXPECT_NEAR(-std::sin(s.angle * kPi / 180) * s.scale, b, 1e-9);
}

TEST(GcpTable, EditsOfTheAddRowAndTypedText)
{
    landforge::AddibleGcpTableModel model;
    // An empty table already shows one row, the add row, which rows() does not contain.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("srcX"));
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    // Writing into the add row makes a real row of it: enabled, with 0 in the cells not typed yet.
    // A new add row follows below, hence 2 rows afterwards.
    ASSERT_TRUE(model.setData(model.index(0, 3), QStringLiteral("12.5")));
    ASSERT_EQ(model.rows().size(), 1u);
    EXPECT_TRUE(model.rows()[0].enabled);
    EXPECT_EQ(model.rows()[0].dstX, 12.5);
    EXPECT_EQ(model.rows()[0].srcX, 0.0);
    EXPECT_EQ(model.rowCount(), 2);
    // The add row has no check box, as there is nothing yet to enable.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::CheckStateRole).isValid());
    // Text that is no finite number must not reach the fit; 1e999 is well formed but beyond the
    // range of a double. setData reports success all the same, and the cell reads 0.
    for (const char* text : {"abc", "inf", "nan", "1e999"}) {
        ASSERT_TRUE(model.setData(model.index(0, 1), QString::fromLatin1(text)));
        EXPECT_EQ(model.rows()[0].srcX, 0.0) << text;
    }
    ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model.rows()[0].enabled);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The display role is for reading; only an edit, or the check state in column 0, changes a
    // row.
    EXPECT_FALSE(model.setData(model.index(0, 1), 3.0, Qt::DisplayRole));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
}

// --------------------------------------------------------- the placement

TEST(AutomaticPlacement, Table)
{
    struct Case {
        QRectF box;
        Placement expected;
    };
    // A 200 x 100 image.
    const std::vector<Case> cases = {
        {QRectF(), {0, 100, 0, 1}},
        {QRectF(10, 20, 400, 50), {10, 20, 0, 2}},
        {QRectF(10, 20, 0, 50), {10, 20, 0, 0.25}}, // width 0: the box's height
    };
    // Without a box the image stands on the origin, so its top-left corner is at y = 100, its
    // height. With one, it hangs from the box's lowest y and takes its width: 400 / 200 = 2. At
    // width 0 the height replaces the width, and is still divided by the image's width: 50 / 200 =
    // 0.25.
    for (const Case& c : cases) {
        EXPECT_EQ(placementOf(landforge::automaticSetting(c.box, QSize(200, 100))), c.expected);
    }
}

TEST_F(Editor, GeoTiffFromGdalTranslateLoadsAtItsCornerAndDrawsThere)
{
    const QString png = writePng(QStringLiteral("plain.png"), cornerImage(40, 30));
    const QString tif = sandbox.path(QStringLiteral("placed.tif"));
    int code = -1;
    // The values after -a_ullr are the upper-left and then the lower-right corner: 200 units
    // across 40 pixels and 150 down 30 pixels, so 5 per pixel in both directions.
    runTool(QStringLiteral("gdal_translate"),
            {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GTiff"), QStringLiteral("-a_ullr"),
             QStringLiteral("1000"), QStringLiteral("2150"), QStringLiteral("1200"), QStringLiteral("2000"), png, tif},
            &code);
    ASSERT_EQ(code, 0);
    // The file brings its own georeference, so the box about automatic placement must not appear.
    importQuietly(w, tif, PlacedBy::ItsFile);
    ASSERT_EQ(groupOf(w)->childItems().size(), 1u);
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    EXPECT_EQ(item->caption(), QStringLiteral("placed.tif"));
    EXPECT_EQ(placementOf(item), (Placement{1000, 2150, 0, 5}));
    EXPECT_EQ(argb(item->image()->image()), argb(cornerImage(40, 30)));

    mvc::core::View* view = mainViewOf(w);
    // A region larger than the image on all sides, so that all its corners are inside the view.
    view->fit(QRectF(900, 1900, 400, 400));
    const QImage shot = grabView(view);
    const Setting& s = item->image()->setting();
    // These are the outer edges of the image: column 40 is one past the last, 39. The coloured
    // pixel lies just inside each position, which the one pixel of tolerance allows for.
    const QPointF corners[4] = {s.pixelToWorld(0, 0), s.pixelToWorld(40, 0), s.pixelToWorld(0, 30),
                                s.pixelToWorld(40, 30)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(colourWithin1(shot, view->conv(corners[k]), kCorner[k])) << k;
    }
}

TEST_F(Editor, WorldFileTurnsTheImageBy30Degrees)
{
    const QString png = writePng(QStringLiteral("turned.png"), cornerImage(40, 30));
    // A world file names the centre of the upper-left pixel.
    const double k = 2.0, a = 30 * kPi / 180;
    // In the file's terms x = A col + B row + C and y = D col + E row + F. A and D are the step to
    // the next column, B and E the step one row down; at 30 degrees and scale 2, A is about 1.732,
    // D and B are 1, and E is about -1.732.
    const double A = k * std::cos(a), D = k * std::sin(a), B = k * std::sin(a), E = -k * std::cos(a);
    const double C = 500.0, F = 800.0;
    QFile world(sandbox.path(QStringLiteral("turned.pgw")));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly | QIODevice::Text));
    // The lines follow the world file order A, D, B, E, C, F. With 17 significant digits each
    // double survives the way through text unchanged.
    world.write(QStringLiteral("%1\n%2\n%3\n%4\n%5\n%6\n")
                    .arg(A, 0, 'g', 17)
                    .arg(D, 0, 'g', 17)
                    .arg(B, 0, 'g', 17)
                    .arg(E, 0, 'g', 17)
                    .arg(C, 0, 'g', 17)
                    .arg(F, 0, 'g', 17)
                    .toLatin1());
    // Closing writes out the buffered text before the import reads the file.
    world.close();
    importQuietly(w, png, PlacedBy::ItsFile);
    ASSERT_EQ(groupOf(w)->childItems().size(), 1u);
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    const Placement p = placementOf(item);
    EXPECT_NEAR(p.angle, 30, 1e-9);
    EXPECT_NEAR(p.scale, 2, 1e-12);
    // The placement names the outer corner, half a column and half a row before the centre in C
    // and F: about 500 - 1.366 = 498.634 in x and 800 + 0.366 = 800.366 in y.
    EXPECT_NEAR(p.x, C - (A + B) / 2, 1e-9);
    EXPECT_NEAR(p.y, F - (D + E) / 2, 1e-9);

    mvc::core::View* view = mainViewOf(w);
    view->fit(QRectF(400, 650, 200, 200));
    const QImage shot = grabView(view);
    const Setting& s = item->image()->setting();
    const QPointF corners[4] = {s.pixelToWorld(0, 0), s.pixelToWorld(40, 0), s.pixelToWorld(0, 30),
                                s.pixelToWorld(40, 30)};
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(colourWithin1(shot, view->conv(corners[c]), kCorner[c])) << c;
    }
}

TEST_F(Editor, FirstImageOfAnEmptyProjectSitsAtTheOriginAndIsFitted)
{
    importQuietly(w, writePng(QStringLiteral("first.png"), cornerImage(60, 20)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    // The top edge is at y = 20, the image's height, so the image covers 0 to 60 by 0 to 20, with
    // its lower left corner on the origin.
    EXPECT_EQ(placementOf(item), (Placement{0, 20, 0, 1}));
    const QRectF drawn = mainViewOf(w)->drawnRegion();
    EXPECT_TRUE(drawn.contains(QRectF(0, 0, 60, 20))) << drawn.x() << " " << drawn.width();
    // Containing the image is not enough, as a very wide region would do that too; the upper limit
    // shows that the view has zoomed in on it.
    EXPECT_LT(drawn.width(), 200);
}

TEST_F(Editor, ImageWithoutGeoreferenceHangsBelowTheTin)
{
    const QString stl = sandbox.path(QStringLiteral("t.stl"));
    // The terrain must be in the project before the image, because the placement is worked out
    // from the model's box at import.
    writeStlTerrain(stl, 4, 3, 1000, 2000);
    landforge::ReadOnlyTinItem* tinItem = createWindow(w)->tinItem();
    ASSERT_TRUE(tinItem);
    {
        DialogScript script;
        script.file(stl);
        landforge::readOnlyTinItemController(tinItem)->importAction()->trigger();
    }
    ASSERT_FALSE(createWindow(w)->isTinEmpty());
    // Read before the import: afterwards the box would take in the image too.
    const QRectF box = groupOf(w)->model()->boundingBox();
    importQuietly(w, writePng(QStringLiteral("below.png"), cornerImage(80, 20)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    // The image's top-left corner is the box's lower left one, and its 80 columns span the box's
    // width.
    EXPECT_EQ(placementOf(item), (Placement{box.x(), box.y(), 0, box.width() / 80}));
    const QRectF imageBox = item->boundingBox();
    // World y points up, so top() plus the height is the image's upper edge, and it touches the
    // lower edge of the terrain.
    EXPECT_DOUBLE_EQ(imageBox.top() + imageBox.height(), box.y());
}

// ------------------------------------------------------------- the drags

namespace {

void press(QWidget* view, Qt::MouseButton button, const QPoint& at)
{
    QTest::mousePress(view, button, Qt::NoModifier, at);
}
void dragTo(QWidget* view, Qt::MouseButton button, const QPoint& at)
{
    // The button is still held in this last move, so the end position is seen as part of the drag
    // before the release finishes it. A press() has to come first.
    sendMove(view, at, button);
    QTest::mouseRelease(view, button, Qt::NoModifier, at);
}

QUndoStack* undoStackOf(landforge::MainWindow& w) { return w.project()->undoStack(); }

} // namespace

TEST_F(Editor, DragsMoveRotateAndScaleWithOneUndoStepEach)
{
    importQuietly(w, writePng(QStringLiteral("drag.png"), cornerImage(100, 50)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    // The drags act on the selected item, so it is selected in the browser first.
    item->selectBrowserItem();
    mvc::core::View* view = mainViewOf(w);
    view->fit(QRectF(-100, -100, 300, 300));
    const Placement start = placementOf(item);
    QUndoStack* stack = undoStackOf(w);
    // Steps are counted from here, since the import may have used the stack already.
    const int base = stack->index();

    // Left drag: the world distance of the drag.
    const QPoint p0(300, 300), p1(341, 277);
    press(view, Qt::LeftButton, p0);
    sendMove(view, QPoint(320, 290), Qt::LeftButton);
    EXPECT_NE(placementOf(item), start); // the live preview
    EXPECT_EQ(stack->index(), base);
    dragTo(view, Qt::LeftButton, p1);
    // Screen y points down, so the way from 300 to 277 is a move up and a positive shift in the
    // world.
    const QPointF shift = view->rconv(p1) - view->rconv(p0);
    const Placement moved = placementOf(item);
    // Exact equality: the result depends only on where the drag began and ended, and the stop at
    // (320, 290) leaves no trace in it.
    EXPECT_EQ(moved, (Placement{start.x + shift.x(), start.y + shift.y(), start.angle, start.scale}));
    EXPECT_EQ(stack->index(), base + 1);

    // Right drag: a quarter turn counter-clockwise on the screen around the
    // top-left corner (in the view's centre, on a whole pixel).
    view->setCenterPoint(QPointF(moved.x, moved.y));
    view->updateView();
    const QPointF anchor = view->conv(QPointF(moved.x, moved.y));
    const QPoint a = anchor.toPoint();
    // The next positions are offsets from the anchor in whole pixels. They give exact directions
    // only if the anchor itself is on a whole pixel.
    ASSERT_EQ(QPointF(a), anchor);
    // From straight right of the anchor by way of 45 degrees to straight above it: negative screen
    // y is up, so this is +90 degrees.
    press(view, Qt::RightButton, a + QPoint(120, 0));
    sendMove(view, a + QPoint(80, -80), Qt::RightButton);
    dragTo(view, Qt::RightButton, a + QPoint(0, -120));
    const Placement turned = placementOf(item);
    EXPECT_NEAR(turned.angle, moved.angle + 90, 1e-4);
    EXPECT_EQ(turned.x, moved.x);
    EXPECT_EQ(turned.y, moved.y);
    EXPECT_EQ(turned.scale, moved.scale);
    EXPECT_EQ(stack->index(), base + 2);

    // Middle drag up by the box's screen height doubles the scale; sideways
    // movement does not count.
    const QRectF b = item->boundingBox();
    // top() is the smaller world y and so lies lower on the screen, with the larger screen y; the
    // difference is positive. After the quarter turn this is the height of an image standing on
    // its side.
    const double h = view->conv(QPointF(b.right(), b.top())).y() - view->conv(QPointF(b.left(), b.bottom())).y();
    // The mouse moves in whole pixels, so the drag is not exactly one box height long.
    const int up = qRound(h);
    press(view, Qt::MiddleButton, QPoint(200, 500));
    dragTo(view, Qt::MiddleButton, QPoint(260, 500 - up));
    const Placement scaled = placementOf(item);
    // The factor is 1 plus the distance dragged up over the box's height. Rounding moves it by at
    // most 0.5 / h from 2, well within the tolerance of the next check.
    EXPECT_DOUBLE_EQ(scaled.scale, turned.scale * (up / h + 1));
    EXPECT_NEAR(scaled.scale, 2 * turned.scale, turned.scale / h);
    EXPECT_EQ(stack->index(), base + 3);

    // Down by more than the height: the smallest scale.
    const QRectF b2 = item->boundingBox();
    const double h2 = view->conv(QPointF(b2.right(), b2.top())).y() - view->conv(QPointF(b2.left(), b2.bottom())).y();
    press(view, Qt::MiddleButton, QPoint(200, 100));
    // Five pixels more than the height down make the factor about -5 / h2. A scale cannot be
    // negative, so it stops at the lower limit.
    dragTo(view, Qt::MiddleButton, QPoint(200, 100 + qRound(h2) + 5));
    EXPECT_EQ(placementOf(item).scale, Setting::scaleMin);

    // Undo and redo give the exact placements back.
    stack->undo();
    EXPECT_EQ(placementOf(item), scaled);
    stack->undo();
    EXPECT_EQ(placementOf(item), turned);
    stack->undo();
    EXPECT_EQ(placementOf(item), moved);
    stack->undo();
    EXPECT_EQ(placementOf(item), start);
    stack->redo();
    EXPECT_EQ(placementOf(item), moved);
    stack->redo();
    EXPECT_EQ(placementOf(item), turned);
    stack->redo();
    EXPECT_EQ(placementOf(item), scaled);
}

TEST_F(Editor, DragsOnTheAnchorOrOverAFlatBoxKeepFiniteValues)
{
    importQuietly(w, writePng(QStringLiteral("anchor.png"), cornerImage(100, 50)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    item->selectBrowserItem();
    mvc::core::View* view = mainViewOf(w);
    view->fit(QRectF(-100, -100, 300, 300));
    const Placement start = placementOf(item);
    const QPointF anchor = view->conv(QPointF(start.x, start.y));
    const QPoint a(qRound(anchor.x()), qRound(anchor.y()));
    // A press exactly on the anchor has no direction: the angle stays.
    const QPoint exact = anchor.toPoint();
    // A press can hit the anchor exactly only when the anchor falls on a whole pixel; otherwise
    // this case does not apply.
    if (QPointF(exact) == anchor) {
        press(view, Qt::RightButton, exact);
        dragTo(view, Qt::RightButton, exact + QPoint(50, 20));
        EXPECT_EQ(placementOf(item).angle, start.angle);
    }
    // Here the drag ends at the anchor, where no direction can be measured. Which angle results is
    // left open; it only has to be a finite number.
    press(view, Qt::RightButton, a + QPoint(50, 0));
    dragTo(view, Qt::RightButton, a);
    EXPECT_TRUE(std::isfinite(placementOf(item).angle));

    // An unchecked item has an empty box: the scaling drag keeps the scale.
    item->browserItem()->setCheckState(Qt::Unchecked);
    // The factor divides by the box's screen height, which is 0 now.
    press(view, Qt::MiddleButton, QPoint(200, 300));
    dragTo(view, Qt::MiddleButton, QPoint(200, 200));
    EXPECT_EQ(placementOf(item).scale, start.scale);
}

// ------------------------------------------------- the georeference dialog

namespace {

landforge::BackgroundImageItemGeoreferenceDialog* openGeoreference(landforge::BackgroundImageItem* item)
{
    // The dialog does not block: trigger() returns with it open, and the test goes on using the
    // main window. The result is null if no dialog was made.
    item->itemController()->georeferenceAction()->trigger();
    return item->itemController()->georeferenceDialog();
}

// Types the rows into the dialog's add row, cell by cell.
void typeRows(landforge::BackgroundImageItemGeoreferenceDialog* d, const std::vector<GcpTableRow>& rows)
{
    landforge::AddibleGcpTableModel* model = d->gcpTableModel();
    for (const GcpTableRow& r : rows) {
        // The last row is the add row. The first setData turns it into a real row at the same
        // index, so the index stays right for the three cells that follow. The enabled flag of r
        // is not typed; new rows are enabled anyway.
        const int row = model->rowCount() - 1;
        model->setData(model->index(row, 1), QString::number(r.srcX, 'g', 17));
        model->setData(model->index(row, 2), QString::number(r.srcY, 'g', 17));
        model->setData(model->index(row, 3), QString::number(r.dstX, 'g', 17));
        model->setData(model->index(row, 4), QString::number(r.dstY, 'g', 17));
    }
}

void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    button->click();
    // Runs what the click has left in the event queue, such as the work of closing a dialog,
    // before the caller looks at the result.
    QApplication::processEvents();
}

std::vector<GcpTableRow> fiveGcps(const Setting& truth)
{
    // Within the 100 x 50 image of the dialog tests, with y from 0 down to -49, and not all on one
    // line.
    const double src[5][2] = {{0, 0}, {90, -5}, {30, -45}, {7, -49}, {99, -20}};
    std::vector<GcpTableRow> rows;
    for (const auto& s : src) {
        const QPointF d = mapped(truth, s[0], s[1]);
        rows.push_back({true, s[0], s[1], d.x(), d.y()});
    }
    return rows;
}

} // namespace

TEST_F(Editor, GeoreferenceOkIsOneUndoStepAndCancelRestores)
{
    importQuietly(w, writePng(QStringLiteral("geo.png"), cornerImage(100, 50)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    item->selectBrowserItem();
    // Cancel and undo must lead back to exactly this placement, however often Apply was pressed in
    // between.
    const Placement opening = placementOf(item);
    QUndoStack* stack = undoStackOf(w);
    const int base = stack->index();
    const Setting truth = makeSetting(12000.5, -3400.25, 121.0, 0.8);

    // Apply, then Cancel: the opening placement, no command.
    landforge::BackgroundImageItemGeoreferenceDialog* d = openGeoreference(item);
    ASSERT_TRUE(d);
    // While the dialog is open it cannot be opened a second time, and the object browser is
    // locked, so the selected item cannot be changed there.
    EXPECT_FALSE(item->itemController()->georeferenceAction()->isEnabled());
    EXPECT_FALSE(item->model()->objectBrowserView()->isEnabled());
    typeRows(d, fiveGcps(truth));
    ASSERT_EQ(d->gcpTableRows()->size(), 5u);
    click(d->buttonBox()->button(QDialogButtonBox::Apply));
    EXPECT_NEAR(placementOf(item).angle, 121.0, 1e-9);
    // Apply shows the fit on the item without a command; only closing with OK or the title bar
    // puts one on the stack.
    EXPECT_EQ(stack->index(), base);
    click(d->buttonBox()->button(QDialogButtonBox::Cancel));
    EXPECT_EQ(placementOf(item), opening);
    EXPECT_EQ(stack->index(), base);
    EXPECT_FALSE(item->itemController()->georeferenceDialog());
    EXPECT_TRUE(item->itemController()->georeferenceAction()->isEnabled());
    EXPECT_TRUE(item->model()->objectBrowserView()->isEnabled());

    // Apply, then OK: the fit, one undo step back to the opening placement.
    d = openGeoreference(item);
    ASSERT_TRUE(d);
    // The points of the cancelled dialog are gone.
    EXPECT_TRUE(d->gcpTableRows()->empty());
    typeRows(d, fiveGcps(truth));
    click(d->buttonBox()->button(QDialogButtonBox::Apply));
    click(d->buttonBox()->button(QDialogButtonBox::Ok));
    const Placement fitted = placementOf(item);
    EXPECT_NEAR(fitted.x, 12000.5, 1e-9);
    EXPECT_NEAR(fitted.y, -3400.25, 1e-9);
    EXPECT_NEAR(fitted.angle, 121.0, 1e-9);
    EXPECT_NEAR(fitted.scale, 0.8, 1e-12);
    // One step for the whole dialog: it leads from the opening placement to the fit, with the
    // applied state in between not recorded.
    EXPECT_EQ(stack->index(), base + 1);
    stack->undo();
    EXPECT_EQ(placementOf(item), opening);
    stack->redo();
    EXPECT_EQ(placementOf(item), fitted);
    QApplication::processEvents();

    // Apply, then the title bar's close: the applied placement, one undo step.
    stack->undo();
    d = openGeoreference(item);
    ASSERT_TRUE(d);
    typeRows(d, fiveGcps(truth));
    click(d->buttonBox()->button(QDialogButtonBox::Apply));
    d->close();
    QApplication::processEvents();
    // Exact, because the same rows go through the same calculation as before.
    EXPECT_EQ(placementOf(item), fitted);
    // The undone command of the OK case was still waiting for a redo; pushing this one drops it,
    // so the index is base + 1 again and not base + 2.
    EXPECT_EQ(stack->index(), base + 1);
    stack->undo();
    EXPECT_EQ(placementOf(item), opening);

    // OK without a fit changes nothing.
    d = openGeoreference(item);
    ASSERT_TRUE(d);
    // One point is too few for a fit.
    typeRows(d, {{true, 1, -1, 5, 5}});
    click(d->buttonBox()->button(QDialogButtonBox::Ok));
    EXPECT_EQ(placementOf(item), opening);
    EXPECT_EQ(stack->index(), base);
}

TEST_F(Editor, GcpPickedOnTheImageAndOnTheMainView)
{
    importQuietly(w, writePng(QStringLiteral("pick.png"), cornerImage(100, 50)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    item->selectBrowserItem();
    landforge::BackgroundImageItemGeoreferenceDialog* d = openGeoreference(item);
    ASSERT_TRUE(d);
    QApplication::processEvents();
    landforge::GeoreferenceView* gv = d->georeferenceView();
    // A click lands on a whole pixel, so the source expected below is that pixel turned back into
    // image coordinates, close to (10, -20) but not equal to it.
    const QPoint onImage = gv->conv(QPointF(10, -20)).toPoint();
    const QPointF source = gv->rconv(QPointF(onImage));
    mvc::core::View* view = mainViewOf(w);
    const QPoint onMain(400, 300);
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        // The image view's first helper waits for a mouse move and ignores a press that comes
        // before one.
        sendMove(gv, onImage);
        QTest::mouseClick(gv, Qt::LeftButton, Qt::NoModifier, onImage);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_EQ(script.texts[0], QStringLiteral("Select a corresponding point on Main Window."));
    }
    // The row exists as soon as the source is picked; its destination follows with the click on
    // the main view.
    ASSERT_EQ(d->gcpTableRows()->size(), 1u);
    EXPECT_EQ((*d->gcpTableRows())[0].srcX, source.x());
    EXPECT_EQ((*d->gcpTableRows())[0].srcY, source.y());
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onMain);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_EQ(script.texts[0], QStringLiteral("Select a point on Georeference dialog."));
    }
    // The same pixel through the same conversion, so the comparisons can be exact.
    const QPointF destination = view->rconv(onMain);
    EXPECT_EQ((*d->gcpTableRows())[0].dstX, destination.x());
    EXPECT_EQ((*d->gcpTableRows())[0].dstY, destination.y());

    // A click on the destination marker selects the row in the table too;
    // a drag moves it.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onMain + QPoint(1, 1));
    const QModelIndexList selected = d->tableView()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 0);
    // The second press is on the marker of the row just selected, so it drags this point instead
    // of defining another.
    press(view, Qt::LeftButton, onMain);
    dragTo(view, Qt::LeftButton, onMain + QPoint(30, 10));
    // The destination moves by the world distance of the drag and keeps its offset to the mouse.
    // The terms may be added in another order than in the program, hence the comparison with a few
    // units of rounding.
    const QPointF movedTo = destination + view->rconv(onMain + QPoint(30, 10)) - view->rconv(onMain);
    EXPECT_DOUBLE_EQ((*d->gcpTableRows())[0].dstX, movedTo.x());
    EXPECT_DOUBLE_EQ((*d->gcpTableRows())[0].dstY, movedTo.y());

    // A new dialog starts with an empty table and no selection.
    click(d->buttonBox()->button(QDialogButtonBox::Cancel));
    d = openGeoreference(item);
    ASSERT_TRUE(d);
    // A selected index kept from the last dialog would point into a table that has no rows now.
    EXPECT_TRUE(item->itemController()->currentSelectionHelper()->selectedIndices().empty());
    // The place of the old marker is clicked on purpose: with an empty table there is nothing to
    // find there, and neither the click nor Escape may rely on a row.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onMain);
    QTest::keyClick(view, Qt::Key_Escape);
    click(d->buttonBox()->button(QDialogButtonBox::Cancel));
}

// ------------------------------------------------------ save and reopen

TEST_F(Editor, ImagesAreSavedAsNumberedPngsAndReadBack)
{
    // Different sizes, so that images saved or read in the wrong order cannot pass as equal.
    const QImage images[3] = {cornerImage(30, 20), cornerImage(25, 40), cornerImage(50, 10)};
    const QString names[3] = {QStringLiteral("one.png"), QStringLiteral("two.png"), QStringLiteral("three.png")};
    for (int i = 0; i < 3; ++i) {
        importQuietly(w, writePng(names[i], images[i]));
    }
    ASSERT_EQ(groupOf(w)->childItems().size(), 3u);
    // Newest first.
    EXPECT_EQ(imageAt(w, 0)->caption(), names[2]);
    std::vector<Placement> placements;
    for (std::size_t i = 0; i < 3; ++i) {
        // Each image gets its own placement: (0, 5), angle 0, scale 0.5 for the first, (10, 4),
        // 7.5, 1.5 for the second and (20, 3), 15, 2.5 for the third.
        imageAt(w, i)->itemController()->pushSetSettingCommand(makeSetting(10.0 * i, 5.0 - i, 7.5 * i, 0.5 + i));
        placements.push_back(placementOf(imageAt(w, i)));
    }
    const QString cklp = sandbox.path(QStringLiteral("images.cklp"));
    saveAs(w, cklp);
    for (int n = 1; n <= 3; ++n) {
        const QString member = QStringLiteral("backgroundImageGroup/background%1.png").arg(n);
        const QString file = extract(cklp, member, sandbox.path(QStringLiteral("x%1.png").arg(n)));
        // File numbers start at 1 and follow the browser's order, newest first: background1.png
        // holds images[2] and background3.png holds images[0].
        EXPECT_EQ(argb(QImage(file)), argb(images[3 - n])) << member.toStdString();
    }

    // Reopen: captions, placements and pixels.
    ASSERT_TRUE(w.closeProject());
    w.openProject(cklp);
    ASSERT_TRUE(groupOf(w));
    ASSERT_EQ(groupOf(w)->childItems().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(imageAt(w, i)->caption(), names[2 - i]);
        // Exact again: writing the project and reading it must not lose a digit.
        EXPECT_EQ(placementOf(imageAt(w, i)), placements[i]);
        EXPECT_EQ(argb(imageAt(w, i)->image()->image()), argb(images[2 - i]));
    }

    // Moving the last image up renumbers the files.
    imageAt(w, 2)->controller()->moveUp();
    // The order was three, two, one and is now three, one, two, so background2.png has to hold
    // images[0] instead of images[1].
    ASSERT_TRUE(w.saveProject());
    const QString second =
        extract(cklp, QStringLiteral("backgroundImageGroup/background2.png"), sandbox.path(QStringLiteral("y2.png")));
    EXPECT_EQ(argb(QImage(second)), argb(images[0]));

    // Carried to edit mode: the same images and placements.
    landforge::ReadOnlyTinItem* tinItem = createWindow(w)->tinItem();
    const QString stl = sandbox.path(QStringLiteral("t.stl"));
    writeStlTerrain(stl, 3, 3);
    {
        DialogScript script;
        script.file(stl);
        landforge::readOnlyTinItemController(tinItem)->importAction()->trigger();
    }
    // Taken after the move, so edit mode is compared with the new order and not with the import
    // order.
    std::vector<Placement> before;
    std::vector<QImage> pixels;
    for (std::size_t i = 0; i < 3; ++i) {
        before.push_back(placementOf(imageAt(w, i)));
        pixels.push_back(argb(imageAt(w, i)->image()->image()));
    }
    const QString eklp = sandbox.path(QStringLiteral("images.eklp"));
    {
        DialogScript script;
        // Yes to the question, then the file name: the answers stand in the order of the dialogs.
        script.box(QMessageBox::Yes).file(eklp);
        w.migrateToEditMode(eklp);
    }
    // From here on groupOf() finds the group through the edit mode window.
    ASSERT_TRUE(groupOf(w));
    ASSERT_EQ(groupOf(w)->childItems().size(), 3u);
    // Reopening proves that the images are in the new project file and were not merely handed over
    // in memory.
    ASSERT_TRUE(w.closeProject());
    w.openProject(eklp);
    ASSERT_TRUE(groupOf(w));
    ASSERT_EQ(groupOf(w)->childItems().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(placementOf(imageAt(w, i)), before[i]);
        EXPECT_EQ(argb(imageAt(w, i)->image()->image()), pixels[i]);
    }
}

// ------------------------------------------------------------ bad input

TEST_F(Editor, AFileThatIsNoImageAddsNothing)
{
    const QString bad = sandbox.path(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name ends in .png but the content does not match, so the failure comes from reading the
    // data.
    f.write("this is no image");
    f.close();
    DialogScript script;
    importImage(w, bad, script, [](DialogScript& s) { s.box(QMessageBox::Ok); });
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.unexpected, 0);
    ASSERT_EQ(script.texts.size(), 1);
    EXPECT_TRUE(script.texts[0].startsWith(QStringLiteral("Error occured while loading %1 : ").arg(bad)))
        << script.texts[0].toStdString();
    // The failed import must leave no empty item behind.
    EXPECT_TRUE(groupOf(w)->childItems().empty());
}

TEST_F(Editor, NonAsciiNameIsReadWithItsWorldFile)
{
    const QString png = writePng(QString::fromUtf8("航空写真.png"), cornerImage(20, 10));
    QFile world(sandbox.path(QString::fromUtf8("航空写真.pgw")));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly | QIODevice::Text));
    // Scale 3 without a turn, and the centre of the first pixel at (101.5, 201.5). Half a pixel is
    // 1.5, so the corner is at x = 100 and y = 203, without any rounding.
    world.write("3\n0\n0\n-3\n101.5\n201.5\n");
    world.close();
    importQuietly(w, png, PlacedBy::ItsFile);
    ASSERT_EQ(groupOf(w)->childItems().size(), 1u);
    EXPECT_EQ(imageAt(w, 0)->caption(), QString::fromUtf8("航空写真.png"));
    EXPECT_EQ(placementOf(imageAt(w, 0)), (Placement{100, 203, 0, 3}));
}

TEST_F(Editor, AnUnwritableImageFileFailsTheSaveAndAMissingOneIsNamedAtOpen)
{
    importQuietly(w, writePng(QStringLiteral("keep.png"), cornerImage(30, 20)));
    const QString cklp = sandbox.path(QStringLiteral("keep.cklp"));
    saveAs(w, cklp);
    // The bytes of the project file as first saved, to be compared after the save that fails. The
    // lambda closes its own file before the test goes on.
    const QByteArray saved = [&] {
        QFile f(cklp);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A folder where the image file belongs: the PNG cannot be written.
    const QString folder = w.project()->workFolder() + QStringLiteral("/backgroundImageGroup");
    // The file has to go first, as a folder cannot be created under a name that is taken.
    QFile::remove(folder + QStringLiteral("/background1.png"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("background1.png")));
    // Gives the project a change to save.
    imageAt(w, 0)->itemController()->pushSetSettingCommand(makeSetting(1, 2, 3, 4));
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        EXPECT_FALSE(w.saveProject());
        EXPECT_TRUE(script.done());
        // One box, naming the file.
        ASSERT_EQ(script.texts.size(), 1) << script.texts.join(QStringLiteral("|")).toStdString();
        EXPECT_TRUE(script.texts[0].contains(QStringLiteral("background1.png"))) << script.texts[0].toStdString();
    }
    QFile f(cklp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the earlier file: a save that fails part way must not touch the last good one.
    EXPECT_EQ(f.readAll(), saved);
    f.close();
    // Clears the name again, so that the folder is not in the way of what follows.
    ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("background1.png")));

    // The project file without its image: the item stays, empty, named.
    const QString stripped = sandbox.path(QStringLiteral("stripped.cklp"));
    ASSERT_TRUE(QFile::copy(cklp, stripped));
    int code = -1;
    // The project file is a zip archive; -d deletes a member from the copy and leaves the rest as
    // it was.
    runTool(
        QStringLiteral("zip"),
        {QStringLiteral("-q"), QStringLiteral("-d"), stripped, QStringLiteral("backgroundImageGroup/background1.png")},
        &code);
    ASSERT_EQ(code, 0);
    {
        DialogScript script;
        // The new placement was never saved, so closing asks about it; No drops the change.
        script.box(QMessageBox::No);
        ASSERT_TRUE(w.closeProject());
    }
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        w.openProject(stripped);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_TRUE(script.texts[0].contains(QStringLiteral("background1.png"))) << script.texts[0].toStdString();
    }
    ASSERT_TRUE(groupOf(w));
    ASSERT_EQ(groupOf(w)->childItems().size(), 1u);
    // The caption comes from the project file, so the item keeps its name although its pixels are
    // gone.
    EXPECT_TRUE(imageAt(w, 0)->image()->image().isNull());
    EXPECT_EQ(imageAt(w, 0)->caption(), QStringLiteral("keep.png"));
}

// ------------------------------------------- dialogs, cursor, image view

TEST_F(Editor, PlacementDialogAcceptIsOneUndoStepAndCancelNone)
{
    importQuietly(w, writePng(QStringLiteral("prop.png"), cornerImage(10, 10)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    QUndoStack* stack = undoStackOf(w);
    const int base = stack->index();
    {
        DialogScript script;
        script.dialog([](QDialog* d) { d->reject(); });
        item->controller()->showPropertyDialog();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(stack->index(), base);
    {
        DialogScript script;
        // Nothing is edited before accept(), and the dialog still makes one command.
        script.dialog([](QDialog* d) { d->accept(); });
        item->controller()->showPropertyDialog();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(stack->index(), base + 1);
}

TEST_F(Editor, DragShowsItsCursorAndHideButtonTogglesTheImage)
{
    importQuietly(w, writePng(QStringLiteral("cursor.png"), cornerImage(100, 50)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    item->selectBrowserItem();
    mvc::core::View* view = mainViewOf(w);
    // The cursor is set on this window and not on the view itself, so it is read here.
    QWidget* frame = item->controller()->mainWindow();
    ASSERT_TRUE(frame);
    const Qt::CursorShape before = frame->cursor().shape();
    press(view, Qt::LeftButton, QPoint(300, 300));
    // A cursor made from a picture has this shape, which tells it from the standard ones.
    EXPECT_EQ(frame->cursor().shape(), Qt::BitmapCursor);
    dragTo(view, Qt::LeftButton, QPoint(310, 300));
    EXPECT_EQ(frame->cursor().shape(), before);

    landforge::BackgroundImageItemGeoreferenceDialog* d = openGeoreference(item);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->hideButton()->text(), QStringLiteral("Hide"));
    // Kept to show that Hide leaves the box alone, unlike unchecking the item, which empties it.
    const QRectF box = item->boundingBox();
    click(d->hideButton());
    EXPECT_FALSE(item->isImageVisible());
    EXPECT_EQ(d->hideButton()->text(), QStringLiteral("Show"));
    EXPECT_EQ(item->boundingBox(), box);
    click(d->buttonBox()->button(QDialogButtonBox::Ok));
    // Hiding lasts no longer than the dialog: OK brings the image back without a click on Show.
    EXPECT_TRUE(item->isImageVisible());
}

TEST_F(Editor, SourcePointsAreSelectedDraggedAndDeletedInTheImageView)
{
    importQuietly(w, writePng(QStringLiteral("sources.png"), cornerImage(100, 50)));
    landforge::BackgroundImageItem* item = imageAt(w, 0);
    item->selectBrowserItem();
    landforge::BackgroundImageItemGeoreferenceDialog* d = openGeoreference(item);
    ASSERT_TRUE(d);
    QApplication::processEvents();
    // The destinations 0 to 3 in x serve as labels: they tell after moving and deleting which rows
    // are left.
    typeRows(d, {{true, 10, -10, 0, 0}, {true, 20, -14, 1, 0}, {true, 80, -40, 2, 0}, {true, 50, -25, 3, 0}});
    landforge::GeoreferenceView* gv = d->georeferenceView();
    auto at = [&](double x, double y) { return gv->conv(QPointF(x, y)).toPoint(); };
    sendMove(gv, at(1, -1)); // leaves the first, inert helper

    // A rubber band around the first two sources selects exactly them, in
    // the table too.
    QTest::mousePress(gv, Qt::LeftButton, Qt::NoModifier, at(5, -5));
    // The corners (5, -5) and (30, -18) enclose (10, -10) and (20, -14); (50, -25) and (80, -40)
    // stay outside.
    sendMove(gv, at(15, -12), Qt::LeftButton);
    sendMove(gv, at(30, -18), Qt::LeftButton);
    QTest::mouseRelease(gv, Qt::LeftButton, Qt::NoModifier, at(30, -18));
    // Fetched after the release and used only here, since a later event may install another helper
    // in its place.
    const landforge::GeoreferenceView::ImageItemController::SelectionHelper* h = gv->controller()->selectionHelper();
    EXPECT_EQ(h->selectedIndices(), (std::unordered_set<std::size_t>{0, 1}));
    EXPECT_EQ(d->tableView()->selectionModel()->selectedRows().size(), 2);

    // Dragging the selection moves both sources by the drag.
    const QPoint from = at(15, -12), to = from + QPoint(12, 7);
    QTest::mousePress(gv, Qt::LeftButton, Qt::NoModifier, from);
    sendMove(gv, to, Qt::LeftButton);
    QTest::mouseRelease(gv, Qt::LeftButton, Qt::NoModifier, to);
    // Taken from the rounded pixel positions, so it is the distance the mouse really went.
    const QPointF delta = gv->rconv(QPointF(to)) - gv->rconv(QPointF(from));
    EXPECT_DOUBLE_EQ((*d->gcpTableRows())[0].srcX, 10 + delta.x());
    EXPECT_DOUBLE_EQ((*d->gcpTableRows())[1].srcY, -14 + delta.y());
    // A source that is not selected stays exactly where it was.
    EXPECT_EQ((*d->gcpTableRows())[2].srcX, 80);

    // Delete Points removes the selected rows; the rest keep their order.
    gv->controller()->deletePointsAction()->trigger();
    ASSERT_EQ(d->gcpTableRows()->size(), 2u);
    // The labels 2 and 3 are left, in their old order, at the indices 0 and 1.
    EXPECT_EQ((*d->gcpTableRows())[0].dstX, 2);
    EXPECT_EQ((*d->gcpTableRows())[1].dstX, 3);
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        // Deleting has also emptied the selection. Otherwise the indices 0 and 1 would now mean
        // the two remaining rows, and this second call would remove them.
        gv->controller()->deletePointsAction()->trigger();
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_EQ(script.texts[0], QStringLiteral("No point is selected."));
    }

    // Table rows selected reach the image view; Escape there clears only its
    // own selection.
    d->selectTableRows({1});
    EXPECT_EQ(gv->controller()->selectionHelper()->selectedIndices(), (std::unordered_set<std::size_t>{1}));
    QTest::keyClick(gv, Qt::Key_Escape);
    EXPECT_TRUE(gv->controller()->selectionHelper()->selectedIndices().empty());
    // The selection travels from the table to the image, but clearing it with Escape does not
    // travel back.
    EXPECT_EQ(d->tableView()->selectionModel()->selectedRows().size(), 1);
    click(d->buttonBox()->button(QDialogButtonBox::Cancel));
}
