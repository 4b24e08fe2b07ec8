/*
 * Writes text lines to one shared print file, or to the console while none is set, and
 * right-aligns integers.
 */
#include "layerflow/PrintFile.h"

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

std::string formatInt(std::int64_t value, int width)
{
    std::string s = std::to_string(value);
    // The minus sign takes a column too: -123 in width 3 gives ***.
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

} // namespace layerflow
