/*
 * Pins the exact bytes that toCp932, Layout and formatFree produce. The fmt helper parses a
 * layout, formats one value list with it and returns the complete text, including the newline that
 * ends each record. The cases follow what happens when values run out, when more values remain
 * than fields, and when a value does not suit its field.
 */
#include "solver/Cp932.h"
#include "solver/Format.h"

#include <gtest/gtest.h>

using solver::FormatValues;
using solver::Layout;

namespace {
std::string fmt(const char* layout, const FormatValues& v = {}) { return Layout(layout).format(v); }
// The writer's output is in CP932, so expected Japanese text is converted from the UTF-8 literals
// before it is compared.
std::string sj(const char* utf8) { return solver::toCp932(utf8); }
} // namespace

TEST(Cp932Test, JapaneseTextAndBothMinusSigns)
{
    EXPECT_EQ(sj("層"), "\x91\x77");
    EXPECT_EQ(sj("　"), "\x81\x40");
    EXPECT_EQ(sj("－"), "\x81\x7C");
    EXPECT_EQ(sj("−"), "\x81\x7C");
    EXPECT_EQ(sj("κ"), "\x83\xC8");
    EXPECT_EQ(sj("abc \\~"), "abc \\~");
    // A character outside the code page, and bytes that are already CP932.
    EXPECT_EQ(sj("\xF0\x9F\x98\x80"), "?");
    // 0x91 cannot begin a UTF-8 character, so the text is kept as it is.
    EXPECT_EQ(sj("\x91\x77"), "\x91\x77");
}

TEST(FormatTest, SpecimenFields)
{
    EXPECT_EQ(fmt("E12.5", {1.5}), " 0.15000E+01\n");
    EXPECT_EQ(fmt("1PE13.4", {1.2345e-4}), "   1.2345E-04\n");
    EXPECT_EQ(fmt("E12.4", {1234.5678}), "  0.1235E+04\n");
    EXPECT_EQ(fmt("I5", {100000}), "*****\n");
    EXPECT_EQ(fmt("F10.2", {1.0e7}), "**********\n");
    EXPECT_EQ(fmt("F15.3 F10.3", {1234567.5, 1234567.5}), "    1234567.500**********\n");
    EXPECT_EQ(fmt("F12.3", {12.4}), "      12.400\n");
}

// 1P stays in force for the later E13.4 but not for F8.3, where Fortran itself would write 15.000.
TEST(FormatTest, ScaleFactorLeavesFixedFieldsAlone)
{
    EXPECT_EQ(fmt("1PE13.4 F8.3 E13.4", {1.5, 1.5, 1.5}), "   1.5000E+00   1.500   1.5000E+00\n");
}

// Output stops at the value field that finds no value, so text standing before that field is still
// written: the last "第" has no number after it.
TEST(FormatTest, ValuesRunOutAtTheNextValueField)
{
    // Rule 5: a list of three layer numbers ends with a trailing text.
    EXPECT_EQ(fmt(R"(/ / 28X 10( "  第" I3 " 層" ))", {1, 2, 3}),
              "\n\n" + std::string(28, ' ') + sj("  第  1 層  第  2 層  第  3 層  第") + "\n");
    // No values: written up to the first value field.
    EXPECT_EQ(fmt(R"(10X "各層の厚さ　　：　" 10F10.3)"), std::string(10, ' ') + sj("各層の厚さ　　：　") + "\n");
    // A layout without value fields is written whole.
    EXPECT_EQ(fmt(R"(/ " EXTERNAL DUMP FILE ERROR . CHECK DUMP FILE . ")"),
              "\n EXTERNAL DUMP FILE ERROR . CHECK DUMP FILE . \n");
    // The colon stops early.
    EXPECT_EQ(fmt("I3 : ' tail'", {1}), "  1\n");
}

