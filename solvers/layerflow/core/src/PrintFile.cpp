#include "layerflow/core/PrintFile.h"

namespace layerflow {

namespace {
std::FILE* g_printFile = nullptr;
}

void setPrintFile(std::FILE* file) { g_printFile = file; }

std::FILE* printFile() { return g_printFile ? g_printFile : stdout; }

void printLine(const std::string& text)
{
    std::FILE* f = printFile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
}

} // namespace layerflow
