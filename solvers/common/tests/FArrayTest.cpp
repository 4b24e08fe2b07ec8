#include "solver/FArray.h"

#include <gtest/gtest.h>

using solver::FArray;

TEST(FArrayTest, FirstIndexFastestAndOneBased)
{
    FArray<int, 3> a(2, 3, 4);
    EXPECT_EQ(a.size(), 24);
    EXPECT_EQ(a.extent(1), 2);
    EXPECT_EQ(a.extent(3), 4);
    a(1, 1, 1) = 10;
    a(2, 1, 1) = 11;
    a(1, 2, 1) = 12;
    a(1, 1, 2) = 13;
    a(2, 3, 4) = 99;
    EXPECT_EQ(a.data()[0], 10);
    EXPECT_EQ(a.data()[1], 11);
    EXPECT_EQ(a.data()[2], 12);
    EXPECT_EQ(a.data()[6], 13);
    EXPECT_EQ(a.data()[23], 99);
    EXPECT_EQ(a.bytes(), 24 * sizeof(int));
}

TEST(FArrayTest, FiveDimensionsAndValueInitialised)
{
    FArray<double, 5> a;
    EXPECT_FALSE(a.allocated());
    a.allocate(2, 2, 2, 2, 3);
    EXPECT_TRUE(a.allocated());
    for (double v : a) EXPECT_EQ(v, 0.0);
    a(2, 2, 2, 2, 3) = 1.5;
    EXPECT_EQ(a.data()[a.size() - 1], 1.5);
    a.fill(2.0);
    EXPECT_EQ(a(1, 2, 1, 2, 1), 2.0);
}

TEST(FArrayTest, NegativeExtentGivesEmptyDimension)
{
    FArray<int, 2> a(-3, 5);
    EXPECT_TRUE(a.allocated());
    EXPECT_EQ(a.extent(1), 0);
    EXPECT_EQ(a.size(), 0);
}

TEST(FArrayTest, OutOfBoundsIndexThrows)
{
    FArray<int, 2> a(3, 2);
    EXPECT_THROW(a(0, 1), std::out_of_range);
    EXPECT_THROW(a(4, 1), std::out_of_range);
    EXPECT_THROW(a(1, 3), std::out_of_range);
    EXPECT_NO_THROW(a(3, 2));
    FArray<int, 1> empty;
    EXPECT_THROW(empty(1), std::out_of_range);
}

TEST(FArrayTest, AbsurdSizeIsRefusedWithClearMessage)
{
    FArray<double, 3> a(2, 2, 2);
    try {
        a.allocate(100000000, 100000000, 100);
        FAIL() << "no exception";
    } catch (const solver::ArrayAllocationError& e) {
        EXPECT_NE(std::string(e.what()).find("(100000000, 100000000, 100)"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(a.allocated());
    // A product that overflows 64 bits is refused too, not wrapped.
    FArray<char, 5> b;
    EXPECT_THROW(b.allocate(1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20), solver::ArrayAllocationError);
    // A zero extent makes any other extent harmless.
    EXPECT_NO_THROW(b.allocate(0, 1 << 30, 1 << 30, 1 << 30, 1 << 30));
    EXPECT_EQ(b.size(), 0);
}

TEST(FArrayTest, DeallocateForgetsShape)
{
    FArray<int, 2> a(3, 3);
    a.deallocate();
    EXPECT_FALSE(a.allocated());
    EXPECT_EQ(a.size(), 0);
    EXPECT_THROW(a(1, 1), std::out_of_range);
}
