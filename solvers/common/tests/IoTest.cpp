/*
 * Checks the text writer and the list reader against fixed results, with no Fortran compiler; the
 * runner header gives the scratch folder and file helpers. The writer's test takes one file
 * through replacing, closing and appending, then compares all its bytes. The reader's tests mostly
 * use texts in memory, and each read depends on where the one before left the reader.
 */
#include "GfortranRunner.h"

#include "solver/ListReader.h"
#include "solver/TextFile.h"

TEST(TextFileTest, ReplaceAppendAndErrors)
{
    const std::string dir = testutil::makeScratchDir("text");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/plot.txt";
    testutil::writeFile(path, "old content that is longer\n");
    {
        solver::TextFile f;
        f.openReplace(path);
        // Two values end the record early, although the format has room for ten.
        f.write("(10I5)", {1, 2});
        f.writeFree({"SETLY1", 3});
        f.close();
        // A write to a closed file must throw, not vanish; the same object can then be opened
        // again.
        EXPECT_THROW(f.write("(I5)", {1}), std::runtime_error);
        f.openAppend(path);
        f.write("(F10.2)", {1.5});
    } // closed by the destructor
    EXPECT_EQ(testutil::readFile(path), "    1    2\n SETLY1           3\n      1.50\n");
    solver::TextFile g;
    EXPECT_THROW(g.openReplace(dir + "/no/such/dir/x.txt"), solver::FileOpenError);
    testutil::removeDir(dir);
}

TEST(ListReaderTest, ErrorsNameTheFileAndLine)
{
    EXPECT_THROW(solver::ListReader("/nonexistent/survey.txt"), solver::InputError);
    solver::ListReader r = solver::ListReader::fromText("title\n1 2\n3 x\n", "survey.txt");
    r.readLine();
    double a = 0, b = 0;
    try {
        r.read(a, b);
        r.read(a, b);
        FAIL() << "no error";
    } catch (const solver::EndOfFileError&) {
        FAIL() << "wrong error";
    } catch (const solver::InputError& e) {
        EXPECT_EQ(std::string(e.what()), "bad value 'x' for item 2 in 'survey.txt' line 3");
    }
    // The value before the bad one has been stored.
    EXPECT_EQ(a, 3.0);
    try {
        r.read(a);
        FAIL() << "no error";
    } catch (const solver::EndOfFileError& e) {
        EXPECT_EQ(std::string(e.what()), "end of file while reading 'survey.txt' line 4");
    }
}

TEST(ListReaderTest, LinesBackspaceAndInternalReads)
{
    solver::ListReader r = solver::ListReader::fromText("#end of table\n 12.4  35\n");
    // The limit cuts only the returned text; the whole line is used up, and backspace() returns to
    // its start.
    EXPECT_EQ(r.readLine(4), "#end");
    r.backspace();
    EXPECT_EQ(r.readLine(), "#end of table");
    double label = 0;
    std::int32_t n = 0;
    r.read(label, n);
    EXPECT_EQ(label, 12.4);
    EXPECT_EQ(n, 35);
    EXPECT_TRUE(r.atEnd());
    r.rewind();
    EXPECT_EQ(r.lineNumber(), 0u);
    // Words of a header line, parsed one by one.
    double v = 0;
    std::int64_t i = 0;
    EXPECT_TRUE(solver::parseReal("1.5D2", v));
    EXPECT_EQ(v, 150.0);
    EXPECT_FALSE(solver::parseReal("1.5x", v));
    EXPECT_TRUE(solver::parseInteger("-35", i));
    EXPECT_EQ(i, -35);
    // The whole word must be an integer, so the decimal point is refused.
    EXPECT_FALSE(solver::parseInteger("35.", i));
}
