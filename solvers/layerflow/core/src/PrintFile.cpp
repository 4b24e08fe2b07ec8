/*
 * Sends print output to the chosen file, or to standard output when none is set. A failed write
 * ends the run through printWriteFailed(). The FILE pointer is only borrowed: it is never closed
 * here.
 */
#include "layerflow/core/PrintFile.h"

#include <solver/Stop.h>

#include <cerrno>
#include <cstring>

namespace layerflow {

namespace {
std::FILE* g_printFile = nullptr;
std::string g_printPath;
bool g_printFailed = false;
} // namespace

bool printWriteReported() { return g_printFailed; }

void setPrintFile(std::FILE* file, const std::string& path)
{
    g_printFile = file;
    g_printPath = path;
}

std::FILE* printFile() { return g_printFile ? g_printFile : stdout; }

void printWriteFailed(int error)
{
    // The name is built before the pointer is cleared, or a file error would be blamed on standard
    // output.
    const std::string named = g_printFile ? "the print file \"" + g_printPath + "\"" : "standard output";
    const std::string line = " Write error on " + named + ": " + std::strerror(error);
    // The stop's lines go to standard output, and to standard error in case
    // that is what failed.
    g_printFile = nullptr;
    // Lets later code see through printWriteReported() that the failure has already been
    // announced.
    g_printFailed = true;
    std::fprintf(stderr, "%s\n", line.c_str());
    solver::fatalStop({line});
}

void printBytes(const char* bytes, std::size_t count)
{
    if (count > 0 && std::fwrite(bytes, 1, count, printFile()) != count) printWriteFailed(errno);
}

void printLine(const std::string& text)
{
    printBytes(text.data(), text.size());
    if (std::fputc('\n', printFile()) == EOF) printWriteFailed(errno);
}

} // namespace layerflow