TEST(FormatTest, ReversionRestartsAtLastTopLevelGroup)
{
    // Rule 6: without a group the layout starts again at its first item.
    EXPECT_EQ(fmt(R"(2X "d" 2I2)", {1, 2, 3}), "  d 1 2\n  d 3\n");
    // With a group the indent before it is not repeated.
    EXPECT_EQ(fmt(R"(4X 2( "<" I1 ">" ))", {1, 2, 3}), "    <1><2>\n<3><\n");
    EXPECT_EQ(fmt("(10I3)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), "  1  2  3  4  5  6  7  8  9 10\n 11\n");
    // The fourth value begins a new record at the group, whose 1X gives the leading blank; the
    // first I1 is not used again.
    EXPECT_EQ(fmt("I1 2 ( 1X I1 )", {1, 2, 3, 4}), "1 2 3\n 4\n");
}

// A skip only moves the position. Its blanks appear once something is written after it in the same
// record.
TEST(FormatTest, SkipsAreNotTrailingBlanks)
{
    EXPECT_EQ(fmt("I3 5X", {1}), "  1\n");
    EXPECT_EQ(fmt("I3 5X /", {1}), "  1\n\n");
    EXPECT_EQ(fmt("I3 5X I1", {1, 2}), "  1     2\n");
    // Blanks inside texts and field padding are kept.
    EXPECT_EQ(fmt("'a  ' A5", {"b"}), "a      b\n");
}

TEST(FormatTest, TextFieldsCountBytes)
{
    // The character takes two bytes, so A4 pads with two blanks.
    EXPECT_EQ(fmt("A4", {"層"}), "  " + sj("層") + "\n");
    EXPECT_EQ(fmt("A3", {"abcdef"}), "abc\n");
    EXPECT_EQ(fmt("A", {"abc  "}), "abc  \n");
    EXPECT_EQ(fmt("Q 'x' DQ", {}), "\"x\"\n");
    // Raw text is not converted, and A2 keeps the first two of its four bytes.
    EXPECT_EQ(fmt("A2", {solver::FormatValue::rawText("\x91\x77\x91\x77")}), "\x91\x77\n");
}

TEST(FormatTest, SpecialValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(fmt("F10.3 F4.1 F2.1", {inf, -inf, inf}), "  Infinity-Inf**\n");
    EXPECT_EQ(fmt("E12.4", {std::numeric_limits<double>::quiet_NaN()}), "         NaN\n");
    // F4.2 has no room for -0.00, so the optional zero before the point is dropped and the sign
    // stays.
    EXPECT_EQ(fmt("F6.2 F4.2", {-0.001, -0.001}), " -0.00-.00\n");
    // A three-digit exponent takes the place of the letter E.
    EXPECT_EQ(fmt("E12.4", {1e100}), "  0.1000+101\n");
    // The minimum of three digits gives 007; with a minimum of none, zero is written as blanks.
    EXPECT_EQ(fmt("I5.3 I5.0", {-7, 0}), " -007     \n");
}

TEST(FormatTest, IntegersAreAcceptedByRealFields) { EXPECT_EQ(fmt("F6.1", {3}), "   3.0\n"); }

TEST(FormatTest, BadLayoutsAndValuesAreReported)
{
    for (const char* bad : {"I", "F10", "(I5", "I5)", "'open", "0I5", "Z5", "E10.0E0", "I0"}) {
        EXPECT_THROW(Layout{bad}, solver::FormatError) << bad;
    }
    EXPECT_THROW(fmt("I5", {1.5}), solver::FormatError);
    EXPECT_THROW(fmt("F5.1", {"x"}), solver::FormatError);
    EXPECT_THROW(fmt("A", {1}), solver::FormatError);
    // No field could ever take the value, so starting the layout again would not end.
    EXPECT_THROW(fmt("'no fields'", {1}), solver::FormatError);
    EXPECT_THROW(fmt("3PE10.1", {1.0}), solver::FormatError);
}

TEST(FormatTest, FreeFormRecord)
{
    // The record opens with a blank. An int takes 12 columns, and the 64-bit value below takes 21.
    EXPECT_EQ(solver::formatFree({"SETLY1", 3, -45}), " SETLY1           3         -45\n");
    EXPECT_EQ(solver::formatFree({7, "abc"}), "           7 abc\n");
    EXPECT_EQ(solver::formatFree({-7, std::int64_t(123456789012)}), "          -7         123456789012\n");
    EXPECT_EQ(solver::formatFree({" GROUP = ", 3, " 左岸基準点 ", 2, " 0"}),
              sj("  GROUP =            3  左岸基準点            2  0") + "\n");
}
