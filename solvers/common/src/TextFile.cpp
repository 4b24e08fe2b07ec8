/*
 * Writes formatted records as bytes to one stream at a time, either a file it owns or standard
 * output. Opening or attaching closes the former stream first, and an owned file registers an exit
 * hook that calls close(). Explicit close, destructor and hook all end in close(), which does
 * nothing once the stream is detached.
 */
#include "solver/TextFile.h"

#include "solver/Stop.h"

#include <cerrno>
#include <cstring>

namespace solver {

TextFile::~TextFile()
{
    // An exception must not leave a destructor, so a write error found here is lost; call close()
    // beforehand to learn of it.
    try {
        close();
    } catch (...) {}
}

// The hook holds this object's address, so the object must stay in place until close() has removed
// the hook.
void TextFile::attach(std::FILE* f, const std::string& path, bool owned)
{
    file_ = f;
    owned_ = owned;
    path_ = path;
    // Standard output needs no hook: every stop flushes all streams.
    if (owned) hook_ = addExitHook([this]() { close(); });
}

void TextFile::openReplace(const std::string& path)
{
    close();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw FileOpenError("cannot open '" + path + "' for writing: " + std::strerror(errno));
    attach(f, path, true);
}

void TextFile::openAppend(const std::string& path)
{
    close();
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) throw FileOpenError("cannot open '" + path + "' for writing: " + std::strerror(errno));
    attach(f, path, true);
}

void TextFile::attachStdout()
{
    close();
    attach(stdout, "<stdout>", false);
}

void TextFile::writeBytes(const std::string& bytes)
{
    if (!file_) throw std::runtime_error("write to a text file that is not open");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        throw std::runtime_error("write error on '" + path_ + "': " + std::strerror(errno));
    }
}

void TextFile::write(const Layout& layout, const FormatValues& values) { writeBytes(layout.format(values)); }

void TextFile::writeFree(const FormatValues& values) { writeBytes(formatFree(values)); }

void TextFile::flush()
{
    if (file_ && std::fflush(file_) != 0)
        throw std::runtime_error("write error on '" + path_ + "': " + std::strerror(errno));
}

void TextFile::close()
{
    if (!file_) return;
    std::FILE* f = file_;
    // Detached before the calls that can throw, so a later close() cannot touch the same stream
    // again.
    file_ = nullptr;
    if (hook_) {
        // When the hook itself is running, its entry has already left the list and this finds
        // nothing to remove.
        removeExitHook(hook_);
        hook_ = 0;
    }
    // An earlier failed write leaves the stream's error mark.
    const bool earlier = std::ferror(f) != 0;
    if (owned_) {
        const bool failed = std::fclose(f) != 0;
        if (failed) throw std::runtime_error("write error on '" + path_ + "': " + std::strerror(errno));
    } else {
        // Standard output is only flushed, since other code such as fatalStop still writes to it.
        if (std::fflush(f) != 0) throw std::runtime_error("write error on '" + path_ + "': " + std::strerror(errno));
    }
    if (earlier) throw std::runtime_error("write error on '" + path_ + "'");
}

TextFile& console()
{
    static TextFile* c = [] {
        auto* t = new TextFile;
        t->attachStdout();
        return t;
    }();
    return *c;
}

} // namespace solver
