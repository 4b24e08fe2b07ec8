// The layout writer against the Fortran run time: every case is written by
// our writer and by a gfortran program, and the bytes must agree.

#include "GfortranRunner.h"

#include "solver/Cp932.h"
#include "solver/Format.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

// When fortran is null, layout serves both writers and so must be valid Fortran with its outer
// parentheses.
struct Case {
    const char* layout;  // our layout
    const char* fortran; // the Fortran format, when it differs
    solver::FormatValues values;
};

// Gives n values from start in equal steps, to fill more than one record.
std::vector<double> ramp(int n, double start, double step)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(start + step * i);
    return v;
}

std::vector<int> count(int n)
{
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The position in this list names the case: it gives the output file, the format label and the
// number in a failure message.
std::vector<Case> cases()
{
    std::vector<Case> c;
    // The trailing blanks belong to the text and must survive the A field.
    const std::string title = "Test run  " + std::string(20, ' ');
    c.push_back({"(A)", nullptr, {title}});
    c.push_back({"(10I5)", nullptr, {3, 1200, 845, 0}});
    c.push_back({"(I5,2F15.3,2F10.3,I5)", nullptr, {17, 1234567.5, -33.0004, 12.3456, 0.5, 2}});
    c.push_back({"(4I5,F10.4)", nullptr, {12, 1, 2, 99999, 0.03}});
    c.push_back({"(I7,3I3)", nullptr, {2048, 3, 0}});
    c.push_back({"(I10,2F10.3,I10)", nullptr, {5, 1234567.5, -123456.78, 1}});
    c.push_back({"(F10.2)", nullptr, {1.0e7}});
    // 3599.995 has no exact binary form, so the stored value, not the decimal text, decides the
    // second decimal.
    c.push_back({"(F10.2)", nullptr, {3599.995}});
    // 25 values at 12 per record give lines of 12, 12 and 1.
    c.push_back({"(12I10)", nullptr, solver::FormatValues().addAll(count(25))});
    // Thirteen values spill into a second record. 1e-120 and 1.0e123 need three exponent digits,
    // and 0.999995 and 0.9999949 lie about the carry to the next power of ten.
    c.push_back(
        {"(10E12.5)",
         nullptr,
         {1.5, -1.5, 0.0, 1e-120, 1.0e123, 0.999995, 0.9999949, -2.5e-7, 123456.5, 9.99999e-10, 7.0, -0.0, 3.0e99}});
    c.push_back({"(/,' EXTERNAL DUMP FILE ERROR . CHECK DUMP FILE . ')", nullptr, {}});
    c.push_back(
        {"(/,/,/,5X,' WARNNING  ---  START TIME AT ',F15.3,'  SEC ,    BUT RESTART FILE TIME AT ',F15.3,' SEC')",
         nullptr,
         {3600.0, 3600.001}});
    c.push_back({"(/,/,10X,A256)", nullptr, {"Title"}});
    // The writer's own notation has no commas or outer parentheses, so the Fortran spelling is
    // given separately.
    c.push_back({"/ / / 10X \"層数　　　　　     = \" I5 / 10X \"総要素数　　　     = \" I5",
                 "(/,/,/,10X,\"層数　　　　　     = \",I5,/,10X,\"総要素数　　　     = \",I5)",
                 {10, 100000}});
    c.push_back({"(/,/,28X,10(\"  第\",I3,\" 層\"))", nullptr, {1, 2, 3}});
    // The eleventh value starts a new record at the group, without the 28-column indent.
    c.push_back({"/ / 28X 10( \"  第\" I3 \" 層\" )", "(/,/,28X,10(\"  第\",I3,\" 層\"))",
                 solver::FormatValues().addAll(count(11))});
    // There is no inner group here, so indent and heading are repeated for the second and third
    // line.
    c.push_back(
        {"(10X,\"初期密度　　　：　\",10F10.3)", nullptr, solver::FormatValues().addAll(ramp(25, 999.5, 0.0625))});
    c.push_back({"(10X,\"各層の厚さ　　：　\",10F10.3)", nullptr, {}});
    // The first value is 9.8 as held in single precision, widened to double.
    c.push_back(
        {"(/,/,/,10X,\"重力加速度　　　　　　　　　 = \",F10.3,/,10X,\"地理的緯度　　　　　　　　　 = \",F10.3,/,10X,"
         "\"コリオリパラメーター         = \",E12.4)",
         nullptr,
         {9.800000190734863, 35.5, 8.4682e-5}});
    c.push_back({"(15X,I10,3F12.3)", nullptr, {1, 0.0, 270.0, 3.25, 2, 3600.0, -90.0, 12.5}});
    // Q writes a double quote, which the Fortran side spells as a quoted character.
    c.push_back({"/ 15X \"渦動粘性係数を　\" Q \" κ－εモデル（禰津・中川簡易モデル） \" Q \" \" \"にて設定\"",
                 "(/,15X,\"渦動粘性係数を　\",'\"',\" κ－εモデル（禰津・中川簡易モデル） \",'\"',\" \",\"にて設定\")",
                 {}});
    // This minus sign is a different Unicode character from the one in the case above; both
    // convert to the same CP932 bytes.
    c.push_back({"(/,15X,\"簡易型κ−εモデル\",I3)", nullptr, {1}});
    c.push_back({"(/,13X,\"開境界線番号\",I5,\"　：　　潮汐条件\",/,37X,10(\"   分潮 \",I2))", nullptr, {4, 1, 2, 3}});
    c.push_back({"(20X,\"平均潮位(m)  　= \",10F10.3,/,20X,\"位相 \")", nullptr, {0.5, -0.25, 1.125}});
    // After ten values the layout is finished, second line included, and the last two start it
    // again from the beginning. In the case before, the values run out first and the second line
    // is not written.
    c.push_back({"(20X,\"平均潮位(m)  　= \",10F10.3,/,20X,\"位相 \")", nullptr,
                 solver::FormatValues().addAll(ramp(12, -1.0, 0.3))});
    c.push_back({"(22X,\"節点番号 =\",I5,10F10.2)", nullptr, {123, -45.678, 359.995, 0.004}});
    // Fortran keeps 1P in force for later F fields and would write 2.75 as 27.5000. The 0P in its
    // format restores what our layout does by itself.
    c.push_back({"I10 2F11.4 1PE13.4 \"  :\" 2( 1PE13.4 ) \"  :\" F11.4 I10",
                 "(I10,2F11.4,1PE13.4,\"  :\",2(1PE13.4),\"  :\",0PF11.4,I10)",
                 {7, 0.12345, -1.5, -3.2e-6, 0.0, 12.0, 2.75, 7}});
    c.push_back({"(I10,6(1PE12.4))", nullptr, {3, 1.0, 2.0e10, -3.5e-3}});
    c.push_back({"(I10,6(1PE12.4))", nullptr, {3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, -9.0}});
    c.push_back({"(I10,0PF12.4,\" :\",0PF11.4,3(1PE12.4),\" :\",0PF11.4,3(1PE12.4),\" :\",0PF12.4,0PF12.4,I10)",
                 nullptr,
                 {12, 3.5, 0.25, 1e-3, 2e-4, 3e-5, 1.5, 4e-1, 5e-2, 6e-3, 8.25, 10.125, 12}});
    c.push_back({"I6 2F11.5 2( 1PE13.4 ) 3X 2F10.3 2( 1PE13.4 ) 40X I10",
                 "(I6,2F11.5,2(1PE13.4),3X,0P,2F10.3,2(1PE13.4),40X,I10)",
                 {5, 0.1, -0.2, 1e-5, -2e-5, 10.5, 9.25, 0.0, -1e-9, 5}});
    // -0.000004 rounds to zero at five decimals but keeps its sign. The fifth value leaves the
    // third record at its second text.
    c.push_back({"(20X,\"時間 = \",F12.3,\"　：    流量 = \",F12.5)", nullptr, {0.0, 12.5, 3600.0, -0.000004, 7200.0}});
    // 0.125 and 0.375 are exact ties in binary, while 2.675 is stored slightly below its decimal
    // value.
    c.push_back({"(5F6.2)", nullptr, {0.125, 0.375, 2.675, -0.005, 0.005}});
    // In F4.3 the value 0.5 fits only without the zero before the point.
    c.push_back({"(F5.0,F4.3,F4.2,F3.1)", nullptr, {0.5, 0.5, -0.001, -0.04}});
    c.push_back({"(E10.4,E9.4,E10.4,E8.1)", nullptr, {1234.5, 1234.5, -1234.5, 5.0}});
    c.push_back({"(E12.4E3,D12.4,E13.5E1)", nullptr, {1.5, 1.5, 2.0e-5}});
    // The third field has no scale factor of its own and takes over the 2P before it.
    c.push_back({"(-1PE13.4,2PE13.4,E13.4)", nullptr, {1.2345e-4, 1.2345e-4, 6.0}});
    // One field for six values gives six records. 9.99999999e99 rounds up into a three-digit
    // exponent.
    c.push_back({"(1PE13.4)", nullptr, {0.0, -9.99995, 1e-300, 5e-324, 9.99999999e99, 2.2250738585072014e-308}});
    c.push_back({"(F10.3,F4.1,E12.4,F2.0,F9.3,E3.1)", nullptr, {kInf, -kInf, kNaN, kInf, -kInf, kNaN}});
    // -2147483648 is written as a difference to stay an int, since 2147483648 is too large for
    // one. It fills I11 exactly, while -100 overflows I3.
    c.push_back({"(I5.3,I5.0,I3,I11,I2)", nullptr, {-7, 0, -100, -2147483647 - 1, 0}});
    c.push_back({"(A3,A8,A,A2)", nullptr, {"abcdef", "abc", "x y ", "層の"}});
    c.push_back({"(I3,5X)", nullptr, {1}});
    c.push_back({"(I3,5X,/,2X,A,3X)", nullptr, {1, "b"}});
    c.push_back({"(\" TIME=\",F10.2,\"  SEC\")", nullptr, {86400.5}});
    c.push_back({"(/,5X,\" PRINTING TIME AT        : \",A8)", nullptr, {"12:34:56"}});
    c.push_back({"(I3,:,' tail')", nullptr, {1}});
    c.push_back({"('no values ',I3,' after')", nullptr, {}});
    // After 3 and again after 6 the format restarts at the group, without the 2X. The dash after 7
    // is still written.
    c.push_back({"(2X,2(I2,'-'),I3)", nullptr, {1, 2, 3, 4, 5, 6, 7}});
    // The restart point is the outer group: at the inner one, the integer 4 would meet a text
    // field.
    c.push_back({"(1X,2(I2,2(A1)),I2)", nullptr, {1, "a", "b", 2, "c", "d", 3, 4, "e"}});
    c.push_back({"(3/,I2,2/)", nullptr, {5}});
    // Rounding can lengthen a number by a digit, and F7.3 has no column to spare for that.
    c.push_back({"(F12.3,F8.3,F7.3,F12.6)", nullptr, {-0.0005, 999.9995, -99.9995, 1.0 / 3.0}});
    c.push_back({"(20X,\"  浮遊砂濃度 =\",F5.1,\" * 10 ** ( \",I4,\" ) * 流量 ** 2\")", nullptr, {2.45, -3}});
    c.push_back(
        {"(/, /, /, 5X, ' TIME  = ', F12.2, /, 5X, ' DO NOT CONVERGE !! ', /, 5X, 'NODE NUMBER = ', I7, "
         "'     LAYER = ', I3, /, 5X, 'X-CORD =', F11.3, 5X, 'Y-CORD =', F11.3, /, 5X, ' CALCULATION STOP !! ', /, "
         "5X, ' GOOD LUCK  !! ')",
         nullptr,
         {7200.0, 1234, 3, -12345.678, 98765.4321}});
    c.push_back({"(A13, I10, A26, I8, A12, I8)",
                 nullptr,
                 {" TIME STEP = ", 360, "   : AVAILABLE ELEMENTS = ", 5120, "   : VARY  = ", 12}});
    // The restart at the group leaves three values for the second record.
    c.push_back({"(10(1P, E12.5))", nullptr, solver::FormatValues().addAll(ramp(13, -0.75, 0.125))});
    c.push_back(
        {"(/, 'ELEMENT(', I5, ') AND (', I5, ') ARE SAME COMPOSED OF THE SAME NODES', 3I5)", nullptr, {7, 2, 3, 8, 5}});
    return c;
}

} // namespace

