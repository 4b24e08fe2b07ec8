/*
 * Checks the conversion on a disc of many triangles, on a hand-made square and on an empty TIN.
 * The helpers build the surfaces and wrap the raw result in a smart pointer, and the tests compare
 * point indices, coordinates and marks with the source triangles. The disc is also written to disk
 * and examined by a separate Python script, so the arrays must hold together outside this process
 * too.
 */
#include "tinvtk/TinToVtk.h"

#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkXMLPolyDataWriter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace fs = std::filesystem;
using tin::core::Point;
using tin::core::Tin;
using tinvtk::TinToVtk;

namespace {

// A disc of radius 100 on rings of points, elevation varying over it.
Tin discTin()
{
    // One centre point and rings of 8, 16 up to 48 points make 169 in all.
    tin::core::PointSet set;
    set.addPoint(Point(0, 0, 10));
    for (int ring = 1; ring <= 6; ++ring) {
        const int n = 8 * ring;
        for (int k = 0; k < n; ++k) {
            // The shift grows with the ring just as n does, so every ring starts at the same
            // angle, 22.5 degrees. Ring 1 gives 0.5 / 8 of a turn and ring 2 gives 1 / 16.
            const double a = 2 * M_PI * (k + 0.5 * ring) / n;
            const double x = ring * 100.0 / 6 * std::cos(a), y = ring * 100.0 / 6 * std::sin(a);
            set.addPoint(Point(x, y, 10 + 0.03 * x - 0.02 * y + 0.001 * x * y));
        }
    }
    return tin::util::PointSetToTin::convertCleanPointSet(set, false, false);
}

// The same triangles over fresh points moved up by dz.
Tin raised(const Tin& tin, double dz)
{
    // Keyed by the source point so that neighbouring triangles go on sharing corners; copying per
    // triangle would tear the surface into loose pieces.
    std::map<const Point*, std::shared_ptr<Point>> moved;
    auto copy = [&](const std::shared_ptr<Point>& p) {
        // A first lookup inserts a null pointer, which is the sign that the copy has still to be
        // made.
        auto& m = moved[p.get()];
        if (!m) m = std::make_shared<Point>(p->x(), p->y(), p->elevation() + dz);
        return m;
    };
    Tin out;
    for (const auto& t : tin.allTriangles()) out.addTriangle(copy(t->point(0)), copy(t->point(1)), copy(t->point(2)));
    return out;
}

// Counts distinct Point objects used by triangles, the same identity by which the converter hands
// out indices.
int vertexCount(const Tin& tin)
{
    std::set<const Point*> v;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) v.insert(t->point(i).get());
    }
    return static_cast<int>(v.size());
}

vtkSmartPointer<vtkPolyData> convert(const Tin& tin, const Tin& reference)
{
    vtkSmartPointer<vtkPolyData> poly;
    // Adopts the one reference the converter returns; a plain assignment would add a second and
    // the object would never be freed.
    poly.TakeReference(TinToVtk::toVtkPolyData(tin, reference));
    return poly;
}

} // namespace

// Written with VTK's writer and read back by python3-vtk9.
TEST(TinToVtk, DiscAsReadByVtk)
{
    const Tin disc = discTin();
    const int vertices = vertexCount(disc);
    ASSERT_GT(vertices, 150);
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/tinvtk_test_XXXXXX";
    const fs::path root = mkdtemp(pattern);

    // Each mark describes the disc as seen from the reference: lowering the reference by 1 puts
    // the disc above it, while a shift of 1e-9 stays inside the 1e-8 tolerance.
    const struct {
        const char* name;
        Tin reference;
        int mark;
    } cases[] = {{"lowered", raised(disc, -1), 1}, {"raised", raised(disc, 1e-9), 0}, {"itself", disc, 0}};
    // The same disc is converted three times, so this also covers ids left over from the previous
    // round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto poly = convert(disc, c.reference);
        const fs::path file = root / (std::string(c.name) + ".vtp");
        auto writer = vtkSmartPointer<vtkXMLPolyDataWriter>::New();
        writer->SetFileName(file.c_str());
        writer->SetInputData(poly);
        ASSERT_EQ(1, writer->Write());
        // The script receives the file, the expected point count and the expected mark, and
        // reports success through exit status 0.
        const std::string command = "/usr/bin/python3 " KELPA_TEST_DATA_DIR "/check_polydata.py " + file.string() +
                                    " " + std::to_string(vertices) + " " + std::to_string(c.mark);
        EXPECT_EQ(0, std::system(command.c_str()));

        // Every vertex carries its point index; cells follow the triangles' own order.
        std::set<int> ids;
        for (const auto& t : disc.allTriangles()) {
            for (int i = 0; i < 3; ++i) {
                const auto& p = t->point(i);
                ids.insert(p->id());
                double x[3];
                poly->GetPoint(p->id(), x);
                // Exact comparison is right here, as coordinates are copied as doubles with no
                // arithmetic.
                EXPECT_EQ(p->x(), x[0]);
                EXPECT_EQ(p->elevation(), x[2]);
            }
        }
        // Taken together, the count, the smallest and the largest id prove that the indices run
        // from 0 to vertices - 1 without gaps.
        EXPECT_EQ(vertices, static_cast<int>(ids.size()));
        EXPECT_EQ(0, *ids.begin());
        EXPECT_EQ(vertices - 1, *ids.rbegin());
    }
    fs::remove_all(root);
}

