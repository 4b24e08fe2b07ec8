// The precompiled value records against Layout::format: every field width,
// rounding boundaries, overflow to asterisks and the records that take the
// general path give the same bytes.

#include "solver/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives the reference bytes. The integer or real type of each value is kept, because an integer
// field refuses a real.
std::string viaLayout(const std::string& layout, const std::vector<solver::FastValue>& values)
{
    solver::FormatValues v;
    for (const auto& x : values) {
        if (x.isInteger()) {
            v.add(x.integer());
        } else {
            v.add(x.real());
        }
    }
    return solver::Layout(layout).format(v);
}

// Compiles the layout anew for each call and appends to an empty string, so the result holds this
// record alone.
std::string viaFast(const std::string& layout, const std::vector<solver::FastValue>& values)
{
    std::string out;
    solver::FastRecord(layout).append(out, values.data(), values.size());
    return out;
}

// Runs both writers over single fields of width 1 to 16, including widths too small for the value,
// and compares the bytes.
TEST(FastRecordTest, SingleFieldsAtEveryWidth)
{
    // The values cover signed zeros, exact binary ties (0.125 at two decimals, 2.5 at none),
    // numbers near a carry into a further digit (9.99995, 0.999995), three-digit exponents, the
    // smallest subnormal and normal numbers, the largest double and the non-finite values.
    const std::vector<double> reals = {0.0,
                                       -0.0,
                                       0.5,
                                       -0.5,
                                       0.05,
                                       0.00005,
                                       0.000049999,
                                       -0.00004,
                                       1.0,
                                       -1.0,
                                       2.5,
                                       0.125,
                                       -0.125,
                                       9.99995,
                                       9.9999499,
                                       99999.5,
                                       3599.995,
                                       1.0 / 3.0,
                                       -2.0 / 3.0,
                                       123456789.0,
                                       -98765.4321,
                                       1e15,
                                       1e16,
                                       -1e22,
                                       1.5e100,
                                       -1e-100,
                                       1e-300,
                                       5e-324,
                                       2.2250738585072014e-308,
                                       1.7976931348623157e308,
                                       0.999995,
                                       0.9999949,
                                       kInf,
                                       -kInf,
                                       kNaN};
    // INT64_MAX and INT64_MIN need 19 and 20 characters and so overflow at every width tried;
    // -2147483648 needs 11 and fits from I11 on.
    const std::vector<std::int64_t> integers = {0,   1,     -1,         9,          -9,          10,        99,
                                                -99, 12345, -123456789, 2147483647, -2147483648, INT64_MAX, INT64_MIN};
    int checked = 0;
    for (int w = 1; w <= 16; ++w) {
        for (std::int64_t n : integers) {
            const std::string l = "I" + std::to_string(w);
            EXPECT_EQ(viaFast(l, {n}), viaLayout(l, {n})) << l << " " << n;
            ++checked;
        }
        // Decimals run up to the field width, so fields without room for sign, point or exponent
        // are tried as well. Width 12 with 4 decimals gives F12.4, E12.4, E12.4E3 and 1PE12.4.
        for (int d = 0; d <= std::min(w, 8); ++d) {
            const std::string sizes = std::to_string(w) + "." + std::to_string(d);
            std::vector<std::string> layouts = {"F" + sizes, "E" + sizes, "E" + sizes + "E3"};
            if (d >= 1) layouts.push_back("1PE" + sizes);
            for (const std::string& l : layouts) {
                for (double x : reals) {
                    EXPECT_EQ(viaFast(l, {x}), viaLayout(l, {x})) << l << " " << x;
                    ++checked;
                }
            }
        }
    }
    // Guards against loops that shrink unnoticed. At present 14 integers at 16 widths give 224
    // checks, and 448 real layouts with 35 values give 15680.
    EXPECT_GT(checked, 10000);
}

// Whole records are compared here: groups, texts, skips and line breaks between fields, and value
// lists that do not match the layout.
TEST(FastRecordTest, ListingRecordsAndTheGeneralPath)
{
    struct Case {
        const char* layout;
        std::vector<solver::FastValue> values;
    };
    // A list may be shorter than its layout: the group of 20 fields receives two values. It may
    // also be longer: with ten values, I10 6( 1PE12.4 ) puts seven on the first line and starts
    // the remaining three on a second line at the group.
    const std::vector<Case> cases = {
        // the table lines of the print file
        {"I10 2F11.4 1PE13.4 \"  :\" 2( 1PE13.4 ) \"  :\" F11.4 I10", {7, 0.12345, -1.5, -3.2e-6, 0.0, 12.0, 2.75, 7}},
        {"I10 2F11.4 \"  :\" 2( 1PE13.4 ) \"  :\" 4F11.4 \"  :\" 3F11.3 I10",
         {3, 1.0, -2.0, 3e-3, -4e4, 5.0, 6.0, -7.0, 8.0, 1000.25, 20.0, 18.9, 3}},
        {"I10 98X I10", {5, 5}},
        {"I6 2F11.5 2( 1PE13.4 ) 3X 2F10.3 2( 1PE13.4 ) 40X I10",
         {5, 0.1, -0.2, 1e-5, -2e-5, 10.5, 9.25, 0.0, -1e-9, 5}},
        {"I10 2F10.3 20( F10.3 )", {1, 0.5, 1.25, 0.25, 0.75}},
        {"\"a\" 3X / 2X \"b\" I3 5X", {4}},
        {"1X \"　第　１　層　（表層）\" 3X I4 \"　層\"", {12}},
        // values left over or missing, an integer where a real goes, a
        // real where an integer goes: the general path
        {"I10 6( 1PE12.4 )", {3, 1.0, 2.0e10, -3.5e-3}},
        {"I10 6( 1PE12.4 )", {3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, -9.0}},
        {"I10 F11.4 I10", {2, 3, 4}},
        {"I5 \" x\" I5 \" y\"", {1}},
        {"I5.3 F8.2", {7, 1.5}},
        {"I3 : \" tail\"", {1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viaFast(c.layout, c.values), viaLayout(c.layout, c.values)) << c.layout;
    }
    // A real for an integer field must raise the same error type as Layout does, not be rounded or
    // written in another form.
    EXPECT_THROW(viaFast("I10 F11.4", {1.5, 2.0}), solver::FormatError);
    // Equal bytes alone would not show which path wrote them, so planned() confirms that a typical
    // listing record is precompiled and that a record with a text field is not.
    EXPECT_TRUE(solver::FastRecord("I10 2F11.4 \"  :\" 2( 1PE13.4 ) I10").planned());
    EXPECT_FALSE(solver::FastRecord("A8 I3").planned());
}

} // namespace
