#pragma once

// The print file (channel PRINT_UNIT) as the solver routines see it: a C
// stream that the main program opens; standard output until then.

#include <cstdint>
#include <cstdio>
#include <string>

namespace layerflow {

// Sets the stream of the print channel (nullptr = standard output) and the
// path that messages name.
void setPrintFile(std::FILE* file, const std::string& path = std::string());
std::FILE* printFile();

// Writes one line (the text and a newline) to the print channel.
void printLine(const std::string& text);
// Writes bytes as they are to the print channel.
void printBytes(const char* bytes, std::size_t count);
// Stops the run (status 2) with a message naming the print file and the
// cause (errno value `error`) of a write that failed; later lines go to
// standard output.
[[noreturn]] void printWriteFailed(int error);
// Whether printWriteFailed has reported a failure.
bool printWriteReported();

} // namespace layerflow
