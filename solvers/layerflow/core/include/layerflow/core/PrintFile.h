#pragma once

// The print file (channel PRINT_UNIT) as the solver routines see it: a C
// stream that the main program opens; standard output until then.

#include <cstdint>
#include <cstdio>
#include <string>

namespace layerflow {

// Sets the stream of the print channel (nullptr = standard output).
void setPrintFile(std::FILE* file);
std::FILE* printFile();

// Writes one line (the text and a newline) to the print channel.
void printLine(const std::string& text);

} // namespace layerflow
