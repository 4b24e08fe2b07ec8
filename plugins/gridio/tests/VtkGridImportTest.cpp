/*
 * Runs the structured and the unstructured grid reader plugin on legacy VTK files and checks what
 * reaches the grid and what the user is told. Python scripts write the input files on first use;
 * damaged variants are made by editing those bytes and saving them in the test folder. Imports run
 * inside withBoxesAnswered, which gives the boxes shown, and the tests tie these to the result: no
 * box with true, one box with false. importIntoHeldGrid starts from a grid with content and also
 * checks that a refused file leaves it alone, while importBytes looks only at result and boxes.
 */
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
    // The initialiser of a static local runs on the first call only, so the script runs once and
    // later calls merely build a path. If the script fails, the failure is recorded in whichever
    // test asked first; later tests just find their files absent.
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
    // The name, together with node or cell, ties an attribute to an array of the file; the last
    // argument is the default that fills the attribute when the file has no such array.
    grid->addAttribute(std::make_unique<A>("elevation", A::Node, VTK_DOUBLE, 0));
    grid->addAttribute(std::make_unique<A>("cellcondition", A::Cell, VTK_INT, 1));
    grid->addAttribute(std::make_unique<A>("roughness", A::Node, VTK_DOUBLE, 0.03));
}

// Takes the first component of each tuple. A missing array gives an empty vector, so a comparison
// with expected values fails with a message instead of dereferencing null.
std::vector<double> values(vtkDataSetAttributes* data, const char* name)
{
    std::vector<double> result;
    vtkDataArray* array = data->GetArray(name);
    for (vtkIdType i = 0; array && i < array->GetNumberOfTuples(); ++i) result.push_back(array->GetComponent(i, 0));
    return result;
}

// Flattens the points to x, y, z, x, y, z and so on, in node order; the size is thus three times
// the number of nodes.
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

// Counts the plain files directly in the temporary folder, not those in folders below it. The
// checks for 0 therefore need a temporary folder that holds no plain files when the test starts.
int temporaryFiles() { return QDir(QDir::tempPath()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(); }

// Imports the file into a grid that holds 2 x 2 nodes (structured) or one
// node (unstructured) and the attributes of addAttributes, or none; gives the
// boxes and expects the grid untouched when the import fails.
bool importIntoHeldGrid(const QString& file, bool structured, bool attributes, QStringList* boxes)
{
    QPluginLoader loader;
    auto* reader =
        loadPlugin<GridImporterI>(structured ? "structuredgridvtkreader" : "unstructuredgridvtkreader", &loader);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns bool. The import below tests reader for null for the same reason.
    EXPECT_NE(nullptr, reader);
    std::unique_ptr<v4Grid> g;
    if (structured) {
        auto s = std::make_unique<v4Structured2dGrid>();
        s->setDimensions(2, 2);
        g = std::move(s);
    } else {
        g = std::make_unique<v4Unstructured2dGrid>();
        // One node away from the origin, so that a cleared or replaced point list differs from the
        // coordinates noted before the import.
        g->vtkData()->data()->GetPoints()->InsertNextPoint(1, 2, 3);
    }
    v4InputGrid grid(std::move(g));
    if (attributes) addAttributes(&grid);
    // Nodes and attributes must be in place by now: the check after a failed import expects one
    // roughness of 0.03 for each node held.
    grid.allocateAttributes();
    vtkPointSet* data = grid.grid()->vtkData()->data();
    const std::vector<double> before = coordinates(data);
    bool ok = false;
    *boxes = withBoxesAnswered([&] { ok = reader && reader->importGrid(&grid, file, "", nullptr); });
    if (!ok) {
        // The data set is fetched from the grid again, so that one swapped in by the import would
        // be the one compared.
        EXPECT_EQ(before, coordinates(grid.grid()->vtkData()->data()));
        if (attributes) {
            // Three coordinates belong to a node: the 2 x 2 grid has 12 / 3 = 4 values of
            // roughness, the unstructured one 3 / 3 = 1.
            EXPECT_EQ(std::vector<double>(before.size() / 3, 0.03), values(data->GetPointData(), "roughness"));
        }
    }
    // Holds after success and failure alike: an import must remove whatever temporary files it
    // makes.
    EXPECT_EQ(0, temporaryFiles());
    return ok;
}

} // namespace

