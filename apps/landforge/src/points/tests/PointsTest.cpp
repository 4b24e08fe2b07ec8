// Point items, breaklines, the sliver rule, the simplifier run and
// the point commands, each checked against what we did not write: plain
// geometry, the files' bytes and the undo stack's exact prior states.

#include "EditorTestSupport.h"
#include "LandforgeTestSupport.h"
#include "PointsTestSupport.h"
#include "TestSupport.h"

#include "mainwindow/MainWindow.h"
#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "modewindows/CreateModeMainWindow.h"
#include "points/BreaklineItem.h"
#include "points/CoordinatePointsForTinItem.h"
#include "points/CoordinatePointsGroupItem.h"
#include "points/CoordinatePointsGroupItemImportSettingDialog.h"
#include "points/CoordinatePointsItem.h"
#include "points/TinSimplifier.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tinitem/TinItem.h"

#include "common/exception/RuntimeException.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "project/ProjectProperty.h"
#include "points/CoordinatePointsBaseItemController.h"
#include "points/CoordinatePointsForTinItemController.h"
#include "points/CoordinatePointsGroupItemController.h"
#include "tin/core/PointFactory.h"
#include "tin/core/Triangle.h"
#include "tin/io/StlTinExporter.h"
#include "tin/util/PointSetToTin.h"
#include "tingml/io/GmlPointSetImporter.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextStream>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>

using namespace landforgetest;
using PointPtr = std::shared_ptr<tin::core::Point>;
using PointPtrSet = std::unordered_set<PointPtr>;

namespace {

// Replaces whatever the file held, so a loop can reuse one path for case after case. The path
// comes back in the encoding that the std::string file functions take.
std::string writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    return QFile::encodeName(path).toStdString();
}

// A create-mode project in the real main window, with the view showing the
// world from (0, 0) to (100, 100).
struct CreateProject {
    // The order of the members counts: the sandbox is built before the window and goes after it,
    // so its folder is there for the window's whole life. The raw pointers below belong to the
    // window's project and are valid while that project stays open.
    EditorSandbox sandbox;
    landforge::MainWindow window;
    landforge::CreateModeMainWindowModelRootItem* root = nullptr;
    landforge::CoordinatePointsForTinItem* forTin = nullptr;
    landforge::CoordinatePointsForTinItemController* controller = nullptr;
    mvc::core::View* view = nullptr;

    CreateProject()
    {
        window.resize(1000, 800);
        window.show();
        window.newCreateProject();
        auto c = dynamic_cast<landforge::CreateModeMainWindow*>(window.project()->projectWindow());
        root = landforge::createModeRootItem(c->model());
        forTin = root->coordinatePointsForTinItem();
        controller = dynamic_cast<landforge::CoordinatePointsForTinItemController*>(forTin->controller());
        view = c->view();
    }
    // Goes straight to the point set and past the undo stack, so a test can prepare points and
    // still expect an empty stack.
    PointPtr add(double x, double y, double z) { return forTin->pointSet()->addPoint(tin::core::Point(x, y, z)); }
    // The item has to be the selected one for the view's mouse and key input to reach its
    // controller. The pending events are handled here, so that pixel positions computed afterwards
    // belong to the fitted view.
    void showAll()
    {
        forTin->model()->select(forTin);
        view->fit(QRectF(0, 0, 100, 100));
        QApplication::processEvents();
    }
    QUndoStack* stack() { return window.project()->undoStack(); }
};

} // namespace

// Sliver rule

namespace {
// A triangle with a long base on the x axis and an apex giving the angles.
tin::core::Tin triangleWithAngles(double atStart, double atEnd, bool mirrored)
{
    const double rad = M_PI / 180;
    // Apex from the two base angles.
    const double t1 = std::tan(atStart * rad), t2 = std::tan(atEnd * rad);
    // The apex height is x * t1 seen from the start and (100 - x) * t2 seen from the end; setting
    // the two equal gives x. With 0.5 and 60 degrees x is about 99.5 and the height about 0.87.
    const double x = 100 * t2 / (t1 + t2);
    tin::core::Tin tin;
    // An apex below the base turns the same three corners from counterclockwise to clockwise
    // without changing an angle.
    const double s = mirrored ? -1 : 1;
    tin.addTriangle(tin::core::Point(0, 0, 0.0), tin::core::Point(100, 0, 0.0), tin::core::Point(x, s * x * t1, 0.0));
    return tin;
}
} // namespace

// Pins the limit of one degree from both sides with 0.999 and 1.001, and shows which angles count:
// those at the two ends of a boundary edge. The fan at the end has a smaller angle than the limit,
// but opposite its boundary edge, and so it must stay whole.
TEST(SliverRule, AnglesAtBoundaryEdgesDecide)
{
    struct Case {
        const char* name;
        double atStart, atEnd;
        std::size_t left;
    };
    // A lone triangle: all its edges are boundary edges, every angle counts.
    const Case cases[] = {
        {"half a degree at a base end", 0.5, 60, 0},
        {"just under one degree goes", 0.999, 60, 0},
        {"just over one degree stays", 1.001, 60, 1},
        {"no sliver", 50, 60, 1},
    };
    for (const Case& c : cases) {
        for (bool mirrored : {false, true}) {
            // Both orientations of the corners.
            tin::core::Tin tin = triangleWithAngles(c.atStart, c.atEnd, mirrored);
            landforge::removeSliverBoundaryTriangles(tin);
            EXPECT_EQ(tin.allTriangles().size(), c.left) << c.name << (mirrored ? " (clockwise)" : "");
        }
    }

    // Inner angle opposite the only boundary edge: a thin triangle whose
    // boundary edge is short (between two big neighbours) keeps its small
    // angle at the vertex opposite that edge.
    tin::core::Tin fan;
    // a and b lie 0.4 below and above the x axis at x = 100, so the angle at o is twice
    // atan(0.004), about 0.46 degrees.
    const tin::core::Point o(0, 0, 0.0), a(100, -0.4, 0.0), b(100, 0.4, 0.0);
    fan.addTriangle(o, a, b);                              // 0.46 degrees at o, boundary edge a-b
    fan.addTriangle(o, b, tin::core::Point(0, 100, 0.0));  // neighbour above
    fan.addTriangle(o, tin::core::Point(0, -100, 0.0), a); // neighbour below
    fan.addTriangle(o, tin::core::Point(0, 100, 0.0), tin::core::Point(-100, 0, 0.0));
    fan.addTriangle(o, tin::core::Point(-100, 0, 0.0), tin::core::Point(0, -100, 0.0));
    // o is inside; the sliver's boundary edge is a-b whose ends have ~89.8 degrees.
    landforge::removeSliverBoundaryTriangles(fan);
    // The five triangles close the full circle around o, which leaves a-b as the one boundary edge
    // of the thin triangle. All five that were added must still be there.
    EXPECT_EQ(fan.allTriangles().size(), 5u);
}

