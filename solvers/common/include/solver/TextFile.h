#pragma once

// Formatted text output of the solvers: the console and the print, plot and
// mesh files. Records are written through layouts (Format.h) as CP932 bytes,
// one '\n' after each line.
//
// An open file registers an exit hook, so a fatal stop flushes and closes it
// and no listing is lost.

#include "solver/Format.h"

#include <cstdio>
#include <string>

namespace solver {

class FileOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens `path` for writing from its start, creating it when missing;
    // the new content replaces the old. Throws FileOpenError.
    void openReplace(const std::string& path);
    // Opens `path` for appending, creating it when missing.
    void openAppend(const std::string& path);
    // Attaches standard output (not closed by close()).
    void attachStdout();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // Writes one record (Format.h). Throws FormatError, or std::runtime_error
    // when the write fails.
    void write(const Layout& layout, const FormatValues& values = {});
    // Writes one record in free form (formatFree).
    void writeFree(const FormatValues& values);
    // Writes bytes as they are.
    void writeBytes(const std::string& bytes);

    void flush();
    // Flushes and closes, keeping the file.
    void close();

private:
    void attach(std::FILE* f, const std::string& path, bool owned);

    std::FILE* file_ = nullptr;
    bool owned_ = false;
    int hook_ = 0;
    std::string path_;
};

// The console (standard output), shared by all solver code.
TextFile& console();

} // namespace solver
