#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstring>
#include <random>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>

#include "GridImporterI.h"
#include "GridioTestSupport.h"
#include "v4InputGrid.h"

namespace {

// The files written by python3-vtk9, once per test program.
QString vtkFile(const char* name)
{
    static const QString folder = [] {
        const QString f = testFolder().filePath("vtk");
        QDir().mkpath(f);
        const std::string command =
            "/usr/bin/python3 " KELPA_SOURCE_DIR "/plugins/gridio/tests/write_vtk_grids.py '" + f.toStdString() + "'";
        EXPECT_EQ(0, runCommand(command));
        return f;
    }();
    return QDir(folder).filePath(name);
}

// A grid with a node "elevation" (double), a cell "cellcondition" (integer,
// default 1) and a node "roughness" (double, default 0.03) that no file has.
void addAttributes(v4InputGrid* grid)
{
    using A = GridArrayAttributeContainer;
    grid->addAttribute(std::make_unique<A>("elevation", A::Node, VTK_DOUBLE, 0));
    grid->addAttribute(std::make_unique<A>("cellcondition", A::Cell, VTK_INT, 1));
    grid->addAttribute(std::make_unique<A>("roughness", A::Node, VTK_DOUBLE, 0.03));
}

std::vector<double> values(vtkDataSetAttributes* data, const char* name)
{
    std::vector<double> result;
    vtkDataArray* array = data->GetArray(name);
    for (vtkIdType i = 0; array && i < array->GetNumberOfTuples(); ++i) result.push_back(array->GetComponent(i, 0));
    return result;
}

std::vector<double> coordinates(vtkPointSet* data)
{
    std::vector<double> result;
    for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i) {
        double p[3];
        data->GetPoint(i, p);
        result.insert(result.end(), {p[0], p[1], p[2]});
    }
    return result;
}

int temporaryFiles() { return QDir(QDir::tempPath()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(); }

} // namespace

TEST(VtkGridImportTest, StructuredFilesInAsciiAndBinary)
{
    QPluginLoader loader;
    auto* reader = loadPlugin<GridImporterI>("structuredgridvtkreader", &loader);
    ASSERT_NE(nullptr, reader);
    for (const char* name : {"structured-ascii.vtk", "structured-binary.vtk", "structured-scalars-ascii.vtk",
                             "structured-scalars-binary.vtk"}) {
        SCOPED_TRACE(name);
        v4InputGrid grid(std::make_unique<v4Structured2dGrid>());
        addAttributes(&grid);
        bool ok = false;
        EXPECT_TRUE(withBoxesAnswered([&] { ok = reader->importGrid(&grid, vtkFile(name), "", nullptr); }).isEmpty());
        ASSERT_TRUE(ok);
        vtkStructuredGrid* data = static_cast<v4Structured2dGrid*>(grid.grid())->vtkConcreteData()->concreteData();
        int dims[3];
        data->GetDimensions(dims);
        EXPECT_EQ(5, dims[0]);
        EXPECT_EQ(4, dims[1]);
        std::vector<double> expected;
        std::vector<double> elevation;
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 5; ++i)
                expected.insert(expected.end(), {100.25 + 1.5 * i + 0.1 * j, 200.5 + 2.0 * j, 0});
        }
        for (int k = 0; k < 20; ++k) elevation.push_back(0.5 * k - 1.25);
        EXPECT_EQ(expected, coordinates(data));
        EXPECT_EQ(elevation, values(data->GetPointData(), "elevation"));
        EXPECT_EQ(std::vector<double>({0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}),
                  values(data->GetCellData(), "cellcondition"));
        EXPECT_EQ(std::vector<double>(20, 0.03), values(data->GetPointData(), "roughness"));
        EXPECT_EQ(nullptr, data->GetPointData()->GetArray("unknown_node"));
        EXPECT_EQ(nullptr, data->GetCellData()->GetArray("elevation"));
        EXPECT_EQ(VTK_INT, data->GetCellData()->GetArray("cellcondition")->GetDataType());
        EXPECT_EQ(0, temporaryFiles());
    }
}