namespace {
// What the network shows of itself: the set of triangles and, at every
// corner, its triangles in the order the network lists them.
std::map<Xyz, std::vector<Triple>> trianglesAtCorners(const tin::core::Tin& tin)
{
    // Keyed by coordinates, not by point objects, so that two separate networks can be compared.
    // The triangles of a corner go into a vector, because their order is part of what is compared.
    std::map<Xyz, std::vector<Triple>> result;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            auto& list = result[xyzOf(*t->point(i))];
            // A corner is met once for each triangle that uses it. The list is filled the first
            // time and is then non-empty, since the triangle at hand is itself among those found
            // there.
            if (list.empty()) {
                for (const auto& at : tin.findTriangleFromPoint(t->point(i))) {
                    list.push_back(tripleOf(*at));
                }
            }
        }
    }
    return result;
}
} // namespace

// Compares two ways of reaching the same end: repeated passes that each take off the exposed
// layer, and the single call that editor code uses. Not just the remaining triangles must agree
// but also their order at each corner.
TEST(SliverRule, ChainsAreRemovedWithTheSameResultAsRepeatedPasses)
{
    struct Case {
        const char* name;
        std::function<tin::core::Tin()> build;
        int minPasses;
    };
    // A strip of slivers along the x axis: each one is exposed only once the
    // one outside it is gone.
    auto chain = [] {
        tin::core::Tin tin;
        const int n = 30;
        std::vector<tin::core::Point> lower;
        // 31 points from x = 0 to x = 300, which give 30 base edges shared by the thin fan below
        // and the cap above.
        for (int i = 0; i <= n; ++i) {
            lower.emplace_back(i * 10.0, 0.0, 0.0);
        }
        // A fan of thin triangles from one apex far away below.
        const tin::core::Point apex(150, -1e5, 0.0);
        // Each fan triangle is 10 wide and 100000 high, so its angle at the apex is about 0.006
        // degrees. At the start just the first and the last have a side on the boundary. Each pass
        // therefore takes one from either end, and 30 triangles need 15 passes.
        for (int i = 0; i < n; ++i) {
            tin.addTriangle(lower[i], lower[i + 1], apex);
        }
        // A solid cap above.
        const tin::core::Point top(150, 100, 0.0);
        // The cap must survive. Its smallest angle at a boundary edge is at the top corner of the
        // two outer triangles, about 1.85 degrees and so over the limit.
        for (int i = 0; i < n; ++i) {
            tin.addTriangle(lower[i], top, lower[i + 1]);
        }
        return tin;
    };
    // Random points with a thin band of random points along the bottom: the
    // triangulation leaves layers of slivers at the boundary there.
    auto band = [] {
        // The fixed seed makes the points the same from run to run, so the number of passes does
        // not change by chance.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> u(0, 1);
        tin::core::PointSet set;
        for (int i = 0; i < 300; ++i) {
            // 300 points squeezed into a band 0.05 high over a length of 1000, and 300 more spread
            // between 1 and 1000 in y. The triangles along the flat band have very small angles.
            set.addPoint(tin::core::Point(1000 * u(random), 0.05 * u(random), u(random)));
            set.addPoint(tin::core::Point(1000 * u(random), 1 + 999 * u(random), u(random)));
        }
        return tin::util::PointSetToTin::convertCleanPointSet(set, false, false);
    };
    const Case cases[] = {{"chain", chain, 15}, {"random band", band, 3}};
    for (const Case& c : cases) {
        // Copies list the same triangles in the same orders.
        const tin::core::Tin built = c.build();
        tin::core::Tin byPasses(built);
        tin::core::Tin byWorklist(built);
        const std::size_t before = byPasses.allTriangles().size();
        int passes = 0;
        // The call both removes the exposed slivers and returns them; the loop relies on that to
        // come to an end. A pass can expose new slivers, so it is repeated until one finds
        // nothing.
        while (!landforge::collectSliverBoundaryTriangles(byPasses).empty()) {
            ++passes;
        }
        landforge::removeSliverBoundaryTriangles(byWorklist);
        // Without this a network with a single layer of slivers would pass too, and the comparison
        // would say nothing about chains.
        EXPECT_GE(passes, c.minPasses) << c.name;
        EXPECT_LT(byPasses.allTriangles().size(), before) << c.name;
        EXPECT_EQ(trianglesAtCorners(byWorklist), trianglesAtCorners(byPasses)) << c.name;
        EXPECT_EQ(triangleSet(byWorklist), triangleSet(byPasses)) << c.name;
        // Checked with the test's own sliver rule, so that two equally wrong results would still
        // be noticed.
        EXPECT_FALSE(hasBoundarySliver(byWorklist)) << c.name;
    }
}

// Point and breakline files

TEST(PointFiles, SaveRenumbersAndTheFileReadsBack)
{
    // The ids start at 100 so that the renumbering shows. Writing changes the ids of the points in
    // the set that is passed in, not just those in the file, and the checks below read them from
    // that set.
    QTemporaryDir dir;
    const std::string path = QFile::encodeName(dir.filePath(QStringLiteral("p.tpobin"))).toStdString();
    tin::core::PointSet set;
    for (int i = 0; i < 5; ++i) {
        set.addPoint(tin::core::Point(i, 2.0 * i, 0.5 * i))->setId(100 + i);
    }
    landforge::CoordinatePointsBaseItem::writePointFile(path, set);
    // A set of ids also proves them distinct: five points must give exactly the five values 0 to
    // 4.
    std::set<int> ids;
    for (const auto& p : set.allPoints()) {
        ids.insert(p->id());
    }
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4}));
    const tin::core::PointSet back = landforge::CoordinatePointsBaseItem::readPointFile(path);
    EXPECT_EQ(coordinates(back), coordinates(set));
    for (const auto& p : set.allPoints()) {
        // The points have different x values, so a lookup by position finds exactly one, and the
        // ids can be matched without relying on any order in the sets.
        const auto q = back.findPointsAt(tin::core::Point2D(p->x(), p->y()));
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0]->id(), p->id());
    }

    // An empty set: the header, the count -1 and no records.
    landforge::CoordinatePointsBaseItem::writePointFile(path, tin::core::PointSet());
    EXPECT_TRUE(landforge::CoordinatePointsBaseItem::readPointFile(path).empty());
}

TEST(PointFiles, TextFallbackOnlyWithoutTheBinaryHeader)
{
    QTemporaryDir dir;
    // The first line holds no numbers and is skipped as a header, which leaves two points from
    // three lines.
    const std::string text = writeText(dir.filePath(QStringLiteral("t.tpobin")), "header\n1 2 3\n4 5 6\n");
    const tin::core::PointSet set = landforge::CoordinatePointsBaseItem::readPointFile(text);
    EXPECT_EQ(set.allPoints().size(), 2u);

    // A damaged binary file fails with the reader's error naming the file.
    const std::string good = QFile::encodeName(dir.filePath(QStringLiteral("b.tpobin"))).toStdString();
    tin::core::PointSet two{tin::core::Point(1, 2, 3.0), tin::core::Point(4, 5, 6.0)};
    landforge::CoordinatePointsBaseItem::writePointFile(good, two);
    QFile f(QString::fromStdString(good));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Just the last four bytes are damaged and the header stays intact. The reader must therefore
    // fail as a binary reader and not fall back to reading the file as text.
    f.seek(f.size() - 4);
    f.write("\xff\xff\xff\x7f", 4); // a NaN-like tail: no longer finite
    f.close();
    try {
        // Caught by hand instead of with EXPECT_THROW because the message is examined too: it has
        // to name the file.
        landforge::CoordinatePointsBaseItem::readPointFile(good);
        ADD_FAILURE() << "a damaged binary file was read";
    } catch (const common::exception::RuntimeException& e) {
        EXPECT_NE(std::string(e.what()).find(good), std::string::npos) << e.what();
    }
    EXPECT_THROW(landforge::CoordinatePointsBaseItem::readPointFile(
                     QFile::encodeName(dir.filePath(QStringLiteral("missing.tpobin"))).toStdString()),
                 std::exception);
}