TEST(TinToVtk, MarksAgainstReferences)
{
    // Two triangles of a unit square at height 5; the reference covers the lower-right one only.
    Tin tin;
    auto a = std::make_shared<Point>(0.0, 0.0, 5.0), b = std::make_shared<Point>(1.0, 0.0, 5.0);
    auto c = std::make_shared<Point>(1.0, 1.0, 5.0), d = std::make_shared<Point>(0.0, 1.0, 5.0);
    const auto lowerRight = tin.addTriangle(a, b, c);
    tin.addTriangle(a, c, d);
    // The square lies at 5, so references at 4 and 6 give differences of 1 and -1, and those 1e-9
    // away count as level.
    const struct {
        double referenceHeight;
        int lowerRightMark;
    } cases[] = {{4.0, 1}, {6.0, -1}, {5.0 + 1e-9, 0}, {5.0 - 1e-9, 0}};
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.referenceHeight);
        Tin reference;
        // This triangle covers the side where y is at most x. The square's other half has its
        // interior where y is greater than x, so its mark stays 0 at any reference height.
        reference.addTriangle(std::make_shared<Point>(-1.0, -1.0, c2.referenceHeight),
                              std::make_shared<Point>(3.0, -1.0, c2.referenceHeight),
                              std::make_shared<Point>(3.0, 3.0, c2.referenceHeight));
        const auto poly = convert(tin, reference);
        ASSERT_EQ(2, poly->GetNumberOfCells());
        // The cast yields null if the array is absent or of another type, so the assertion below
        // checks both name and type.
        auto* marks = vtkIntArray::SafeDownCast(poly->GetCellData()->GetArray("addorsub"));
        ASSERT_NE(nullptr, marks);
        int cell = 0;
        for (const auto& t : tin.allTriangles()) {
            // Marks are stored in the order of allTriangles(), which lets a running cell number
            // pair them with the triangles.
            EXPECT_EQ(t == lowerRight ? c2.lowerRightMark : 0, marks->GetValue(cell)) << "cell " << cell;
            ++cell;
        }
    }
}

// With no triangles the named arrays must still exist, with zero tuples, so that readers can look
// them up without a special case.
TEST(TinToVtk, EmptyTinGivesEmptyArrays)
{
    const auto poly = convert(Tin(), discTin());
    EXPECT_EQ(0, poly->GetNumberOfPoints());
    EXPECT_EQ(0, poly->GetNumberOfCells());
    ASSERT_NE(nullptr, vtkDoubleArray::SafeDownCast(poly->GetPointData()->GetArray("elevation")));
    ASSERT_NE(nullptr, vtkIntArray::SafeDownCast(poly->GetCellData()->GetArray("addorsub")));
    EXPECT_EQ(0, poly->GetPointData()->GetArray("elevation")->GetNumberOfTuples());
    EXPECT_EQ(0, poly->GetCellData()->GetArray("addorsub")->GetNumberOfTuples());
    // The smart pointer holds the only reference, which shows that the converter kept none for
    // itself.
    EXPECT_EQ(1, poly->GetReferenceCount());
}
