/*
 * Checks the layout, zeroing, bounds, size limits and ownership of FArray. Element order is read
 * through data(), which shows the storage behind the one-based indices. Zeroing is checked both by
 * value and by counting the pages still resident after zero(). Views, copies and moves are told
 * apart by writing through one array and reading through the other.
 */
#include "solver/FArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using solver::FArray;

// With extents 2, 3, 4 the offset is (i-1) + 2*(j-1) + 6*(k-1), so (1,1,2) lies at 6 and (2,3,4)
// at 1 + 4 + 18 = 23.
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

TEST(FArrayTest, EveryAllocationIsZeroOnMemoryUsedBefore)
{
    // Small blocks come back from the heap with what an earlier array left
    // in them, large ones fresh from the system: both read as zero.
    for (const std::int64_t n : {std::int64_t(7), std::int64_t(100), std::int64_t(1) << 20}) {
        SCOPED_TRACE(n);
        for (int round = 0; round < 3; ++round) {
            FArray<double, 2> a(n, 2);
            for (double v : a) ASSERT_EQ(v, 0.0);
            // A nonzero fill before the array is freed lets the next round notice a block reused
            // without clearing.
            a.fill(-3.5);
            FArray<std::int32_t, 1> b(n);
            for (std::int32_t v : b) ASSERT_EQ(v, 0);
            b.fill(9);
            // Allocating again with the same shape must also clear, not keep the -3.5 written
            // above.
            a.allocate(n, 2);
            for (double v : a) ASSERT_EQ(v, 0.0);
            a.fill(4.0);
            FArray<double, 2> c(a);
            EXPECT_EQ(c(n, 2), 4.0);
        }
    }
}

// Resident pages among those lying wholly inside [p, p + bytes).
std::int64_t residentInnerPages(const void* p, std::size_t bytes)
{
    // The start is rounded up and the end down to whole pages. With 4096-byte pages, p = 5000 and
    // 10000 bytes give first = 8192 and last = 12288, thus one page.
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + bytes) / page * page;
    if (last <= first) return 0;
    std::vector<unsigned char> in((last - first) / page);
    // -1 can never equal the expected count of 0, so a failed query fails the test instead of
    // passing unnoticed.
    if (::mincore(reinterpret_cast<void*>(first), last - first, in.data()) != 0) return -1;
    std::int64_t n = 0;
    // Only the lowest bit of a mincore entry tells residency.
    for (unsigned char c : in) n += c & 1;
    return n;
}

// Two columns of doubles take 80 bytes, exactly 1 MiB and 6400016 bytes for the three values of n,
// against the limit of 1 MiB in zeroMemory().
TEST(FArrayTest, ZeroClearsEveryElementAndGivesBackTheWrittenPages)
{
    // Below, at and above the size from which pages are given back, with
    // ends that do not fall on page boundaries.
    for (const std::int64_t n : {std::int64_t(5), std::int64_t(1) << 16, std::int64_t(400001)}) {
        SCOPED_TRACE(n);
        FArray<double, 2> a(n, 2);
        // Writing maps the pages; without it a count of 0 after zero() would prove nothing.
        a.fill(7.25);
        a.zero();
        // Before any read: reading a page given back maps it again.
        if (a.bytes() >= (std::size_t(1) << 20)) {
            EXPECT_EQ(residentInnerPages(a.data(), a.bytes()), 0);
        }
        for (double v : a) ASSERT_EQ(v, 0.0);
        a(n, 2) = 1.0;
        EXPECT_EQ(a(n, 2), 1.0);
        EXPECT_EQ(a(n, 1), 0.0);
    }
}

// The middle column has 1200004 bytes, enough for whole pages to be dropped. Its ends share pages
// with the neighbouring columns, whose fives would vanish if the range were rounded outwards.
TEST(FArrayTest, ZeroOfAViewClearsOnlyItsElements)
{
    FArray<std::int32_t, 2> owner(300001, 3);
    owner.fill(5);
    FArray<std::int32_t, 1> middle = FArray<std::int32_t, 1>::view(&owner(1, 2), 300001);
    middle.zero();
    for (std::int64_t n = 1; n <= 300001; ++n) {
        ASSERT_EQ(owner(n, 1), 5) << n;
        ASSERT_EQ(owner(n, 2), 0) << n;
        ASSERT_EQ(owner(n, 3), 5) << n;
    }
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
    // Offset 3 would still lie within the six elements, so each index has to be checked against
    // its own extent.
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
        // 10^18 doubles need 8*10^18 bytes, which still fits in 64 bits, so this is refused for
        // its size and not for overflow.
        a.allocate(100000000, 100000000, 100);
        FAIL() << "no exception";
    } catch (const solver::ArrayAllocationError& e) {
        EXPECT_NE(std::string(e.what()).find("(100000000, 100000000, 100)"), std::string::npos) << e.what();
    }
    // The failed request has also given up the earlier 2 x 2 x 2 elements.
    EXPECT_FALSE(a.allocated());
    // A product that overflows 64 bits is refused too, not wrapped.
    FArray<char, 5> b;
    // The product is 2^100, which wrapped to 64 bits would be 0 and pass for an empty array.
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
    // With the shape gone, no index is in range, so freed memory cannot be reached.
    EXPECT_THROW(a(1, 1), std::out_of_range);
}

TEST(FArrayTest, ViewOfAGroupSliceReadsAndWritesTheOwner)
{
    FArray<double, 3> owner(4, 3, 2);
    // Each value spells its own indices: 223 is group 2, layer index 2, first index 3.
    for (std::int64_t g = 1; g <= 2; ++g)
        for (std::int64_t k = 1; k <= 3; ++k)
            for (std::int64_t n = 1; n <= 4; ++n) owner(n, k, g) = 100.0 * g + 10.0 * k + n;
    // The slice starts 12 elements into the owner and covers its last 12.
    FArray<double, 2> group2 = FArray<double, 2>::view(&owner(1, 1, 2), 4, 3);
    EXPECT_TRUE(group2.isView());
    EXPECT_FALSE(owner.isView());
    EXPECT_EQ(group2.extent(1), 4);
    EXPECT_EQ(group2.extent(2), 3);
    EXPECT_EQ(group2.size(), 12);
    // A view owns no storage, so it reports no bytes although it has 12 elements.
    EXPECT_EQ(group2.bytes(), 0u);
    EXPECT_EQ(group2(3, 2), 223.0);
    group2(4, 3) = -1.0;
    EXPECT_EQ(owner(4, 3, 2), -1.0);
    EXPECT_THROW(group2(1, 4), std::out_of_range);

    // A copy owns its elements; a moved view still looks at the owner.
    FArray<double, 2> copy = group2;
    EXPECT_FALSE(copy.isView());
    copy(1, 1) = 7.0;
    EXPECT_EQ(owner(1, 1, 2), 211.0);
    FArray<double, 2> moved = std::move(group2);
    EXPECT_TRUE(moved.isView());
    moved(1, 1) = 5.0;
    EXPECT_EQ(owner(1, 1, 2), 5.0);
    EXPECT_FALSE(group2.allocated());

    // Moving an owner keeps its elements where they are.
    const double* at = owner.data();
    FArray<double, 3> taken = std::move(owner);
    EXPECT_EQ(taken.data(), at);
    EXPECT_FALSE(taken.isView());
    EXPECT_EQ(taken(1, 1, 2), 5.0);
}
