/*
 * Drives the exporter plugin loaded from "landxmlgridsaver" on small grids built in memory and
 * checks the file and the message boxes it leaves. The grid builders feed the fixture, whose
 * exportGrid() runs the plugin on m_path and returns the box texts. Successful exports are then
 * read back as text or passed through xmllint and a Python script. The later tests cover targets
 * that cannot be written and nodes that are not finite, mostly through shared helpers that check
 * the refusal text and what becomes of the earlier file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <limits>
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkStringArray.h>

#include "CoordinateSystem.h"
#include "GridExporterI.h"
#include "GridioTestSupport.h"
#include "v4InputGrid.h"

namespace {

// 4 x 3 nodes at x = 10 + 5 i, y = 20 + 4 j, with the given point array.
std::unique_ptr<v4InputGrid> structuredGrid(vtkDataArray* elevation)
{
    auto grid = std::make_unique<v4Structured2dGrid>();
    grid->setDimensions(4, 3);
    vtkStructuredGrid* data = grid->vtkConcreteData()->concreteData();
    for (int j = 0; j < 3; ++j) {
        // Point ids run along i first, so node (i, j) has id j * 4 + i, and the file numbers it
        // one higher: i = 2, j = 1 is id 6 at (20, 24), written as node 7. The expected texts of
        // the tests rest on this order.
        for (int i = 0; i < 4; ++i) data->GetPoints()->SetPoint(j * 4 + i, 10 + 5 * i, 20 + 4 * j, 0);
    }
    // The array is only added, not made the active scalars, so the exporter has to find it by its
    // name. The grid shares the array rather than copying it, which lets a test change values
    // after the grid is built.
    if (elevation) data->GetPointData()->AddArray(elevation);
    return std::make_unique<v4InputGrid>(std::move(grid));
}

// Two quadrilaterals, one triangle, and a line and a pentagon that give no face.
std::unique_ptr<v4InputGrid> unstructuredGrid()
{
    auto grid = std::make_unique<v4Unstructured2dGrid>();
    vtkUnstructuredGrid* data = grid->vtkConcreteData()->concreteData();
    const double xy[][2] = {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}, {30, 5}};
    for (const auto& p : xy) data->GetPoints()->InsertNextPoint(p[0], p[1], 0);
    const vtkIdType quad1[] = {0, 1, 4, 3};
    const vtkIdType quad2[] = {1, 2, 5, 4};
    const vtkIdType triangle[] = {2, 6, 5};
    const vtkIdType line[] = {0, 6};
    const vtkIdType pentagon[] = {0, 1, 2, 5, 3};
    data->InsertNextCell(VTK_QUAD, 4, quad1);
    data->InsertNextCell(VTK_QUAD, 4, quad2);
    data->InsertNextCell(VTK_TRIANGLE, 3, triangle);
    data->InsertNextCell(VTK_LINE, 2, line);
    data->InsertNextCell(VTK_POLYGON, 5, pentagon);
    vtkNew<vtkIntArray> elevation;
    elevation->SetName("Elevation");
    // Each elevation equals the one-based id of its node in the file, so a shifted or swapped
    // value shows at once.
    for (int v : {1, 2, 3, 4, 5, 6, 7}) elevation->InsertNextValue(v);
    data->GetPointData()->AddArray(elevation);
    return std::make_unique<v4InputGrid>(std::move(grid));
}

QString readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

class LandXmlGridSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saver = loadPlugin<GridExporterI>("landxmlgridsaver", &m_loader);
        ASSERT_NE(nullptr, m_saver);
        m_path = testFolder().filePath("grid.xml");
    }

    // Exports, answering the boxes; returns the box texts.
    QStringList exportGrid(v4InputGrid* grid, bool* ok, CoordinateSystem* cs = nullptr)
    {
        // The exporter's result goes out through ok, because the return value is taken by the box
        // texts. Callers that expect a refusal start ok at true, so that false can only come from
        // the exporter.
        return withBoxesAnswered([&] { *ok = m_saver->exportGrid(grid, m_path, "", cs, nullptr); });
    }

    // xmllint against the schema, then the Python check's "points faces area".
    std::string validatedSummary()
    {
        const std::string file = m_path.toStdString();
        EXPECT_EQ(0, runCommand("xmllint --noout '" + file + "'"));
        // xmllint reports on stderr even when the file validates, so that output is dropped and
        // the exit status alone decides. The run before it, without a schema, keeps its messages
        // and shows XML that is not well formed.
        EXPECT_EQ(0, runCommand("xmllint --noout --schema " KELPA_TEST_DATA_DIR "/landxml-grid.xsd '" + file +
                                "' 2>/dev/null"));
        const std::string summary = testFolder().filePath("summary.txt").toStdString();
        EXPECT_EQ(0, runCommand("/usr/bin/python3 " KELPA_SOURCE_DIR "/plugins/gridio/tests/check_landxml.py '" + file +
                                "' >" + summary));
        QFile in(QString::fromStdString(summary));
        in.open(QIODevice::ReadOnly);
        return in.readAll().trimmed().toStdString();
    }

    QPluginLoader m_loader;
    GridExporterI* m_saver = nullptr;
    QString m_path;
};

} // namespace

// Covers the whole path for a structured grid: rounding to three decimals, splitting of cells, the
// coordinate system's code and the warning shown although the export succeeds. The array name in
// capitals must be accepted, as "Elevation" and "elevation" are in other tests.
TEST_F(LandXmlGridSaverTest, StructuredGridBecomesAValidTinSurface)
{
    vtkNew<vtkDoubleArray> elevation;
    elevation->SetName("ELEVATION");
    // Node 1 gets 1.23456 to show rounding to 1.235; the others fall by 0.5 per node, so node 12
    // (k = 11) has -5.5.
    for (int k = 0; k < 12; ++k) elevation->InsertNextValue(k == 0 ? 1.23456 : -0.5 * k);
    const auto grid = structuredGrid(elevation);
    CoordinateSystem cs("JGD2011 / Japan Plane Rectangular CS IX", 6677);
    bool ok = false;
    const QStringList boxes = exportGrid(grid.get(), &ok, &cs);
    EXPECT_TRUE(ok);
    ASSERT_EQ(1, boxes.size());
    EXPECT_EQ("Warning: LandXml files export only elevation defined at grid nodes as attributes.", boxes[0]);
    // 12 points, 6 cells of two faces, 15 by 8 m.
    EXPECT_EQ("12 12 120.000000", validatedSummary());
    const QString text = readAll(m_path);
    // A point is written as y, x, elevation: node 1 at x = 10, y = 20 starts with 20.000.
    EXPECT_TRUE(text.contains("<P id=\"1\">20.000 10.000 1.235</P>"));
    EXPECT_TRUE(text.contains("<P id=\"12\">28.000 25.000 -5.500</P>"));
    // The first cell has the corners 1, 2, 6, 5 and is cut along the diagonal from 1 to 6, which
    // gives the faces 1 2 6 and 1 6 5.
    EXPECT_TRUE(text.contains("<F>1 2 6</F>"));
    EXPECT_TRUE(text.contains("<F>1 6 5</F>"));
    EXPECT_TRUE(text.contains("epsgCode=\"6677\""));
}

TEST_F(LandXmlGridSaverTest, UnstructuredGridSplitsQuadrilateralsAndSkipsOtherCells)
{
    const auto grid = unstructuredGrid();
    bool ok = false;
    exportGrid(grid.get(), &ok);
    // Seven points stay although the line and the pentagon are skipped; the faces are 2 + 2 from
    // the quadrilaterals and 1 from the triangle.
    EXPECT_TRUE(ok);
    // Plan area: two 10 x 10 quadrilaterals and a triangle of 50 m2.
    EXPECT_EQ("7 5 250.000000", validatedSummary());
    const QString text = readAll(m_path);
    EXPECT_TRUE(text.contains("<F>1 2 5</F>"));
    EXPECT_TRUE(text.contains("<F>1 5 4</F>"));
    // An integer elevation array is read.
    EXPECT_TRUE(text.contains("<P id=\"7\">5.000 30.000 7.000</P>"));
}

// Only a numeric array with the right name supplies elevations. A string array of that name, a
// numeric array of another name and no array at all give 0 for the node, and the export still
// succeeds.
TEST_F(LandXmlGridSaverTest, ElevationSource)
{
    vtkNew<vtkFloatArray> single;
    single->SetName("elevation");
    vtkNew<vtkStringArray> words;
    words->SetName("Elevation");
    vtkNew<vtkDoubleArray> other;
    other->SetName("depth");
    for (int k = 0; k < 12; ++k) {
        single->InsertNextValue(0.25f * k);
        words->InsertNextValue("high");
        other->InsertNextValue(3);
    }
    const struct {
        vtkAbstractArray* array;
        const char* secondPoint;
    } cases[] = {
        {single, "20.000 15.000 0.250"},
        {words, "20.000 15.000 0.000"},
        {other, "20.000 15.000 0.000"},
        {nullptr, "20.000 15.000 0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondPoint);
        const auto grid = structuredGrid(nullptr);
        // Added here and not through structuredGrid(), since that takes a vtkDataArray and a
        // vtkStringArray is not one.
        if (c.array) grid->grid()->vtkData()->data()->GetPointData()->AddArray(c.array);
        bool ok = false;
        exportGrid(grid.get(), &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(readAll(m_path).contains(QString("<P id=\"2\">%1</P>").arg(c.secondPoint)));
    }
}

TEST_F(LandXmlGridSaverTest, FileThatCannotBeOpenedGivesAnErrorBox)
{
    const auto grid = unstructuredGrid();
    // The parent folders do not exist, so opening fails. Just one box is expected, the error,
    // without the warning about attributes that a successful export shows.
    m_path = testFolder().filePath("no/such/grid.xml");
    bool ok = true;
    const QStringList boxes = exportGrid(grid.get(), &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(1, boxes.size());
    EXPECT_TRUE(boxes[0].startsWith("Error: Error occured while exporting to ")) << boxes[0].toStdString();
}

// A structured grid of 100 x 100 nodes: some hundred kilobytes of points.
TEST_F(LandXmlGridSaverTest, FullDiskKeepsTheEarlierFileAndNamesTheReason)
{
    auto grid = std::make_unique<v4Structured2dGrid>();
    grid->setDimensions(100, 100);
    vtkStructuredGrid* data = grid->vtkConcreteData()->concreteData();
    for (int j = 0; j < 100; ++j) {
        for (int i = 0; i < 100; ++i) data->GetPoints()->SetPoint(j * 100 + i, 1000.5 + i, 2000.25 + j, 0);
    }
    v4InputGrid input(std::move(grid));
    expectFullDiskKeepsTheEarlierFile(m_saver, &input, "grid.xml");
}

// A node whose position or elevation is not finite: refused before the file
// is opened (and before the warning), naming the first node by its point id
// with its values.
TEST_F(LandXmlGridSaverTest, NonFiniteNodesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Where a case damages two nodes, the message must name the one with the lower id: ids 6 and 9
    // are both nan, and node 7 is reported. The undamaged values in the texts come from the grid,
    // for example elevation 0.5 * 2 = 1 for node 3.
    const struct {
        const char* name;
        std::function<void(vtkPointSet*, vtkDataArray*)> damage;
        const char* why;
    } cases[] = {
        {"elevation nan",
         [&](vtkPointSet*, vtkDataArray* z) {
             z->SetComponent(6, 0, nan);
             z->SetComponent(9, 0, nan);
         },
         "Node 7 is not finite: x 20, y 24, elevation nan."},
        {"elevation inf", [&](vtkPointSet*, vtkDataArray* z) { z->SetComponent(11, 0, inf); },
         "Node 12 is not finite: x 25, y 28, elevation inf."},
        {"x -inf",
         [&](vtkPointSet* p, vtkDataArray*) {
             p->GetPoints()->SetPoint(2, -inf, 20, 0);
             p->GetPoints()->SetPoint(4, nan, 24, 0);
         },
         "Node 3 is not finite: x -inf, y 20, elevation 1."},
        {"y nan", [&](vtkPointSet* p, vtkDataArray*) { p->GetPoints()->SetPoint(0, 10, nan, 0); },
         "Node 1 is not finite: x 10, y nan, elevation 0."},
    };
    for (const auto& c : cases) {
        for (const int type : {VTK_DOUBLE, VTK_FLOAT}) {
            for (const bool earlier : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (type == VTK_FLOAT ? " in floats" : "") +
                             (earlier ? " over an earlier file" : ""));
                // CreateDataArray() returns an object that already carries one reference; Take()
                // adopts it, where a plain assignment would add a second and leak the array.
                vtkSmartPointer<vtkDataArray> elevation =
                    vtkSmartPointer<vtkDataArray>::Take(vtkDataArray::CreateDataArray(type));
                elevation->SetName("elevation");
                // Multiples of 0.5 are exact in float as well as double, so the same expected text
                // holds for both array types.
                for (int k = 0; k < 12; ++k) elevation->InsertNextTuple1(0.5 * k);
                const auto grid = structuredGrid(elevation);
                // Damage comes after the grid is built, since structuredGrid() sets the point
                // positions itself and would overwrite a damaged one.
                c.damage(grid->grid()->vtkData()->data(), elevation);
                expectRefused(m_saver, grid.get(), m_path, earlier, c.why);
            }
        }
    }
    // An unstructured grid without an elevation array.
    const auto grid = unstructuredGrid();
    vtkPointSet* data = grid->grid()->vtkData()->data();
    // With the array gone the message reports elevation 0, the same fallback that an export uses.
    data->GetPointData()->RemoveArray("Elevation");
    data->GetPoints()->SetPoint(5, 20, inf, 0);
    expectRefused(m_saver, grid.get(), m_path, true, "Node 6 is not finite: x 20, y inf, elevation 0.");
}

TEST_F(LandXmlGridSaverTest, RefusalLeavesEveryKindOfTargetAlone)
{
    const auto grid = unstructuredGrid();
    grid->grid()->vtkData()->data()->GetPoints()->SetPoint(0, std::numeric_limits<double>::quiet_NaN(), 0, 0);
    expectRefusalLeavesTargetsAlone(m_saver, grid.get(), "Node 1 is not finite: x nan, y 0, elevation 1.");
}