// Runs each file content through reading and writing. A file names points by the ids of the
// parent's point set; an id that is unknown or not a plain number makes the whole load fail.
TEST(BreaklineFiles, ReadAndWriteTable)
{
    QTemporaryDir dir;
    landforge::CoordinatePointsBaseItem parent(QStringLiteral("p"), nullptr, nullptr, 0);
    std::map<int, PointPtr> byId;
    for (int id : {-2, 0, 5, 7}) {
        // The id doubles as the x coordinate, which keeps the four points at different places. A
        // negative id is included because it is accepted like any other.
        byId[id] = parent.pointSet()->addPoint(tin::core::Point(id, 1, 0.0));
        byId[id]->setId(id);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<int> chain; // empty with fails set: the load fails
        bool fails;
    };
    // The first row reads "5" and then the first field of "5,7", so the chain is 5, 5: a repeated
    // point is kept as the file has it, and 7 is dropped.
    const Case cases[] = {
        {"fields after the first and blank lines are ignored", "5\n5,7\n\n", {5, 5}, false},
        {"CR LF line ends", "7\r\n0\r\n", {7, 0}, false},
        {"negative id", "-2\n5\n", {-2, 5}, false},
        {"empty file", "", {}, false},
        {"unknown id", "5\n9\n", {}, true},
        {"token that is no number", "5\nx\n", {}, true},
        {"number followed by junk", "5\n7a\n", {}, true},
    };
    for (const Case& c : cases) {
        const std::string path = writeText(dir.filePath(QStringLiteral("b.bln")), c.bytes);
        // A new item for each case, so that no points carry over from the one before.
        landforge::BreaklineItem item(&parent);
        if (c.fails) {
            try {
                landforge::BreaklineItem::readBreaklineFile(path, &item);
                ADD_FAILURE() << c.name;
            } catch (const common::exception::RuntimeException& e) {
                // The message has to carry both the fixed sentence and the path, so that the user
                // learns which file is at fault.
                EXPECT_NE(std::string(e.what()).find("Unexpected error in importing breakline."), std::string::npos);
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.name;
            }
            continue;
        }
        landforge::BreaklineItem::readBreaklineFile(path, &item);
        landforge::BreaklineItem::Points expected;
        for (int id : c.chain) {
            expected.push_back(byId[id]);
        }
        EXPECT_EQ(item.points(), expected) << c.name;
        // Written back: the ids as decimal lines.
        landforge::BreaklineItem::writeBreaklineFile(path, &item);
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::ReadOnly);
        QByteArray written;
        for (int id : c.chain) {
            written += QByteArray::number(id) + '\n';
        }
        EXPECT_EQ(f.readAll(), written) << c.name;
    }
}

// The simplifier program

namespace {
// A fake simplifier: logs its arguments, then does what the body says.
QString fakeProgram(const QString& folder, const QString& name, const QString& body)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Each run overwrites args.log with one argument per line, so the log describes the latest
    // run. In the body "$2" is the output path, because arguments() puts it second. Both parts are
    // filled in by one arg() call, so a marker inside the body would not be replaced again.
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1/args.log\"\n%2\n").arg(folder, body).toUtf8());
    f.close();
    // simplifyTin() refuses a file that is not executable, and a newly written file need not be.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// A square of 10 by 10 cut along one diagonal, flat at height z. The height tells where a TIN came
// from: the tests send one at 1 and let the fake program answer with one at 7.
tin::core::Tin smallTin(double z)
{
    tin::core::Tin tin;
    tin.addTriangle(tin::core::Point(0, 0, z), tin::core::Point(10, 0, z), tin::core::Point(0, 10, z));
    tin.addTriangle(tin::core::Point(10, 0, z), tin::core::Point(10, 10, z), tin::core::Point(0, 10, z));
    return tin;
}

QStringList readLog(const QString& folder)
{
    QFile f(QDir(folder).filePath(QStringLiteral("args.log")));
    f.open(QIODevice::ReadOnly | QIODevice::Text);
    // The log ends with a line break, which would otherwise add an empty entry after the last
    // argument.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

// Covers the run without any dialog for the settings: the argument list by itself, one good run,
// and then each way of failing. A listing of the work folder taken beforehand shows that the
// temporary files are gone after success and failure alike.
TEST(TinSimplifier, ArgumentsAndOutcomes)
{
    EXPECT_EQ(landforge::TinSimplifier::arguments(QStringLiteral("i"), QStringLiteral("o"), 1, 1, 0, -1, -1, 135),
              (QStringList{QStringLiteral("i"), QStringLiteral("o"), QStringLiteral("1"), QStringLiteral("1"),
                           QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("135")}));
    EXPECT_EQ(
        landforge::TinSimplifier::arguments(QStringLiteral("i"), QStringLiteral("o"), 0.1, 3, 12.5, 0.2, 5, -1).mid(2),
        (QStringList{QStringLiteral("0.1"), QStringLiteral("3"), QStringLiteral("12.5"), QStringLiteral("0.2"),
                     QStringLiteral("5"), QStringLiteral("-1")}));

    CreateProject p;
    QTemporaryDir dir;
    const QString known = dir.filePath(QStringLiteral("known.stl"));
    tin::io::StlTinExporter(tin::io::StlType::Binary).exportTin(QFile::encodeName(known).constData(), smallTin(7));
    mvc::proj::Project* project = p.window.project();
    const QString work = project->workFolder();
    auto filesInWork = [&] { return QDir(work).entryList(QDir::Files); };
    const QStringList before = filesInWork();

    const QString good = fakeProgram(dir.path(), QStringLiteral("good"), QStringLiteral("cp \"%1\" \"$2\"").arg(known));
    // The input is at height 1 and the program copies the file at height 7, so the result can only
    // have come from the output file.
    const tin::core::Tin out = landforge::TinSimplifier(project, good).simplifyTin(smallTin(1), 1, 1, 0, -1, -1, 135);
    EXPECT_EQ(triangleSet(out), triangleSet(smallTin(7)));
    const QStringList args = readLog(dir.path());
    // mid(2) below leaves out the two temporary file names, which differ from run to run.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args.mid(2), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
                                        QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("135")}));
    EXPECT_EQ(filesInWork(), before);

    struct Failure {
        const char* name;
        QString program;
    };
    // Each row fails at one check. "exit3" writes a complete output and must be refused for its
    // exit code alone. "truncated" ends with code 0, but 120 bytes are too few: a binary STL needs
    // 84 bytes before the first triangle and 50 for each, here 184. "silent" succeeds without a
    // file, and "crash" kills its own shell.
    const Failure failures[] = {
        {"missing program", dir.filePath(QStringLiteral("nothing-here"))},
        {"non-zero exit",
         fakeProgram(dir.path(), QStringLiteral("exit3"), QStringLiteral("cp \"%1\" \"$2\"; exit 3").arg(known))},
        {"truncated output", fakeProgram(dir.path(), QStringLiteral("truncated"),
                                         QStringLiteral("head -c 120 \"%1\" > \"$2\"").arg(known))},
        {"no output", fakeProgram(dir.path(), QStringLiteral("silent"), QStringLiteral("true"))},
        {"crash", fakeProgram(dir.path(), QStringLiteral("crash"), QStringLiteral("kill -9 $$"))},
    };
    for (const Failure& f : failures) {
        EXPECT_THROW(landforge::TinSimplifier(project, f.program).simplifyTin(smallTin(1), 1, 1, 0, -1, -1, 135),
                     common::exception::RuntimeException)
            << f.name;
        // The exception must not leave the input or output file behind.
        EXPECT_EQ(filesInWork(), before) << f.name;
    }
}