TEST(GfortranFormatTest, LayoutsMatchTheFortranRunTime)
{
    if (!testutil::haveGfortran()) GTEST_SKIP() << "gfortran not installed";
    const std::vector<Case> all = cases();
    ASSERT_GE(all.size(), 40u);
    const std::string dir = testutil::makeScratchDir("format");
    ASSERT_FALSE(dir.empty());

    // One program writes every case to its own file, so the compiler is needed only once.
    std::string src = "program layouts\n  implicit none\n";
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        // Labels must be unique within the program: case 12 gets 9012.
        const std::string label = std::to_string(9000 + i);
        // The source carries CP932 bytes, so the text constants in its formats are written in the
        // same encoding as our output.
        const std::string f = solver::toCp932(c.fortran ? c.fortran : c.layout);
        src += "  open(10, file='case_" + std::to_string(i) + ".txt', status='replace', form='formatted')\n";
        src += "  write(10, " + label + ")";
        // Values become literals in the write statement; an empty list leaves a write without
        // items.
        for (std::size_t k = 0; k < c.values.size(); ++k) src += (k ? ", " : " ") + testutil::fortranValue(c.values[k]);
        src += "\n" + label + " format" + (f.front() == '(' ? f : "(" + f + ")") + "\n";
        src += "  close(10)\n";
    }
    src += "end program\n";
    ASSERT_TRUE(testutil::buildAndRun(dir, "layouts", src));

    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        const std::string expected = testutil::readFile(dir + "/case_" + std::to_string(i) + ".txt");
        std::string ours;
        // An exception is recorded as a failure of this case, and the remaining cases are still
        // compared.
        try {
            ours = solver::Layout(c.layout).format(c.values);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "case " << i << " " << c.layout << ": " << e.what();
            continue;
        }
        EXPECT_EQ(ours, expected) << "case " << i << ": " << c.layout;
    }
    // After a failure the directory stays, so the program and its output can be looked at.
    if (!HasFailure()) testutil::removeDir(dir);
}
