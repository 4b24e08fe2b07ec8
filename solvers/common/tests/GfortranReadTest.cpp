// The free-form reader against the Fortran run time's list-directed read:
// the same snippets read by both must give the same values and the same
// end-of-file or error outcome.

#include "GfortranRunner.h"

#include "solver/ListReader.h"

#include <cstring>
#include <vector>

namespace {

// Holds one input text and the reads made on it. The reads share one reader, or one open unit in
// Fortran, so each starts where the one before left off. An empty string in reads is a read with
// no items, which still passes over one line. A case may ask for at most 20 items per read, the
// size of the Fortran arrays.
struct ReadCase {
    const char* text;
    // One string per read: 'r' a real, 'i' an integer, 'L' a whole line.
    std::vector<const char*> reads;
};

std::vector<ReadCase> readCases()
{
    // The position in this list numbers the case's subroutine and its files. In the fourth case
    // "3*2.5" fills items 1 to 3, "2*" gives two null values that leave items 4 and 5 as they
    // were, and 9 from the next line fills item 6. In the fifth, the slash ends the read after two
    // values, and the second read starts on the next line.
    return {
        {"1 2 3\n4 5\n", {"rrrrr"}},
        {"1,2,,4 5\n", {"rrrrr"}},
        {"  1.5e3, -2.5D-2 , .5 , 7. , 1+3\n", {"rrrrr"}},
        {"3*2.5 2*\n9\n", {"rrrrrr"}},
        {"1 2 / 3 4\n5\n", {"rrrr", "r"}},
        {"1 2 3 4 5 6\n7\n", {"rr", "r"}},
        {"survey title\n1 2\n#\n", {"L", "rr", "L"}},
        {"1.5\n", {"i"}},
        {"1 2\n", {"rrr"}},
        {"", {"r"}},
        {"1\t2\t3\n", {"rrr"}},
        {",5\n", {"rr"}},
        {"1,\n,3\n", {"rrr"}},
        {"1,\n3\n", {"rr"}},
        {"abc\n", {"r"}},
        {"2147483648\n", {"i"}},
        {"-2147483648 2147483647\n", {"ii"}},
        {"Inf -Infinity NaN\n", {"rrr"}},
        {"+5 -0 007\n", {"iii"}},
        {"1.5q2 2.5d+1 3.E1\n", {"rrr"}},
        {"1 2 3", {"rrr"}},
        {"   \n\n  4\n", {"r"}},
        {"5*\n", {"rr"}},
        {"2*3 4\n", {"iii"}},
        {"1 , , 2\n", {"rrr"}},
        {"1/\n", {"rr"}},
        {"1.0.0\n", {"r"}},
        {"-.5e-1 +.5\n", {"rr"}},
        {"12abc\n", {"i"}},
        {"0.1 0.2 0.30000000000000004 1e-310 123456789.123456789\n", {"rrrrr"}},
        {"  12.4   35\n 0.0 10.5, 1.0 9.75\n 2.0,9.5\n", {"rr", "rrrrrr"}},
        {"1 2 3\n", {"rr", "r"}},
        {"7 8\n9\n", {"", "r"}},
        {"1.5E\n", {"r"}},
        {"e5\n", {"r"}},
        {"-\n", {"r"}},
        {"1 2\r\n3\r\n", {"rr", "r"}},
        {"1e400 -1e400 1e-400\n", {"rrr"}},
        {"1 2 abc\n4\n", {"rr", "r"}},
        {"0*5\n", {"r"}},
        {"2*,7\n", {"rrr"}},
        {"99999999999\n", {"r"}},
    };
}

// Both sides set every item to these values before a read, so an item skipped by a null value
// shows up as unchanged. -7.5 is exact in binary and survives the trip through std::to_string into
// the Fortran source.
const double kSentinel = -7.5;
const int kIntSentinel = -7;

// Reals are compared by their bits written as an integer, so a difference in the last digit or in
// the sign of a zero is seen.
std::string realBits(double v)
{
    std::int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    if (v != v) return "nan"; // NaN payloads may differ
    return std::to_string(bits);
}

// The result of our reader in the Fortran program's output form.
std::string oursFor(const ReadCase& c)
{
    std::string out;
    // One reader serves all the reads of the case, as the Fortran side keeps its unit open.
    solver::ListReader reader = solver::ListReader::fromText(c.text, "case");
    for (const char* kinds : c.reads) {
        const std::string k(kinds);
        if (k == "L") {
            try {
                // The limit of 256 matches the Fortran variable line, and the blanks are cut from
                // the end because the Fortran side writes trim(line).
                std::string line = reader.readLine(256);
                while (!line.empty() && line.back() == ' ') line.pop_back();
                out += "L 0 [" + line + "]\n";
            } catch (const solver::EndOfFileError&) {
                out += "L -1\n";
                // Nothing is read after the first failure, just as the Fortran code jumps to label
                // 99.
                break;
            }
            continue;
        }
        // The results are picked up from these elements after the read, so both vectors get their
        // full size before any item is made from them.
        std::vector<double> reals(k.size(), kSentinel);
        std::vector<std::int32_t> ints(k.size(), kIntSentinel);
        std::vector<solver::ListItem> items;
        for (std::size_t i = 0; i < k.size(); ++i) {
            if (k[i] == 'r') {
                items.emplace_back(reals[i]);
            } else {
                items.emplace_back(ints[i]);
            }
        }
        int status = 0;
        try {
            reader.read(items);
        } catch (const solver::EndOfFileError&) {
            // The status keeps only the sign of Fortran's iostat: negative at the end of the file,
            // positive for any other error.
            status = -1;
        } catch (const solver::InputError&) {
            status = 1;
        }
        out += "R " + std::to_string(status);
        // After a failed read the items are undefined in Fortran, so only the status is compared.
        if (status != 0) {
            out += "\n";
            break;
        }
        for (std::size_t i = 0; i < k.size(); ++i) {
            // The case "+5 -0 007" read as "iii" gives "R 0 5 0 7".
            out += " " + (k[i] == 'r' ? realBits(reals[i]) : std::to_string(ints[i]));
        }
        out += "\n";
    }
    return out;
}

// Writes one Fortran subroutine that does the reads of the case and puts its results in
// case_N.out, in the same form as oursFor. A change to the output of one must be made in the other
// too.
std::string fortranFor(const ReadCase& c, std::size_t index)
{
    const std::string n = std::to_string(index);
    std::string s = "subroutine case" + n + "()\n  implicit none\n";
    s += "  double precision :: r(20)\n  integer :: iv(20), ios, k\n  character(len=256) :: line\n";
    s += "  integer(8) :: bits\n";
    s += "  open(11, file='case_" + n + ".in', status='old', form='formatted')\n";
    s += "  open(12, file='case_" + n + ".out', status='replace', form='formatted')\n";
    for (const char* kinds : c.reads) {
        const std::string k(kinds);
        if (k == "L") {
            s += "  read(11, '(A)', iostat=ios) line\n";
            s += "  if (ios /= 0) then\n    write(12, '(A)') 'L -1'\n    goto 99\n  end if\n";
            s += "  write(12, '(A)') 'L 0 [' // trim(line) // ']'\n";
            continue;
        }
        // Gives "r = -7.500000d0"; without the d0 the literal would be single precision.
        s += "  r = " + std::to_string(kSentinel) + "d0\n  iv = " + std::to_string(kIntSentinel) + "\n";
        s += "  read(11, *, iostat=ios)";
        for (std::size_t i = 0; i < k.size(); ++i) {
            // An item's number is its place in the read, whatever its kind: "ri" would read r(1),
            // iv(2). With no kinds the statement has no list and just skips a record.
            s += (i ? ", " : " ") + std::string(k[i] == 'r' ? "r(" : "iv(") + std::to_string(i + 1) + ")";
        }
        s += "\n  if (ios /= 0) then\n    if (ios < 0) then\n      write(12, '(A)') 'R -1'\n    else\n"
             "      write(12, '(A)') 'R 1'\n    end if\n    goto 99\n  end if\n";
        s += "  write(12, '(A)', advance='no') 'R 0'\n";
        for (std::size_t i = 0; i < k.size(); ++i) {
            const std::string idx = std::to_string(i + 1);
            if (k[i] == 'r') {
                s +=
                    "  if (r(" + idx + ") /= r(" + idx + ")) then\n    write(12, '(A)', advance='no') ' nan'\n  else\n";
                // transfer copies the bits unchanged, and I0 prints them with no padding, as
                // std::to_string does.
                s += "    bits = transfer(r(" + idx +
                     "), bits)\n    write(12, '(A,I0)', advance='no') ' ', bits\n  end if\n";
            } else {
                s += "  write(12, '(A,I0)', advance='no') ' ', iv(" + idx + ")\n";
            }
        }
        // The writes before this one leave the line open with advance='no'; this empty one ends
        // it.
        s += "  write(12, '(A)') ''\n";
    }
    // Good and failed reads both end at label 99, which frees units 11 and 12 for the next case.
    s += "99 continue\n  close(11)\n  close(12)\n  k = 0\nend subroutine\n";
    return s;
}

} // namespace

