// A file system without open-file-description locks (the test program's
// fcntl refuses F_OFD_SETLK as such a file system does): writers are kept
// apart by flock, and a second writer gets the "in use" line, not an error
// of the CGNS library.
#include "TestUtil.h"

#include "umbolib/CalcFile.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int fcntl(int fd, int cmd, ...)
{
    static auto real = reinterpret_cast<int (*)(int, int, ...)>(dlsym(RTLD_NEXT, "fcntl"));
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW || cmd == F_OFD_GETLK) {
        errno = EINVAL;
        return -1;
    }
    return real(fd, cmd, arg);
}

using namespace umbolib;

namespace {

using NoRecordLocks = TempDirTest;

TEST_F(NoRecordLocks, ASecondWriterIsRefusedAsInUse)
{
    const std::string p = file("c.cgn");
    {
        CalcFile f(p, OpenMode::Create);
        f.writeInteger(Scope::top(), "N", 1);
    }
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        CalcFile f(p, OpenMode::Modify);
        (void)!::write(ready[1], "r", 1);
        char c = 0;
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    try {
        CalcFile f(p, OpenMode::Modify);
        ADD_FAILURE() << "opened for writing";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(p + " is in use"), std::string::npos) << e.what();
    }
    (void)!::write(done[1], "d", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // Freed with the writer.
    CalcFile f(p, OpenMode::Modify);
    int n = 0;
    EXPECT_TRUE(f.readInteger(Scope::top(), "N", n));
    EXPECT_EQ(n, 1);
}

} // namespace
