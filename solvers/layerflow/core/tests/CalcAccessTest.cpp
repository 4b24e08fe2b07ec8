// The calculation-file reads shared by the readers: missing keys leave the
// destination alone, and no read writes more than the caller holds.
#include "layerflow/core/CalcAccess.h"

#include "layerflow/testsupport/CaseFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using layerflow::CalcAccess;
using lftest::CalcFile;
using lftest::Location;
using lftest::Scope;

namespace {

// Gives each test a freshly written and opened case file. ier_ is handed to CalcAccess, which
// reports failures through it, so the tests read it after their calls.
class CalcAccessTest : public lftest::CaseTest {
protected:
    void SetUp() override
    {
        lftest::CaseTest::SetUp();
        const std::string p = lftest::writeCase(path(), [](CalcFile& f) {
            // Four nodes, two triangles.
            f.writeUnstructuredGrid2d({0, 1, 1, 0}, {0, 0, 1, 1}, {1, 2, 3, 1, 3, 4});
            f.writeInteger(Scope::top(), "N", 7);
            f.writeString(Scope::top(), "NAME", "a name");
            f.writeFunctional(Scope::top(), "SERIES", {{"t", {0, 10, 20}}, {"v", {1, 2, 3}}});
            // Zone 1 has K but no TAB, which lets a test read a missing table of an existing zone.
            f.writeInteger(Scope::complex("ZONE", 1), "K", 0);
            f.writeInteger(Scope::complex("ZONE", 2), "K", 5);
            f.writeFunctional(Scope::complex("ZONE", 2), "TAB", {{"x", {4, 5}}});
            // Index 1 is the only BND written; the reads of index 2 are the missing case.
            f.writeBcNodes("BND", 1, {2, 3});
            f.writeReal(Scope::bc("BND", 1), "Q", 1.5);
            f.writeGridAttribute("ZONE", Location::Node, std::vector<int>{1, 2, 2, 1});
        });
        open_ = std::make_unique<lftest::OpenCase>(p);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a file
        // that did not open.
        ASSERT_EQ(open_->ier, 0);
        fid_ = open_->fid;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the open case is destroyed before the base class tears down.
        open_.reset();
        lftest::CaseTest::TearDown();
    }

    std::unique_ptr<lftest::OpenCase> open_;
    int fid_ = 0;
    int ier_ = 0;
};

} // namespace

TEST_F(CalcAccessTest, ValuesAndMissingKeys)
{
    CalcAccess calc(fid_, ier_);
    // The starting values differ from those in the file, so a destination left alone can be told
    // from one written to.
    std::int32_t n = -1, missing = -1, k = -1;
    double q = -1.0, noQ = -1.0;
    std::string name = "x", noName = "keep";
    calc.integer("N", n);
    calc.integer("NONE", missing);
    calc.text("NAME", name);
    calc.text("NO_NAME", noName);
    calc.complexInteger("ZONE", 2, "K", k);
    calc.bcReal("BND", 1, "Q", q);
    // Has to stay the last read before the check of ier_, which expects the failure of this call.
    calc.bcReal("BND", 2, "Q", noQ);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(name, "a name");
    EXPECT_EQ(noName, "keep");
    EXPECT_EQ(k, 5);
    EXPECT_EQ(q, 1.5);
    EXPECT_EQ(noQ, -1.0);
    EXPECT_NE(ier_, 0); // the last read failed
    EXPECT_EQ(calc.bcIndices("BND", 1), (std::vector<std::int32_t>{2, 3}));
    EXPECT_TRUE(calc.bcIndices("BND", 2).empty());
}

TEST_F(CalcAccessTest, ColumnsStayWithinTheCallersRows)
{
    CalcAccess calc(fid_, ier_);
    std::vector<double> two(2, -1.0), three(3, -1.0), none(3, -1.0);
    // The result is the row count in the file, 3, not the number of rows copied, so a caller can
    // see that its buffer is too short.
    EXPECT_EQ(calc.functional("SERIES", "v", two.data(), 2), 3); // longer than the buffer: not read
    EXPECT_EQ(two, (std::vector<double>{-1.0, -1.0}));
    EXPECT_EQ(calc.functional("SERIES", "v", three.data(), 3), 3);
    EXPECT_EQ(three, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(calc.functional("MISSING", "v", none.data(), 3), 0);
    EXPECT_EQ(none, (std::vector<double>{-1.0, -1.0, -1.0}));

    // Exactly the rows asked for: padded with 0, or cut.
    EXPECT_EQ(calc.complexColumn("ZONE", 2, "TAB", "x", 3), (std::vector<double>{4, 5, 0}));
    EXPECT_EQ(calc.complexColumn("ZONE", 2, "TAB", "x", 1), (std::vector<double>{4}));
    // A missing table still gives the rows asked for, here two zeros, so the result alone does not
    // tell it from a table of zeros.
    EXPECT_EQ(calc.complexColumn("ZONE", 1, "TAB", "x", 2), (std::vector<double>{0, 0}));

    std::vector<double> one(1, -1.0);
    // Unlike complexColumn, which cuts the same table to one row, this read leaves the buffer
    // alone and sets the error.
    calc.complexFunctional("ZONE", 2, "TAB", "x", one.data(), 1); // two rows do not fit one
    EXPECT_EQ(one[0], -1.0);
    EXPECT_NE(ier_, 0);
}

TEST_F(CalcAccessTest, GridReadsNeedTheGridsCount)
{
    CalcAccess calc(fid_, ier_);
    EXPECT_EQ(calc.gridNodeCount(), 4);
    std::vector<std::int32_t> zones(8, -1);
    // A count that differs from the grid's writes nothing, not even the first three values.
    calc.nodeGroups("ZONE", zones.data(), 3); // the grid has 4 nodes
    EXPECT_EQ(zones, std::vector<std::int32_t>(8, -1));
    calc.nodeGroups("ZONE", zones.data(), 4);
    // The buffer is longer than the grid's four nodes, so the trailing -1 entries show that the
    // read stops at the count.
    EXPECT_EQ(zones, (std::vector<std::int32_t>{1, 2, 2, 1, -1, -1, -1, -1}));
    std::vector<std::int32_t> tri(6, 0);
    calc.triangles(tri.data(), 2);
    // Three node numbers per triangle, one triangle after the other, counted from 1.
    EXPECT_EQ(tri, (std::vector<std::int32_t>{1, 2, 3, 1, 3, 4}));
}
