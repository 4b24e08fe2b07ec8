// One writer process per calculation file: the hold of a file open for
// writing, against locks that Python's fcntl.lockf takes from outside.
#include "TestUtil.h"

#include "umbolib/CalcFile.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

using namespace umbolib;

namespace {

class WriteHoldTest : public TempDirTest {
protected:
    std::string makeFile(const std::string& name)
    {
        const std::string p = file(name);
        CalcFile f(p, OpenMode::Create);
        f.writeInteger(Scope::top(), "N", 1);
        return p;
    }
};

// Whether another process gets a write lock on `path` at once (fcntl locks
// of a process meet the holds of every other).
bool othersLock(const std::string& path)
{
    const std::string script =
        "import fcntl,sys; f=open(sys.argv[1],'r+'); fcntl.lockf(f, fcntl.LOCK_EX|fcntl.LOCK_NB)";
    const int rc = std::system(("/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>/dev/null").c_str());
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

TEST_F(WriteHoldTest, AWriterHoldsItsFileAgainstOtherProcessesUntilItCloses)
{
    const std::string p = makeFile("c.cgn");
    EXPECT_TRUE(othersLock(p));
    {
        CalcFile writer(p, OpenMode::Modify);
        EXPECT_FALSE(othersLock(p));
        // The holds of this process share the one it has.
        EXPECT_EQ(holdForWriting(p), holdForWriting(p));
        writer.close();
        EXPECT_TRUE(othersLock(p));
    }
    EXPECT_TRUE(othersLock(p));
}

// A file that another process holds is refused, by name, for writing, and
// not emptied by a new file in its place.
TEST_F(WriteHoldTest, AFileThatAnotherProcessHoldsIsRefusedAndKept)
{
    const std::string p = makeFile("c.cgn");
    const std::string script = "import fcntl,sys,time; f=open(sys.argv[1],'r+'); fcntl.lockf(f, fcntl.LOCK_EX); "
                               "open(sys.argv[2],'w').close(); time.sleep(30)";
    const std::string ready = file("ready");
    ASSERT_EQ(
        std::system(
            ("/usr/bin/python3 -c \"" + script + "\" '" + p + "' '" + ready + "' & echo $! > " + file("pid")).c_str()),
        0);
    for (int wait = 0; wait < 500 && !std::filesystem::exists(ready); ++wait) ::usleep(10000);
    ASSERT_TRUE(std::filesystem::exists(ready));
    for (OpenMode mode : {OpenMode::Modify, OpenMode::Create}) {
        try {
            CalcFile f(p, mode);
            ADD_FAILURE() << "opened for writing";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(p + " is in use"), std::string::npos) << e.what();
        }
    }
    std::system(("kill $(cat " + file("pid") + ")").c_str());
    CalcFile f(p, OpenMode::Read);
    int n = 0;
    EXPECT_TRUE(f.readInteger(Scope::top(), "N", n));
    EXPECT_EQ(n, 1);
}

} // namespace