TEST(VtkGridImportTest, UnstructuredFileWithTrianglesAndQuadrilaterals)
{
    QPluginLoader loader;
    auto* reader = loadPlugin<GridImporterI>("unstructuredgridvtkreader", &loader);
    ASSERT_NE(nullptr, reader);
    // VTK's newer cell list (offsets and connectivity) and the older one of
    // the file version 4.2.
    for (const char* name :
         {"unstructured.vtk", "unstructured-ascii.vtk", "unstructured-ascii-42.vtk", "unstructured-binary-42.vtk"}) {
        SCOPED_TRACE(name);
        v4InputGrid grid(std::make_unique<v4Unstructured2dGrid>());
        addAttributes(&grid);
        bool ok = false;
        EXPECT_TRUE(withBoxesAnswered([&] { ok = reader->importGrid(&grid, vtkFile(name), "", nullptr); }).isEmpty());
        ASSERT_TRUE(ok);
        vtkUnstructuredGrid* data = static_cast<v4Unstructured2dGrid*>(grid.grid())->vtkConcreteData()->concreteData();
        std::vector<double> expected;
        const double xy[][2] = {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}, {30, 5}};
        for (const auto& p : xy) expected.insert(expected.end(), {p[0] + 0.125, p[1] - 0.375, 0});
        EXPECT_EQ(expected, coordinates(data));
        ASSERT_EQ(4, data->GetNumberOfCells());
        EXPECT_EQ(VTK_QUAD, data->GetCellType(0));
        EXPECT_EQ(VTK_TRIANGLE, data->GetCellType(3));
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        data->GetCellPoints(3, count, ids);
        EXPECT_EQ(std::vector<vtkIdType>({2, 6, 5}), std::vector<vtkIdType>(ids, ids + count));
        EXPECT_EQ(std::vector<double>({1.5, 2.25, 3.0, 4.5, 5.75, 6.0, 7.25}),
                  values(data->GetPointData(), "elevation"));
        EXPECT_EQ(VTK_DOUBLE, data->GetPointData()->GetArray("elevation")->GetDataType());
        EXPECT_EQ(std::vector<double>({4, 3, 2, 1}), values(data->GetCellData(), "cellcondition"));
        EXPECT_EQ(nullptr, data->GetCellData()->GetArray("unknown_cell"));
        EXPECT_EQ(0, temporaryFiles());
    }
}