// Selection on the main view

TEST(PointSelection, ClicksDragsShiftPolygonsAndKeysOnTheMainView)
{
    // Plays each way of selecting with real mouse and key events, from a given selection to the
    // expected one. The points have the numbers 0 to 4 along the diagonal, at 20, 35, 50, 65 and
    // 80 in both axes, and number 5 lies at (80, 20).
    CreateProject p;
    // Five points along a diagonal, 15 units apart, and one off to the side.
    std::vector<PointPtr> pts;
    for (int i = 0; i < 5; ++i) {
        pts.push_back(p.add(20 + 15 * i, 20 + 15 * i, i));
    }
    pts.push_back(p.add(80, 20, 9));
    p.showAll();
    auto& selection = p.controller->selection();
    mvc::core::View* v = p.view;
    auto px = [&](double x, double y) { return pixelOf(v, x, y); };
    auto at = [&](int i) { return px(pts[i]->x(), pts[i]->y()); };
    // The stop halfway makes it a real drag with the button held. All four events carry the same
    // modifiers, since Shift decides between replacing and toggling.
    auto drag = [&](QPoint a, QPoint b, Qt::KeyboardModifiers m) {
        QTest::mousePress(v, Qt::LeftButton, m, a);
        sendMove(v, (a + b) / 2, Qt::LeftButton, m);
        sendMove(v, b, Qt::LeftButton, m);
        QTest::mouseRelease(v, Qt::LeftButton, m, b);
    };
    // Leaves the polygon open, so that each case can close it in its own way or give it up.
    auto polygonAround = [&](std::initializer_list<std::pair<double, double>> corners) {
        p.controller->polygonSelectAction()->trigger();
        for (const auto& c : corners) {
            sendMove(v, px(c.first, c.second));
            QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, px(c.first, c.second));
        }
    };
    // Turns the selected point objects back into their numbers, so that the expected sets can be
    // written as plain integers.
    auto ids = [&] {
        std::set<int> s;
        for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
            if (selection.count(pts[i])) {
                s.insert(i);
            }
        }
        return s;
    };
    struct Case {
        const char* name;
        std::set<int> before;
        std::function<void()> act;
        std::set<int> after;
    };
    // A plain click or drag replaces the selection, one with Shift toggles. The Shift drag from 30
    // to 57 covers points 1 and 2; against a selection of 0 and 1 this takes out 1 and adds 2,
    // which gives 0 and 2.
    const Case cases[] = {
        {"click box picks the point", {0}, [&] { QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at(2)); }, {2}},
        {"click on empty space clears",
         {1, 2},
         [&] { QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, px(5, 90)); },
         {}},
        {"click 2 pixels off still picks",
         {},
         [&] { QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at(3) + QPoint(2, -2)); },
         {3}},
        {"drag selects inside", {4}, [&] { drag(px(10, 10), px(42, 42), Qt::NoModifier); }, {0, 1}},
        {"shift click toggles off",
         {1, 2},
         [&] { QTest::mouseClick(v, Qt::LeftButton, Qt::ShiftModifier, at(2)); },
         {1}},
        {"shift drag toggles", {0, 1}, [&] { drag(px(30, 30), px(57, 57), Qt::ShiftModifier); }, {0, 2}},
        {"keypad Enter does not finish a rectangle, Return does and toggles",
         {5},
         [&] {
             QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, px(10, 10));
             sendMove(v, px(42, 42), Qt::LeftButton);
             QTest::keyClick(v, Qt::Key_Enter);
             // Checked in the middle of the drag: the keypad key must have left the rectangle open
             // and the selection as it was.
             EXPECT_EQ(ids(), (std::set<int>{5}));
             QTest::keyClick(v, Qt::Key_Return);
             // The rectangle is already finished by Return, so letting go of the button must not
             // toggle points 0 and 1 a second time.
             QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, px(42, 42));
         },
         {0, 1, 5}},
        {"polygon closed with Return toggles against the selection",
         {0, 5},
         [&] {
             // This polygon covers x from 10 to 45 and y from 30 to 60, so point 1 at (35, 35) is
             // the one inside. Closed with Return it is toggled into the selection of 0 and 5.
             polygonAround({{10, 30}, {45, 30}, {45, 60}, {10, 60}});
             QTest::keyClick(v, Qt::Key_Enter);
             QTest::keyClick(v, Qt::Key_Return);
         },
         {0, 1, 5}},
        {"polygon closed with a double click replaces",
         {0, 5},
         [&] {
             polygonAround({{10, 30}, {45, 30}, {45, 60}});
             // The double click sets the fourth corner and closes the polygon. It encloses point 1
             // as before, but this time the old selection is dropped.
             QTest::mouseDClick(v, Qt::LeftButton, Qt::NoModifier, px(10, 60));
         },
         {1}},
        {"Escape drops vertices, then leaves without selecting",
         {4},
         [&] {
             polygonAround({{10, 10}, {90, 10}, {90, 90}});
             // Five presses for three corners, so that the vertices are used up and the leaving is
             // reached as well. Point 4 must stay selected throughout.
             for (int i = 0; i < 5; ++i) {
                 QTest::keyClick(v, Qt::Key_Escape);
             }
             EXPECT_TRUE(dynamic_cast<landforge::CoordinatePointsBaseItemController::VoidSelectionHelper*>(
                 p.controller->currentSelectionHelper()));
         },
         {4}},
    };
    for (const Case& c : cases) {
        // selection is a reference to the controller's own set, so this prepares the state
        // directly, without going through a gesture that is itself under test.
        selection.clear();
        for (int i : c.before) {
            selection.insert(pts[i]);
        }
        c.act();
        EXPECT_EQ(ids(), c.after) << c.name;
        // Each gesture has to end in the idle helper; otherwise the next case would start inside
        // an unfinished rectangle or polygon.
        EXPECT_TRUE(dynamic_cast<landforge::CoordinatePointsBaseItemController::VoidSelectionHelper*>(
            p.controller->currentSelectionHelper()))
            << c.name;
    }

    p.controller->selectAllPointsAction()->trigger();
    EXPECT_EQ(ids().size(), pts.size());
}