TEST(VtkGridImportTest, StructuredFilesInAsciiAndBinary)
{
    QPluginLoader loader;
    auto* reader = loadPlugin<GridImporterI>("structuredgridvtkreader", &loader);
    ASSERT_NE(nullptr, reader);
    for (const char* name : {"structured-ascii.vtk", "structured-binary.vtk", "structured-scalars-ascii.vtk",
                             "structured-scalars-binary.vtk"}) {
        SCOPED_TRACE(name);
        // A new grid for each file, so that no values of the previous file can satisfy the checks.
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
        // Nodes run along i first, so node k is 5 * j + i. Node 7 has i = 2 and j = 1, which gives
        // x = 100.25 + 3 + 0.1 = 103.35, y = 202.5 and an elevation of 0.5 * 7 - 1.25 = 2.25. The
        // comparison has no tolerance: regrouping these sums could round differently and fail.
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 5; ++i)
                expected.insert(expected.end(), {100.25 + 1.5 * i + 0.1 * j, 200.5 + 2.0 * j, 0});
        }
        for (int k = 0; k < 20; ++k) elevation.push_back(0.5 * k - 1.25);
        EXPECT_EQ(expected, coordinates(data));
        EXPECT_EQ(elevation, values(data->GetPointData(), "elevation"));
        // 5 x 4 nodes enclose 4 x 3 = 12 cells, whose values are the cell number modulo 3.
        EXPECT_EQ(std::vector<double>({0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}),
                  values(data->GetCellData(), "cellcondition"));
        // No file has this array, so all 20 nodes must hold the attribute's default.
        EXPECT_EQ(std::vector<double>(20, 0.03), values(data->GetPointData(), "roughness"));
        // Only arrays that match an attribute are taken over, and only on their own side:
        // "elevation" belongs to the nodes and must not turn up at the cells.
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
        // The offsets 0.125 and -0.375 are exact in binary, so the sums carry no rounding and can
        // be compared with ==, in text files too. The first node is (0.125, -0.375, 0).
        const double xy[][2] = {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}, {30, 5}};
        for (const auto& p : xy) expected.insert(expected.end(), {p[0] + 0.125, p[1] - 0.375, 0});
        EXPECT_EQ(expected, coordinates(data));
        // Stops the test here if the count is wrong, since cell 3 is read below.
        ASSERT_EQ(4, data->GetNumberOfCells());
        EXPECT_EQ(VTK_QUAD, data->GetCellType(0));
        EXPECT_EQ(VTK_TRIANGLE, data->GetCellType(3));
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        data->GetCellPoints(3, count, ids);
        // Both the ids and their order matter: the triangle joins the nodes 2, 6 and 5, numbered
        // from 0 as in xy, and another order could turn its orientation round.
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
    // Keeps the first two thirds: the file starts like a good one and then breaks off. The product
    // is taken before the division, so 1000 bytes would leave 666.
    cut.write(bytes.left(bytes.size() * 2 / 3));
    // QFile buffers its writes; closing brings them to disk before the importer opens the same
    // path.
    cut.close();

    // In turn: a file cut short, each kind of grid given to the reader of the other kind, a grid
    // with a third dimension, and a path at which no file was written.
    const struct {
        QString file;
        bool structured;
    } cases[] = {
        {damaged, true},
        {vtkFile("unstructured.vtk"), true},
        {vtkFile("structured-ascii.vtk"), false},
        {vtkFile("structured-3d.vtk"), true},
        {testFolder().filePath("missing.vtk"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QStringList boxes;
        // With attributes, importIntoHeldGrid also compares roughness after the failure, not only
        // the coordinates.
        EXPECT_FALSE(importIntoHeldGrid(c.file, c.structured, true, &boxes));
        EXPECT_EQ(1, boxes.size());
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
    // All calls share this path, and the test of the error text relies on its name. Truncate drops
    // the previous content, so a short file does not keep the tail of a longer one.
    const QString path = testFolder().filePath("mutant.vtk");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QPluginLoader loader;
    auto* reader = loadPlugin<GridImporterI>(library, &loader);
    EXPECT_NE(nullptr, reader);
    std::unique_ptr<v4Grid> g;
    // "unstructuredgridvtkreader" contains "structured" but does not start with it, so the prefix
    // tells the two readers apart. The grid must be of the reader's kind, or the import would fail
    // for that reason and not because of the bytes.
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
    // How the numbers hang together: dimensions 5 4 1 need 20 points, 4 4 1 only 16. In version
    // 5.1 "CELLS 5 13" announces five offsets and 13 point ids; the offsets 0 4 7 10 13 cut out
    // cells of 4, 3, 3 and 3 points. In version 4.2 "CELLS 4 17" means four cells and 17 numbers,
    // the 13 ids plus one length per cell. Seven nodes have the ids 0 to 6, so 7 names none. Cell
    // type 9 is a quadrilateral, 5 a triangle.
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
        // If the script's output changes and the text is gone, the case must stop here: there
        // would be nothing to replace and no damage to test.
        ASSERT_TRUE(bytes.contains(c.from));
        // Replaces the first match only, by position and length; the new text may be longer,
        // shorter or empty, as for the dropped line.
        bytes.replace(bytes.indexOf(c.from), static_cast<int>(strlen(c.from)), c.to);
        QStringList boxes;
        const char* library =
            QByteArray(c.file).startsWith("structured") ? "structuredgridvtkreader" : "unstructuredgridvtkreader";
        EXPECT_FALSE(importBytes(library, bytes, &boxes));
        // Must stop the case on a wrong count, because boxes[0] is read next.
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
    // The standard fixes the sequence of mt19937 for a given seed, so a failing mutant comes back
    // on the next run. All files draw from this one generator: changing the list, the number of
    // rounds or the draws per round changes the mutants that follow.
    std::mt19937 random(86);
    for (const char* name : {"structured-ascii.vtk", "structured-scalars-binary.vtk", "unstructured.vtk",
                             "unstructured-ascii-42.vtk", "unstructured-binary-42.vtk"}) {
        const QByteArray good = fileBytes(name);
        const char* library =
            QByteArray(name).startsWith("structured") ? "structuredgridvtkreader" : "unstructuredgridvtkreader";
        for (int n = 0; n < 20; ++n) {
            QByteArray bytes = good;
            // Gives an index from 0 to size - 1; size must not be 0. A plain remainder is the same
            // with every standard library, which the standard's distributions do not promise.
            auto at = [&](int size) { return static_cast<int>(random() % static_cast<unsigned>(size)); };
            // Twenty rounds give five mutants of each kind; n = 6, for example, has the remainder
            // 2 and drops a line.
            switch (n % 4) {
            case 0: bytes[at(bytes.size())] = static_cast<char>(random()); break;
            // Leaves 0 to size - 1 bytes, so at least the last byte goes and the file may end up
            // empty.
            case 1: bytes.truncate(at(bytes.size())); break;
            case 2:
            case 3: {
                // In binary files a "line" is simply the run between two bytes of value 10.
                // Splitting and joining at the same byte keeps everything but the chosen line as
                // it was.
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
            // Either outcome is right, since a changed byte may be harmless or even equal to the
            // old one; what must agree is the result and the number of boxes.
            EXPECT_EQ(ok ? 0 : 1, boxes.size());
            EXPECT_EQ(0, temporaryFiles());
        }
    }
}

namespace {

// The files of write_nonfinite_vtk.py, once per test program.
QString nonFiniteFile(const std::string& name)
{
    // Works like the folder in vtkFile: the script runs on the first call only.
    static const QString folder = [] {
        const QString f = testFolder().filePath("nonfinite");
        QDir().mkpath(f);
        EXPECT_EQ(0, runCommand("/usr/bin/python3 " KELPA_SOURCE_DIR "/plugins/gridio/tests/write_nonfinite_vtk.py '" +
                                f.toStdString() + "'"));
        return f;
    }();
    return QDir(folder).filePath(QString::fromStdString(name));
}

// Kind, file version (5.1 or 4.2) and encoding. The tests append place and value to get a file
// name and read the kind from the start of the entry, so both parts of the pattern must stay.
const char* const GRID_FILES[] = {"structured-51-ascii",   "structured-51-binary",  "structured-42-ascii",
                                  "structured-42-binary",  "unstructured-51-ascii", "unstructured-51-binary",
                                  "unstructured-42-ascii", "unstructured-42-binary"};

// What the box tells after the file name, for the first non-finite value of
// each place in write_nonfinite_vtk.py (y of node 7, "elevation" at node 7,
// "cellcondition" at cell 3).
std::string expectedDetail(const std::string& place, const std::string& value)
{
    // Only y is replaced; 12 and 0.5 are the finite x and z of node 7. The place "coordinate" with
    // "-inf" ends in "(12, -inf, 0.5).".
    if (place == "coordinate") return "the coordinates of node 7 are not finite (12, " + value + ", 0.5).";
    if (place == "node") return "the value of \"elevation\" at node 7 is not finite (" + value + ").";
    return "the value of \"cellcondition\" at cell 3 is not finite (" + value + ").";
}

// The box shows the whole path with the platform's separators, so the expected text has to convert
// it too.
std::string refusal(const QString& file, const std::string& detail)
{
    return "Error: " + QDir::toNativeSeparators(file).toStdString() + " could not be read: " + detail;
}

using PlaceAndValue = std::tuple<std::string, std::string>;

class VtkNonFiniteTest : public ::testing::TestWithParam<PlaceAndValue> {};

} // namespace

// The coordinates, a node array and a cell array that the grid takes, in
// text and binary files of both kinds and both file versions: refused with
// the same box, naming the first node or cell and its value.
TEST_P(VtkNonFiniteTest, RefusedInTextAndBinaryNamingTheFirstNode)
{
    const auto& [place, value] = GetParam();
    for (const char* grid : GRID_FILES) {
        SCOPED_TRACE(grid);
        // A negative value brings its own hyphen: "structured-51-ascii", "node" and "-inf" give
        // "structured-51-ascii-node--inf.vtk".
        const QString file = nonFiniteFile(std::string(grid) + "-" + place + "-" + value + ".vtk");
        QStringList boxes;
        EXPECT_FALSE(importIntoHeldGrid(file, QByteArray(grid).startsWith("structured"), true, &boxes));
        ASSERT_EQ(1, boxes.size());
        EXPECT_EQ(refusal(file, expectedDetail(place, value)), boxes[0].toStdString());
    }
}

// Three places times three values make nine tests, each of which goes through all of GRID_FILES.
INSTANTIATE_TEST_SUITE_P(PlacesAndValues, VtkNonFiniteTest,
                         ::testing::Combine(::testing::Values<std::string>("coordinate", "node", "cell"),
                                            ::testing::Values<std::string>("nan", "inf", "-inf")),
                         [](const ::testing::TestParamInfo<PlaceAndValue>& p) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ from each other, so the sign is spelled out: "cell" with
                             // "-inf" becomes "cell_minusinf".
                             std::string value = std::get<1>(p.param);
                             if (value[0] == '-') value = "minus" + value.substr(1);
                             return std::get<0>(p.param) + "_" + value;
                         });

// Other spellings of the same values in text (any case, a sign, a number
// beyond the range of doubles) give the same box.
TEST(VtkGridImportTest, TextSpellingsOfNonFiniteCoordinatesGiveTheSameBox)
{
    // value picks the file and is what the box must show; spelling is what the file then holds.
    // 1e400 and -1.5e+309 lie beyond the largest double, about 1.8e308, and count as infinite. The
    // sign of "-nan" is not shown.
    const struct {
        const char* value;
        const char* spelling;
    } cases[] = {
        {"nan", "NaN"},   {"nan", "-nan"},       {"nan", "NAN"},        {"inf", "Infinity"},
        {"inf", "+inf"},  {"inf", "1e400"},      {"inf", "INF"},        {"-inf", "-1e400"},
        {"-inf", "-Inf"}, {"-inf", "-infinity"}, {"-inf", "-1.5e+309"},
    };
    for (const char* grid : {"structured-51-ascii", "unstructured-42-ascii"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(grid) + " " + c.spelling);
            QFile written(nonFiniteFile(std::string(grid) + "-coordinate-" + c.value + ".vtk"));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            QByteArray bytes = written.readAll();
            // The value stands at the start of a line or after a blank.
            for (const char* before : {" ", "\n"}) {
                bytes.replace(QByteArray(before) + c.value + " ", QByteArray(before) + c.spelling + " ");
            }
            // Without a replacement the file would still give the expected box, and the case would
            // pass without having tried its spelling.
            ASSERT_TRUE(bytes.contains(c.spelling));
            const QString file = testFolder().filePath("spelling.vtk");
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
            out.close();
            QStringList boxes;
            EXPECT_FALSE(importIntoHeldGrid(file, QByteArray(grid).startsWith("structured"), true, &boxes));
            ASSERT_EQ(1, boxes.size());
            EXPECT_EQ(refusal(file, expectedDetail("coordinate", c.value)), boxes[0].toStdString());
        }
    }
}

// Non-finite values in arrays that the grid does not take leave the import
// alone: every file holds nan in "unknown_node", these also in "elevation",
// and the grid has no attribute of either name.
TEST(VtkGridImportTest, NonFiniteValuesOfArraysTheGridLacksAreIgnored)
{
    for (const char* grid : GRID_FILES) {
        SCOPED_TRACE(grid);
        QStringList boxes;
        // The grid gets no attributes here (false). With them, VtkNonFiniteTest expects these same
        // files to be refused because of "elevation".
        EXPECT_TRUE(importIntoHeldGrid(nonFiniteFile(std::string(grid) + "-node-nan.vtk"),
                                       QByteArray(grid).startsWith("structured"), false, &boxes));
        EXPECT_TRUE(boxes.isEmpty());
    }
}