TEST(VtkGridImportTest, DamagedOtherKindOrThreeDimensionalFilesLeaveTheGridUnchanged)
{
    QFile whole(vtkFile("structured-binary.vtk"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString damaged = testFolder().filePath("damaged.vtk");
    QFile cut(damaged);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() * 2 / 3));
    cut.close();

    const struct {
        const char* library;
        QString file;
        bool structured;
    } cases[] = {
        {"structuredgridvtkreader", damaged, true},
        {"structuredgridvtkreader", vtkFile("unstructured.vtk"), true},
        {"unstructuredgridvtkreader", vtkFile("structured-ascii.vtk"), false},
        {"structuredgridvtkreader", vtkFile("structured-3d.vtk"), true},
        {"structuredgridvtkreader", testFolder().filePath("missing.vtk"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QPluginLoader loader;
        auto* reader = loadPlugin<GridImporterI>(c.library, &loader);
        ASSERT_NE(nullptr, reader);
        std::unique_ptr<v4Grid> g;
        if (c.structured) {
            auto s = std::make_unique<v4Structured2dGrid>();
            s->setDimensions(2, 2);
            g = std::move(s);
        } else {
            g = std::make_unique<v4Unstructured2dGrid>();
            g->vtkData()->data()->GetPoints()->InsertNextPoint(1, 2, 3);
        }
        v4InputGrid grid(std::move(g));
        addAttributes(&grid);
        grid.allocateAttributes();
        vtkPointSet* data = grid.grid()->vtkData()->data();
        const std::vector<double> before = coordinates(data);
        bool ok = true;
        const QStringList boxes = withBoxesAnswered([&] { ok = reader->importGrid(&grid, c.file, "", nullptr); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(1, boxes.size());
        EXPECT_EQ(before, coordinates(grid.grid()->vtkData()->data()));
        EXPECT_EQ(std::vector<double>(before.size() / 3, 0.03), values(data->GetPointData(), "roughness"));
        EXPECT_EQ(0, temporaryFiles());
    }
}

namespace {

// The bytes of a file written by python3-vtk9.
QByteArray fileBytes(const char* name)
{
    QFile file(vtkFile(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Imports the bytes as a file into a grid of the reader's kind; tells whether
// the import succeeded and what boxes it showed.
bool importBytes(const char* library, const QByteArray& bytes, QStringList* boxes)
{
    const QString path = testFolder().filePath("mutant.vtk");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QPluginLoader loader;
    auto* reader = loadPlugin<GridImporterI>(library, &loader);
    EXPECT_NE(nullptr, reader);
    std::unique_ptr<v4Grid> g;
    if (QByteArray(library).startsWith("structured")) {
        g = std::make_unique<v4Structured2dGrid>();
    } else {
        g = std::make_unique<v4Unstructured2dGrid>();
    }
    v4InputGrid grid(std::move(g));
    addAttributes(&grid);
    bool ok = false;
    *boxes = withBoxesAnswered([&] { ok = reader && reader->importGrid(&grid, path, "", nullptr); });
    return ok;
}

} // namespace

// Files on which VTK's legacy readers crash, spin or give cells that name
// points the grid lacks: each ends in the error box and false.
TEST(VtkGridImportTest, DamagedFilesThatUpsetTheReaderAreRefused)
{
    const struct {
        const char* why;
        const char* file;
        const char* from;
        const char* to;
    } cases[] = {
        {"unknown type of a field array", "structured-ascii.vtk", "elevation 1 20 double", "elevation 1 20 Qouble"},
        {"letter in an integer array", "structured-ascii.vtk", "\n0 1 2 0 1 2", "\n0 Q 2 0 1 2"},
        {"least integer as point count", "structured-ascii.vtk", "POINTS 20", "POINTS -2147483648"},
        {"infinite dimension", "structured-ascii.vtk", "DIMENSIONS 5 4 1", "DIMENSIONS 5 inf 1"},
        {"dimensions without their points", "structured-binary.vtk", "DIMENSIONS 5 4 1", "DIMENSIONS 4 4 1"},
        {"type of the data set's field array", "unstructured-ascii.vtk", "TIME 1 1 double", "TIME 1 float double"},
        {"cell count --1", "unstructured-ascii.vtk", "CELLS 5 13", "CELLS --1 13"},
        {"cell list size -1e308", "unstructured-ascii-42.vtk", "CELLS 4 17", "CELLS 4 -1e308"},
        {"cell longer than the list", "unstructured-ascii-42.vtk", "\n3 2 6 5", "\n9 2 6 5"},
        {"field array line dropped", "unstructured-binary-42.vtk", "TIME 1 1 double\n", ""},
        {"least integer as file version", "unstructured.vtk", "Version 5.1", "Version -2147483648"},
        {"cell naming a missing point", "unstructured-ascii.vtk", "0 1 4 3 1 2", "0 1 4 7 1 2"},
        {"cell offsets that fall", "unstructured-ascii.vtk", "0 4 7 10 13", "0 4 -3 10 13"},
        {"triangle of four points", "unstructured-ascii.vtk", "CELL_TYPES 4\n9", "CELL_TYPES 4\n5"},
        {"two thousand million field arrays", "unstructured-ascii.vtk", "FIELD FieldData 1\nTIME",
         "FIELD FieldData 2147483647\nTIME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray bytes = fileBytes(c.file);
        ASSERT_TRUE(bytes.contains(c.from));
        bytes.replace(bytes.indexOf(c.from), static_cast<int>(strlen(c.from)), c.to);
        QStringList boxes;
        const char* library =
            QByteArray(c.file).startsWith("structured") ? "structuredgridvtkreader" : "unstructuredgridvtkreader";
        EXPECT_FALSE(importBytes(library, bytes, &boxes));
        ASSERT_EQ(1, boxes.size());
        EXPECT_TRUE(boxes[0].startsWith("Error: ")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith("mutant.vtk could not be read.")) << boxes[0].toStdString();
        EXPECT_EQ(0, temporaryFiles());
    }
    // An unstructured grid of points alone, as the reader leaves a cell list
    // that it gave up on, is no grid either.
    QStringList boxes;
    EXPECT_FALSE(importBytes("unstructuredgridvtkreader",
                             "# vtk DataFile Version 5.1\nvtk output\nASCII\nDATASET UNSTRUCTURED_GRID\n"
                             "POINTS 3 double\n0 0 0 1 0 0 0 1 0\n",
                             &boxes));
    EXPECT_EQ(1, boxes.size());
}

// Seeded byte flips, cuts and dropped or doubled lines of every kind of file:
// each import either succeeds without a box or fails with one.
TEST(VtkGridImportTest, MutatedFilesEndInAResult)
{
    std::mt19937 random(86);
    for (const char* name : {"structured-ascii.vtk", "structured-scalars-binary.vtk", "unstructured.vtk",
                             "unstructured-ascii-42.vtk", "unstructured-binary-42.vtk"}) {
        const QByteArray good = fileBytes(name);
        const char* library =
            QByteArray(name).startsWith("structured") ? "structuredgridvtkreader" : "unstructuredgridvtkreader";
        for (int n = 0; n < 20; ++n) {
            QByteArray bytes = good;
            auto at = [&](int size) { return static_cast<int>(random() % static_cast<unsigned>(size)); };
            switch (n % 4) {
            case 0: bytes[at(bytes.size())] = static_cast<char>(random()); break;
            case 1: bytes.truncate(at(bytes.size())); break;
            case 2:
            case 3: {
                QList<QByteArray> lines = bytes.split('\n');
                const int line = at(lines.size());
                if (n % 4 == 2) {
                    lines.removeAt(line);
                } else {
                    lines.insert(line, lines[line]);
                }
                bytes = lines.join('\n');
            }
            }
            SCOPED_TRACE(std::string(name) + " mutant " + std::to_string(n));
            QStringList boxes;
            const bool ok = importBytes(library, bytes, &boxes);
            EXPECT_EQ(ok ? 0 : 1, boxes.size());
            EXPECT_EQ(0, temporaryFiles());
        }
    }
}