// Reads the drawn pixels back from the view. The two points have different elevations, so
// colouring by value must give two colours, while a fixed setting must give one.
TEST(PointView, MarkersAtTheirPositionsInTheirColoursAndRingsOnlyWhileSelected)
{
    CreateProject p;
    const PointPtr low = p.add(30, 30, -3);
    const PointPtr high = p.add(70, 60, 40);
    p.showAll();
    guimisc::colormapper::ElevationColorMapper* mapper = p.window.project()->elevationColorMapper();
    auto grab = [&] { return p.view->grab().toImage(); };
    auto centre = [&](const PointPtr& q) { return p.view->conv(QPointF(q->x(), q->y())); };

    QImage image = grab();
    for (const PointPtr& q : {low, high}) {
        EXPECT_EQ(QColor(image.pixel(centre(q).toPoint())), mapper->color(q->elevation()));
    }
    // If the mapper gave both points one colour, the loop above would pass even for a view that
    // ignores the elevation.
    EXPECT_NE(mapper->color(low->elevation()), mapper->color(high->elevation()));

    // One colour while colour by value is off.
    landforge::CoordinatePointsBaseItemView* view = p.forTin->pointsView();
    view->setSetting(landforge::CoordinatePointsBaseItemViewSetting(QColor(10, 200, 30), 2, false));
    p.view->updateView();
    image = grab();
    for (const PointPtr& q : {low, high}) {
        EXPECT_EQ(QColor(image.pixel(centre(q).toPoint())), QColor(10, 200, 30));
    }

    // A selected point gets a black ring of radius 3 only while its item is
    // the selected one.
    p.controller->selection().insert(low);
    p.view->updateView();
    // Three pixels to the right of the centre, where the ring of a selected point runs. The same
    // spot beside the other point serves as the counter-check.
    const QPoint ring = (centre(low) + QPointF(3, 0)).toPoint();
    EXPECT_TRUE(colorNear(grab(), ring, qRgb(0, 0, 0), 1));
    EXPECT_FALSE(colorNear(grab(), (centre(high) + QPointF(3, 0)).toPoint(), qRgb(0, 0, 0), 1));
    // The selection still holds the point; what changes is the selected item. The ring must vanish
    // although nothing was deselected.
    p.forTin->model()->select(p.root->tinItem());
    p.view->updateView();
    EXPECT_FALSE(colorNear(grab(), ring, qRgb(0, 0, 0), 1));
}

// Commands

namespace {

// Everything the point commands touch: the point objects of both items with
// their ids and elevations, the breaklines, the TIN and the view setting.
struct EditorState {
    // Keyed by the address of the point. Undo therefore has to bring back the very same objects,
    // and a new point with equal coordinates counts as a difference. The four numbers are x, y,
    // elevation and id.
    std::map<const tin::core::Point*, std::array<double, 4>> imported, forTin;
    std::vector<std::pair<QString, std::vector<const tin::core::Point*>>> breaklines;
    std::set<Triple> tin;
    bool hasTin = false;
    QColor color;
    int radius = 0;
    bool byValue = false;

    bool operator==(const EditorState& o) const
    {
        // Compares the doubles exactly, because undo is expected to restore the old values and not
        // to compute them again.
        return imported == o.imported && forTin == o.forTin && breaklines == o.breaklines && tin == o.tin &&
               hasTin == o.hasTin && color == o.color && radius == o.radius && byValue == o.byValue;
    }
};

std::map<const tin::core::Point*, std::array<double, 4>> pointsOf(const tin::core::PointSet& set)
{
    std::map<const tin::core::Point*, std::array<double, 4>> m;
    for (const auto& p : set.allPoints()) {
        m[p.get()] = {p->x(), p->y(), p->elevation(), static_cast<double>(p->id())};
    }
    return m;
}

EditorState stateOf(landforge::CreateModeMainWindowModelRootItem* root)
{
    EditorState s;
    auto group = root->coordinatePointsGroupItem();
    // Looks at the first imported item alone, which is enough for a test that imports one file.
    // Without an import the map stays empty.
    if (!group->childItems().empty()) {
        s.imported = pointsOf(*static_cast<landforge::CoordinatePointsItem*>(group->childItems()[0])->pointSet());
    }
    auto forTin = root->coordinatePointsForTinItem();
    s.forTin = pointsOf(*forTin->pointSet());
    for (landforge::BreaklineItem* b : forTin->breaklineItems()) {
        std::vector<const tin::core::Point*> chain;
        for (const auto& p : b->points()) {
            chain.push_back(p.get());
        }
        s.breaklines.emplace_back(b->caption(), chain);
    }
    // A null TIN and an empty one give the same state, as both mean that there is none yet.
    if (const tin::core::Tin* tin = root->tinItem()->tin()) {
        s.hasTin = !tin->empty();
        s.tin = triangleSet(*tin);
    }
    const auto& setting = forTin->pointsView()->setting();
    s.color = setting.color;
    s.radius = setting.radius;
    s.byValue = setting.useColorByValue;
    return s;
}

QString writeTpo(const QString& path, int nx, int ny)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Text);
    QTextStream out(&f);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // For 6 by 5 points x runs from 10 to 60 and y from 10 to 50. The elevation is a whole
            // number from 0 to 6 that varies across the grid; column 1 of row 1 gives (3 + 5) % 7
            // = 1.
            out << 10 + 10 * i << ' ' << 10 + 10 * j << ' ' << (i * 3 + j * 5) % 7 << '\n';
        }
    }
    return path;
}

landforge::CoordinatePointsItem* importTpo(CreateProject& p, const QString& file)
{
    auto group = p.root->coordinatePointsGroupItem();
    auto controller = dynamic_cast<landforge::CoordinatePointsGroupItemController*>(group->controller());
    DialogScript script;
    script.file(file);
    controller->importAction()->trigger();
    EXPECT_EQ(script.unexpected, 0) << script.texts.join(QStringLiteral("|")).toStdString();
    // Null when nothing was imported, so the caller has to check the result before using it.
    return group->childItems().empty() ? nullptr
                                       : dynamic_cast<landforge::CoordinatePointsItem*>(group->childItems()[0]);
}

} // namespace

