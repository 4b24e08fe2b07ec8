/*
 * Checks how a version number is read from text, written back in two forms, compared for
 * compatibility, and copied or moved, with literal values and no fixture.
 */
#include "mvc/proj/VersionNumber.h"

#include <gtest/gtest.h>

using mvc::proj::VersionNumber;

TEST(VersionNumber, ParsesParts)
{
    struct Case {
        const char* text;
        unsigned parts[4];
    };
    // A missing, empty or non-numeric part reads as 0 and keeps its place, so "1..3" has 3 as its
    // fix; a fifth part is dropped.
    const Case cases[] = {
        {"", {0, 0, 0, 0}},      {"7", {7, 0, 0, 0}},    {"1.2.3.4.5", {1, 2, 3, 4}},
        {"0.1.0", {0, 1, 0, 0}}, {"1..3", {1, 0, 3, 0}}, {"x.2", {0, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        const VersionNumber v{QString::fromLatin1(c.text)};
        EXPECT_EQ(v.major(), c.parts[0]) << c.text;
        EXPECT_EQ(v.minor(), c.parts[1]) << c.text;
        EXPECT_EQ(v.fix(), c.parts[2]) << c.text;
        EXPECT_EQ(v.build(), c.parts[3]) << c.text;
    }
}

TEST(VersionNumber, WritesShortestText)
{
    EXPECT_EQ(VersionNumber(1, 2, 0, 0).toString(), "1.2");
    EXPECT_EQ(VersionNumber(1, 2, 3, 0).toString(), "1.2.3");
    // The zero fix must be written when a build follows, else the 4 would read back as the fix.
    EXPECT_EQ(VersionNumber(1, 2, 0, 4).toString(), "1.2.0.4");
    EXPECT_EQ(VersionNumber().toString(), "0.0");
    EXPECT_EQ(VersionNumber(1, 2, 0, 4).toAboutString(), "1.2.0 Revision 4");
}

TEST(VersionNumber, CompatibilityIgnoresFixAndBuild)
{
    // A higher minor on the left accepts a lower one on the right, whatever the later parts say,
    // but not the reverse.
    EXPECT_TRUE(VersionNumber(1, 3, 0, 0).compatibleWith(VersionNumber(1, 2, 5, 9)));
    EXPECT_FALSE(VersionNumber(1, 2, 0, 0).compatibleWith(VersionNumber(1, 3, 0, 0)));
    EXPECT_FALSE(VersionNumber(2, 0, 0, 0).compatibleWith(VersionNumber(1, 0, 0, 0)));
}

TEST(VersionNumber, CopyAndMove)
{
    VersionNumber a(1, 2, 3, 4);
    VersionNumber b(a);
    EXPECT_EQ(a, b);
    VersionNumber c(std::move(b));
    EXPECT_EQ(c, a);
    b = a; // a moved-from object may be assigned to
    EXPECT_EQ(b, a);
    EXPECT_NE(VersionNumber(1, 2, 3, 5), a);
}
