/*
 * Checks how Mold keeps its paired l and h lists, edit type and two base values through
 * construction, copying, moving and editing. Each test builds its own molds, so the tests share no
 * state and can run in any order. Values that are stored and read back are compared exactly, while
 * the computed widths get floating-point tolerance.
 */
#include "mold/core/Mold.h"

#include "common/exception/RuntimeException.h"

#include <gtest/gtest.h>

using mold::core::Mold;

namespace {

Mold makeMold(const std::vector<double>& l, double baseL = 0)
{
    return Mold(Mold::Add, l, std::vector<double>(l.size(), 1.0), baseL, 0);
}

} // namespace

TEST(Mold, WidthsLookOnlyAtTheProfileEnds)
{
    struct Case {
        std::vector<double> l;
        double baseL;
        double width, widthL, widthR;
    };
    // Width spans the smaller to the larger of the first and last l, and baseL splits it. For {-2,
    // 5, 2} with baseL 1, width is 2 - (-2) = 4, left 1 - (-2) = 3 and right 2 - 1 = 1; the inner
    // 5 has no effect.
    const Case cases[] = {
        {{-3, 0, 3}, 0, 6, 3, 3},
        {{4.5, 1.5, -1.5, -4.5}, 0, 9, 4.5, 4.5},
        {{-4.5, -1.5, 1.5, 4.5}, 0, 9, 4.5, 4.5},
        {{-2, 5, 2}, 1, 4, 3, 1},
        {{2, -7, -2}, 1, 4, 3, 1},
    };
    for (const Case& c : cases) {
        const Mold m = makeMold(c.l, c.baseL);
        EXPECT_EQ(m.size(), c.l.size());
        EXPECT_DOUBLE_EQ(m.width(), c.width);
        EXPECT_DOUBLE_EQ(m.widthL(), c.widthL);
        EXPECT_DOUBLE_EQ(m.widthR(), c.widthR);
    }
}

TEST(Mold, CopiesAreDeepAndCompareByIdentity)
{
    const Mold a(Mold::Sub, {-3, 0, 3}, {-1, 1, 1}, 0.5, 2);
    Mold b(a);
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a == b);
    b.l()[0] = 10;
    a.h()[1] = 7; // writable through a const mold
    EXPECT_EQ(a.l()[0], -3);
    EXPECT_EQ(b.h()[1], 1);
    EXPECT_EQ(b.editType(), Mold::Sub);
    EXPECT_EQ(b.baseL(), 0.5);
    EXPECT_EQ(b.baseH(), 2);

    Mold c = makeMold({1});
    c = a;
    // Equal contents don't make two molds equal, so the lists are compared on their own.
    EXPECT_FALSE(c == a);
    EXPECT_EQ(c.h(), a.h());
    c = c;
    EXPECT_EQ(c.size(), 3u);
}

TEST(Mold, MoveHandsOverTheRecord)
{
    Mold a = makeMold({1, 2});
    // Holding the list's address, not its values, tells a handover of storage from a copy.
    const std::vector<double>* record = &a.l();
    Mold b(std::move(a));
    EXPECT_EQ(&b.l(), record);
    a = makeMold({4}); // a moved-from mold takes a new value
    EXPECT_EQ(a.size(), 1u);
    Mold c = makeMold({});
    c = std::move(b);
    EXPECT_EQ(&c.l(), record);
}

TEST(Mold, EditingKeepsBothListsInStep)
{
    Mold m(Mold::Overwrite, {-1, 1}, {0, 0}, 0.25, 3);
    m.clear();
    EXPECT_TRUE(m.empty());
    m.pushbackLH(1, 2);
    EXPECT_EQ(m.l(), std::vector<double>({1}));
    EXPECT_EQ(m.h(), std::vector<double>({2}));
    EXPECT_EQ(m.editType(), Mold::Overwrite);
    EXPECT_EQ(m.baseL(), 0.25);
    EXPECT_EQ(m.baseH(), 3);

    m.insertLH(m.size(), 3, 4); // appends
    m.insertLH(0, -5, -6);
    // After the insert at the front l is {-5, 1, 3}, so index 1 is the pair pushed first.
    m.setLH(1, 1.5, 2.5);
    EXPECT_EQ(m.l(), std::vector<double>({-5, 1.5, 3}));
    EXPECT_EQ(m.h(), std::vector<double>({-6, 2.5, 4}));
    m.eraseLH(1);
    m.popbackLH();
    EXPECT_EQ(m.l(), std::vector<double>({-5}));
    EXPECT_EQ(m.h(), std::vector<double>({-6}));
    m.setLH({1, 2}, {3, 4});
    m.setEditType(Mold::Add);
    m.setBaseL(-1);
    m.setBaseH(-2);
    EXPECT_EQ(m.h(), std::vector<double>({3, 4}));
    EXPECT_EQ(m.editTypeString(), "Add");
    EXPECT_EQ(m.baseL(), -1);
    EXPECT_EQ(m.baseH(), -2);
}

TEST(Mold, EditTypeTexts)
{
    EXPECT_EQ(Mold::editTypeString(Mold::Add), "Add");
    EXPECT_EQ(Mold::editTypeString(Mold::Sub), "Sub");
    EXPECT_EQ(Mold::editTypeString(Mold::Overwrite), "Overwrite");
    try {
        Mold::editTypeString(static_cast<Mold::EditType>(7));
        // FAIL returns from the test instead of throwing, so the catch below can't swallow it.
        FAIL() << "no exception";
    } catch (const common::exception::RuntimeException& e) {
        EXPECT_STREQ(e.what(), "7 not handled.");
    }
}