// Records a full snapshot after each command, then walks the undo stack down and up again and
// compares each stop with its snapshot. states[i] is the state after i commands, with states[0]
// taken right after the import.
TEST(PointCommands, EveryCommandUndoesAndRedoesExactly)
{
    CreateProject p;
    landforge::CoordinatePointsItem* imported = importTpo(p, writeTpo(p.sandbox.path(QStringLiteral("g.tpo")), 6, 5));
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->pointSet()->allPoints().size(), 30u);
    p.showAll();
    QUndoStack* stack = p.stack();
    const int base = stack->index();
    std::vector<EditorState> states = {stateOf(p.root)};
    // A command has to push exactly one entry and change something that the snapshot covers. This
    // keeps the snapshots in step with the stack, so that one undo later leads from states[i] to
    // states[i - 1].
    auto step = [&](const char* name, std::function<void()> act) {
        const int before = stack->index();
        act();
        EXPECT_EQ(stack->index(), before + 1) << name;
        states.push_back(stateOf(p.root));
        EXPECT_FALSE(states.back() == states[states.size() - 2]) << name;
    };
    auto importedController = dynamic_cast<landforge::CoordinatePointsItemController*>(imported->controller());
    step("copy", [&] {
        importedController->selectAllPointsAction()->trigger();
        importedController->copyAction()->trigger();
    });
    // A second copy of the same points adds nothing; its undo takes nothing
    // out.
    importedController->selectAllPointsAction()->trigger();
    importedController->copyAction()->trigger();
    EXPECT_TRUE(stateOf(p.root) == states.back());
    stack->undo();
    EXPECT_TRUE(stateOf(p.root) == states.back());
    stack->redo();
    // Leaves the entry of the second copy undone. The next command that is pushed discards it, so
    // it does not shift the snapshots against the stack.
    stack->undo();

    step("new points", [&] {
        p.forTin->model()->select(p.forTin);
        p.controller->addNewPointsAction()->trigger();
        for (QPoint at : {pixelOf(p.view, 15, 15), pixelOf(p.view, 15, 15), pixelOf(p.view, 95, 95)}) {
            QTest::mouseClick(p.view, Qt::LeftButton, Qt::NoModifier, at);
        }
        QTest::keyClick(p.view, Qt::Key_Return);
    });
    // Three clicks at two places: the second click on the same pixel adds no further point, so 30
    // copied points become 32.
    EXPECT_EQ(p.forTin->pointSet()->allPoints().size(), 32u);

    // The 0 is not the elevation of that point, which is 1. The lookup goes by x and y.
    const auto a = pointAt(*p.forTin->pointSet(), {20, 20, 0});
    const auto b = pointAt(*p.forTin->pointSet(), {40, 30, 0});
    step("breakline", [&] { p.controller->addBreaklineFromPoints({a, a, b}); });
    step("edit elevation", [&] {
        // One point of the breakline and the last corner of the grid, so the command is tested
        // with more than one point. Both must get the new elevation in a single undo entry.
        p.controller->selection() = {a, pointAt(*p.forTin->pointSet(), {60, 50, 0})};
        DialogScript script;
        script.dialog([](QDialog* d) {
            d->findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBox"))->setValue(12.5);
            d->accept();
        });
        p.controller->editElevationAction()->trigger();
        EXPECT_EQ(script.unexpected, 0);
    });
    EXPECT_EQ(a->elevation(), 12.5);
    // The copied point is the same object in the imported item.
    EXPECT_EQ(pointAt(*imported->pointSet(), {20, 20, 0}), a);
    step("remove", [&] {
        // b lies on the breakline and c does not. The removal has to refuse b with a message,
        // still take out c and remain one command.
        const auto c = pointAt(*p.forTin->pointSet(), {50, 50, 0});
        p.controller->selection() = {b, c};
        DialogScript script;
        script.box(QMessageBox::Ok);
        p.controller->removeAction()->trigger();
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Points on Breakline were not deleted.")});
        EXPECT_TRUE(p.forTin->pointSet()->hasPoint(b));
        EXPECT_FALSE(p.forTin->pointSet()->hasPoint(c));
    });
    // Accepts the dialog as it opens, with the execute box off, so no simplifier program is
    // needed.
    step("Create TIN", [&] {
        DialogScript script;
        script.dialog([](QDialog* d) { d->accept(); });
        p.controller->createTinAction()->trigger();
        EXPECT_EQ(script.unexpected, 0);
    });
    EXPECT_TRUE(hasEdge(*p.root->tinItem()->tin(), a, b));
    step("view setting", [&] {
        DialogScript script;
        script.dialog([](QDialog* d) {
            d->findChild<QRadioButton*>(QStringLiteral("arbitraryRadioButton"))->click();
            d->accept();
        });
        p.controller->showPropertyDialog();
    });
    EXPECT_FALSE(p.forTin->pointsView()->setting().useColorByValue);

    // Goes down to index 1, since each undo leads to the state before. The redo loop below covers
    // the same pairs in the other direction.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        stack->undo();
        EXPECT_TRUE(stateOf(p.root) == states[i - 1]) << "undo to state " << i - 1;
    }
    EXPECT_EQ(stack->index(), base); // the import stays
    for (std::size_t i = 1; i < states.size(); ++i) {
        stack->redo();
        EXPECT_TRUE(stateOf(p.root) == states[i]) << "redo to state " << i;
    }
}

// Goes through the whole command with the real dialog: no points, a declined dialog, one run that
// works and three that fail. A run that fails must neither change the TIN nor add an undo entry.
TEST(CreateTin, SimplifierRunsAndFailuresLeaveTheTin)
{
    CreateProject p;
    QUndoStack* stack = p.stack();
    {
        DialogScript script;
        script.box(QMessageBox::Ok);
        p.controller->createTinAction()->trigger();
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("No point is found for creating TIN.")});
    }
    EXPECT_EQ(stack->count(), 0);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 5; ++i) {
            p.add(10 * i, 10 * j, i + j);
        }
    }
    {
        DialogScript script;
        script.dialog([](QDialog* d) { d->reject(); });
        p.controller->createTinAction()->trigger();
        EXPECT_EQ(script.unexpected, 0);
    }
    EXPECT_EQ(stack->count(), 0);
    // Both forms of "no TIN" are accepted here: none at all or an empty one.
    EXPECT_FALSE(p.root->tinItem()->tin() && !p.root->tinItem()->tin()->empty());

    QTemporaryDir dir;
    const QString known = dir.filePath(QStringLiteral("known.stl"));
    tin::io::StlTinExporter(tin::io::StlType::Binary).exportTin(QFile::encodeName(known).constData(), smallTin(7));
    // Ticks the angle box alone, so the other two thresholds are passed as -1 and the angle with
    // its start value of 135.
    auto simplifyWithAngleOnly = [](QDialog* d) {
        d->findChild<QCheckBox*>(QStringLiteral("executeCheckBox"))->setChecked(true);
        d->findChild<QCheckBox*>(QStringLiteral("angleThresholdCheckBox"))->setChecked(true);
        d->accept();
    };
    // The dialog's simplifier is built without a program path, so the process-wide default is how
    // the test gets its fake in.
    landforge::TinSimplifier::setDefaultProgram(
        fakeProgram(dir.path(), QStringLiteral("good"), QStringLiteral("cp \"%1\" \"$2\"").arg(known)));
    {
        DialogScript script;
        script.dialog(simplifyWithAngleOnly);
        p.controller->createTinAction()->trigger();
        EXPECT_EQ(script.unexpected, 0);
    }
    EXPECT_EQ(readLog(dir.path()).mid(2),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1"),
                           QStringLiteral("-1"), QStringLiteral("135")}));
    // The program ignores its input, so two triangles at height 7 in place of the 20 points show
    // that the TIN was taken from the program's output.
    ASSERT_TRUE(p.root->tinItem()->tin());
    EXPECT_EQ(triangleSet(*p.root->tinItem()->tin()), triangleSet(smallTin(7)));
    EXPECT_EQ(stack->count(), 1);

    const QString failing[] = {
        dir.filePath(QStringLiteral("missing")),
        fakeProgram(dir.path(), QStringLiteral("exit3"), QStringLiteral("cp \"%1\" \"$2\"; exit 3").arg(known)),
        fakeProgram(dir.path(), QStringLiteral("truncated"), QStringLiteral("head -c 120 \"%1\" > \"$2\"").arg(known)),
    };
    for (const QString& program : failing) {
        landforge::TinSimplifier::setDefaultProgram(program);
        DialogScript script;
        // Two answers in this order: first the setting dialog, then the error box that reports the
        // failed run.
        script.dialog(simplifyWithAngleOnly).box(QMessageBox::Ok);
        p.controller->createTinAction()->trigger();
        EXPECT_TRUE(script.done()) << program.toStdString();
        EXPECT_EQ(script.titles, QStringList{QStringLiteral("Error")}) << program.toStdString();
        // Still the TIN of the good run above, and still its one entry on the stack.
        EXPECT_EQ(triangleSet(*p.root->tinItem()->tin()), triangleSet(smallTin(7)));
        EXPECT_EQ(stack->count(), 1);
    }
    // The default lives in a static variable. Left in place, it would send later tests in the same
    // process to this test's program.
    landforge::TinSimplifier::setDefaultProgram(QString());
}

