// The helper program with a closed console: a closed output or error
// changes neither its status nor (where it has one) its reply; a closed
// input is an empty request, refused as one.
#include "ClosedConsole.h"

#include <meshworker/MeshWorker.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kHelper = KELPA_BINARY_DIR "/bin/meshworker";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelperProgram, AClosedConsoleChangesNoReplyAndNoStatus)
{
    const fs::path dir = fs::temp_directory_path() / ("meshworker-console-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream request(dir / "request.bin", std::ios::binary);
        meshworker::MeshWorker::writeFromVectors({0, 0, 10, 0, 10, 10, 0, 10, 4, 6}, {}, {0, 1, 1, 2, 2, 3, 3, 0},
                                                 {1, 1, 1, 1}, {}, {}, &request);
    }
    const std::string helper = kHelper + " pzQ";
    // With the request: the reply of the open console, whatever else is closed.
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + helper + " < request.bin > open.bin 2> err.txt").c_str()),
              0);
    const std::string reply = readFile(dir / "open.bin");
    EXPECT_GT(reply.size(), 100u);
    for (const std::string redirect : {"> closed.bin 2>&-", ">&- 2> err.txt", ">&- 2>&-"}) {
        SCOPED_TRACE(redirect);
        fs::remove(dir / "closed.bin");
        const closedconsole::Mode mode{redirect, "< request.bin " + redirect};
        EXPECT_EQ(closedconsole::run(dir.string(), helper, mode), 0);
        if (redirect[2] != '-') {
            EXPECT_EQ(readFile(dir / "closed.bin"), reply);
        }
    }
    // Without it: the status of an empty request, for every closed console.
    const int empty = closedconsole::run(dir.string(), helper, closedconsole::modes()[0]);
    EXPECT_EQ(empty, 1);
    for (const closedconsole::Mode& mode : closedconsole::modes()) {
        SCOPED_TRACE(mode.name);
        EXPECT_EQ(closedconsole::run(dir.string(), helper, mode), empty);
    }
    fs::remove_all(dir);
}

} // namespace