TEST(GfortranReadTest, SnippetsReadAsTheFortranRunTimeReadsThem)
{
    if (!testutil::haveGfortran()) GTEST_SKIP() << "gfortran not installed";
    const std::vector<ReadCase> all = readCases();
    const std::string dir = testutil::makeScratchDir("read");
    ASSERT_FALSE(dir.empty());
    // All cases go into one program, so the compiler runs once; each read has an iostat, so a bad
    // input does not stop the cases after it.
    std::string src = "program reads\n";
    for (std::size_t i = 0; i < all.size(); ++i) src += "  call case" + std::to_string(i) + "()\n";
    src += "end program\n";
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The input must be there before the program runs, as it is opened with status='old'.
        testutil::writeFile(dir + "/case_" + std::to_string(i) + ".in", all[i].text);
        src += fortranFor(all[i], i);
    }
    ASSERT_TRUE(testutil::buildAndRun(dir, "reads", src));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string expected = testutil::readFile(dir + "/case_" + std::to_string(i) + ".out");
        EXPECT_EQ(oursFor(all[i]), expected) << "case " << i << ": \"" << all[i].text << "\"";
    }
    // After a failure the folder stays, with the Fortran source and both sets of case files to
    // look at.
    if (!HasFailure()) testutil::removeDir(dir);
}