// The points for the TIN ask through the door that their window gave the
// model: its warning, then its "TIN Creation Setting", declined and then
// accepted without thinning; no window of their own opens.
TEST(CreateTin, AsksThroughTheDoorOfItsModel)
{
    CreateProject p;
    mvc::core::Model* model = p.forTin->model();
    // Asked before the door is replaced below: the window must have given the model one that opens
    // its dialogs over itself.
    EXPECT_EQ(model->questions().windowParent(), p.window.project()->projectWindow());
    auto door = std::make_unique<testsupport::RecordingQuestions>();
    // The model takes ownership of the door, so this plain pointer is valid for as long as the
    // model keeps it.
    testsupport::RecordingQuestions* asked = door.get();
    model->setQuestions(std::move(door));
    // Has no answers queued. It is here to count real windows, of which there must be none.
    DialogScript script;
    // Without points there is just the warning. The setting is not asked for, which is why two
    // dialogs are recorded at the end and not three.
    EXPECT_FALSE(p.forTin->createTinFromPoints());
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 5; ++i) {
            p.add(10 * i, 10 * j, i + j);
        }
    }
    // The recording door declines until accept is set, so this call ends at the setting.
    EXPECT_FALSE(p.forTin->createTinFromPoints());
    asked->accept = true;
    const std::optional<tin::core::Tin> tin = p.forTin->createTinFromPoints();
    ASSERT_TRUE(tin);
    // 5 by 4 points, all of them kept, since the setting was accepted with the execute box off.
    EXPECT_EQ(tin->pointCount(), 20);
    EXPECT_EQ(eulerCharacteristic(*tin), 1);
    EXPECT_EQ(asked->told, QStringList{QStringLiteral("Warning: No point is found for creating TIN.")});
    EXPECT_EQ(asked->dialogs,
              (QStringList{QStringLiteral("TIN Creation Setting"), QStringLiteral("TIN Creation Setting")}));
    EXPECT_EQ(script.unexpected, 0);
}

// Imports one file after another into the same group. A file that cannot be read as a whole adds
// nothing, even when its first lines are good, and the controller must be ready for the next
// import each time.
TEST(PointImport, BadFilesAddNothingAndLeaveTheGroupIdle)
{
    CreateProject p;
    auto group = p.root->coordinatePointsGroupItem();
    auto controller = dynamic_cast<landforge::CoordinatePointsGroupItemController*>(group->controller());
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        QStringList texts; // empty: imported
    };
    const QString none = QStringLiteral("No points were imported.");
    // texts lists the message boxes in the order in which they appear. The file with the
    // upper-case ending gets two: the request for a coordinate system, then the report that
    // nothing came in. The last case skips a header and blank lines and also tries a file name
    // outside ASCII.
    const Case cases[] = {
        {"empty file", QStringLiteral("empty.tpo"), "", {none}},
        {"header and blank lines only", QStringLiteral("header.tpo"), "x y z\n\n\n", {none}},
        {"junk after the first point",
         QStringLiteral("junk.tpo"),
         "1 2 3\nfoo bar\n4 5 6\n",
         {QStringLiteral("Error")}},
        {"non-numeric field", QStringLiteral("field.tpo"), "1 2 3\n4 five 6\n", {QStringLiteral("Error")}},
        {"non-finite number", QStringLiteral("nan.tpo"), "1 2 3\n4 5 nan\n", {QStringLiteral("Error")}},
        {"not a zip, no coordinate system",
         QStringLiteral("data.ZIP"),
         "PK?",
         {QStringLiteral("To import JpGIS data, please specify coordinate system first, from the following menu: "
                         "File -> Property"),
          none}},
        {"header, blank lines, then points; name outside ASCII",
         QStringLiteral("点群.tpo"),
         "x y z\n\n1 2 3\n4 5 6\n7 8 10\n",
         {}},
    };
    for (const Case& c : cases) {
        const QString path = p.sandbox.path(c.file);
        writeText(path, c.bytes);
        const std::size_t before = group->childItems().size();
        DialogScript script;
        script.file(path);
        // One answer for each box that is expected. script.done() then shows that none too few
        // came, and a box too many would be left without an answer.
        for (int i = 0; i < c.texts.size(); ++i) {
            script.box(QMessageBox::Ok);
        }
        controller->importAction()->trigger();
        EXPECT_TRUE(script.done()) << c.name << " unexpected " << script.unexpected << " "
                                   << script.texts.join(QStringLiteral("|")).toStdString();
        if (c.texts.isEmpty()) {
            // The caption is the bare file name, including the characters outside ASCII.
            EXPECT_EQ(group->childItems().size(), before + 1) << c.name;
            EXPECT_EQ(group->childItems()[0]->caption(), c.file) << c.name;
        } else {
            EXPECT_EQ(group->childItems().size(), before) << c.name;
            ASSERT_EQ(script.texts.size(), c.texts.size()) << c.name;
            for (int i = 0; i < c.texts.size(); ++i) {
                EXPECT_TRUE(
                    script.texts[i].startsWith(c.texts[i]) ||
                    (c.texts[i] == QLatin1String("Error") &&
                     script.texts[i].startsWith(QStringLiteral("Error occured while importing %1 : ").arg(path))))
                    << c.name << ": " << script.texts[i].toStdString();
            }
        }
        EXPECT_TRUE(dynamic_cast<landforge::CoordinatePointsGroupItemController::VoidSelectionHelper*>(
            controller->currentSelectionHelper()))
            << c.name;
    }
}

// A JPGIS file imports only the points in the rectangle dragged on the main
// view while the import waits; Escape during the wait imports nothing.
TEST(PointImport, JpgisRegionSelectionImportsThePointsOfTheDraggedRectangle)
{
    CreateProject p;
    landforge::ProjectProperty* property = p.window.project()->projectFile()->property();
    // The file gives latitude and longitude, so a coordinate system has to be set before the
    // import; without one it ends with the request seen in the test above.
    proj::ProjectionPair* pair = p.window.projectionPairBuilder()->projectionPair("EPSG:2451");
    ASSERT_TRUE(pair);
    property->changeProjectionPair(pair);

    // A 5 x 4 elevation grid tile in latitude and longitude.
    QByteArray tuples;
    // 20 tuples for the 5 by 4 grid, with elevations from 10 to 19.5 in steps of 0.5, so that no
    // two points share an elevation.
    for (int k = 0; k < 20; ++k) {
        tuples += QByteArray("\xe5\x9c\xb0\xe8\xa1\xa8\xe9\x9d\xa2,") + QByteArray::number(10 + 0.5 * k) + "\n";
    }
    const QString gml = p.sandbox.path(QStringLiteral("tile.xml"));
    writeText(gml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns=\"urn:kelpa:test:fgd-dem\" "
              "gml:id=\"Dataset1\">\n<DEM gml:id=\"DEM001\">\n<mesh>53394599</mesh>\n"
              "<coverage gml:id=\"DEM001-3\">\n<gml:boundedBy>\n<gml:Envelope srsName=\"fguuid:jgd2000.bl\">\n"
              "<gml:lowerCorner>35.6 139.7</gml:lowerCorner>\n<gml:upperCorner>35.6025 139.705</gml:upperCorner>\n"
              "</gml:Envelope>\n</gml:boundedBy>\n<gml:gridDomain>\n<gml:Grid dimension=\"2\" gml:id=\"DEM001-4\">\n"
              "<gml:limits>\n<gml:GridEnvelope>\n<gml:low>0 0</gml:low>\n<gml:high>4 3</gml:high>\n"
              "</gml:GridEnvelope>\n</gml:limits>\n<gml:axisLabels>x y</gml:axisLabels>\n</gml:Grid>\n"
              "</gml:gridDomain>\n<gml:rangeSet>\n<gml:DataBlock>\n<gml:tupleList>\n" +
                  tuples +
                  "</gml:tupleList>\n</gml:DataBlock>\n</gml:rangeSet>\n<gml:coverageFunction>\n"
                  "<gml:GridFunction>\n<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\n"
                  "<gml:startPoint>0 0</gml:startPoint>\n</gml:GridFunction>\n</gml:coverageFunction>\n"
                  "</coverage>\n</DEM>\n</Dataset>\n");

    // Every point of the tile, read by the library alone.
    QTemporaryDir scratch;
    // The reference for the comparison: the same file and projection, but read without the editor
    // and without a rectangle. It has its own folder for temporary files.
    tingml::io::GmlPointSetImporter library;
    library.setProjectionPair(pair);
    library.setTempFolder(QFile::encodeName(scratch.path()).constData());
    const tin::core::PointSet all = library.importPointSet(QFile::encodeName(gml).constData());
    ASSERT_EQ(all.allPoints().size(), 20u);
    const tin::core::Rect box = all.boundingRect();

    auto group = p.root->coordinatePointsGroupItem();
    auto controller = dynamic_cast<landforge::CoordinatePointsGroupItemController*>(group->controller());
    mvc::core::View* v = p.view;
    QPointF a, b;
    // The rectangle over the middle of the tile in x, all of it in y.
    auto dragWhileWaiting = [&] {
        // The import does not return from trigger() until the rectangle is there, so the drag has
        // to come from the event loop inside it. The timer is started while the step dialog is
        // answered and fires after that, when the view is waiting.
        QTimer::singleShot(50, [&] {
            // A margin of 5 percent below and above, so that no point on the tile's edge is lost
            // by rounding to pixels. In x the rectangle runs from 30 to 70 percent of the width.
            const double y0 = box.yMin() - 0.05 * (box.yMax() - box.yMin());
            const double y1 = box.yMax() + 0.05 * (box.yMax() - box.yMin());
            const QPoint press = pixelOf(v, box.xMin() + 0.3 * (box.xMax() - box.xMin()), y0);
            const QPoint release = pixelOf(v, box.xMin() + 0.7 * (box.xMax() - box.xMin()), y1);
            // The world corners as the view maps them while it waits (the
            // import fits the view to the new item afterwards).
            a = v->rconv(press);
            b = v->rconv(release);
            QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, press);
            sendMove(v, (press + release) / 2, Qt::LeftButton);
            sendMove(v, release, Qt::LeftButton);
            QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, release);
        });
    };
    auto answerStep = [](QDialog* d) {
        auto step = d->findChild<QSpinBox*>(QStringLiteral("stepSpinBox"));
        // Step 1 takes each grid point. With a larger step the imported points would no longer
        // match the plain selection by rectangle below.
        if (step) step->setValue(1);
        d->accept();
    };
    {
        DialogScript script;
        script.file(gml).dialog([&](QDialog* d) {
            answerStep(d);
            dragWhileWaiting();
        });
        controller->importAction()->trigger();
        EXPECT_TRUE(script.done()) << script.unexpected << " " << script.texts.join(QStringLiteral("|")).toStdString();
    }
    ASSERT_EQ(group->childItems().size(), 1u);
    auto item = dynamic_cast<landforge::CoordinatePointsItem*>(group->childItems()[0]);
    ASSERT_TRUE(item);
    std::multiset<Xyz> expected;
    for (const PointPtr& q : all.allPoints()) {
        // The two corners are ordered with min and max, because a pixel row further down means a
        // smaller y in the world.
        if (std::min(a.x(), b.x()) <= q->x() && q->x() <= std::max(a.x(), b.x()) && std::min(a.y(), b.y()) <= q->y() &&
            q->y() <= std::max(a.y(), b.y())) {
            expected.insert(xyzOf(*q));
        }
    }
    // The rectangle must hold some points but not all 20; otherwise an import that ignored it, or
    // one that imported nothing, could pass.
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), 20u);
    EXPECT_EQ(coordinates(*item->pointSet()), expected);
    EXPECT_TRUE(dynamic_cast<landforge::CoordinatePointsGroupItemController::VoidSelectionHelper*>(
        controller->currentSelectionHelper()));

    // Escape while the import waits for the rectangle: nothing is imported.
    {
        DialogScript script;
        script.file(gml)
            .dialog([&](QDialog* d) {
                answerStep(d);
                // Sent by a timer for the same reason as the drag: the key has to arrive while
                // trigger() is still waiting.
                QTimer::singleShot(50, [v] { QTest::keyClick(v, Qt::Key_Escape); });
            })
            .box(QMessageBox::Ok);
        controller->importAction()->trigger();
        EXPECT_TRUE(script.done()) << script.unexpected;
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_EQ(script.texts[0], QStringLiteral("No points were imported."));
    }
    // Still the one item from the first import.
    EXPECT_EQ(group->childItems().size(), 1u);
    EXPECT_TRUE(dynamic_cast<landforge::CoordinatePointsGroupItemController::VoidSelectionHelper*>(
        controller->currentSelectionHelper()));
}

// The step dialog shows its whole help text: the wrapped label gets the
// height its lines need at the dialog's width, whatever the font.
TEST(PointImport, StepDialogShowsItsWholeHelpText)
{
    const QFont original = QApplication::font();
    // Several sizes, because a label height that is fixed in pixels could fit at one font size and
    // cut the text at another.
    for (int pointSize : {9, 12, 16}) {
        QFont font = original;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        // Built after the font has been set, so that its layout is computed with that font from
        // the start.
        landforge::CoordinatePointsGroupItemImportSettingDialog dialog(nullptr);
        dialog.show();
        QApplication::processEvents();
        auto label = dialog.findChild<QLabel*>(QStringLiteral("explanationLabel"));
        ASSERT_TRUE(label);
        // The last words of the text are there, so the height below is measured for the complete
        // text.
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("may result in uneven intervals.")));
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << pointSize;
    }
    // The font belongs to the whole application and would otherwise stay at 16 points for the
    // tests that follow.
    QApplication::setFont(original);
}
