/*
 * Opens streams through one template that turns a failed open into an exception, and writes
 * fixed-width text fields.
 */
#include "common/io/IoUtil.h"

#include "common/exception/FileOpenException.h"

#include <Poco/BinaryWriter.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace common {
namespace io {

namespace {
template <typename Stream>
Stream open(const char* path, std::ios::openmode mode)
{
    // Checked first, since the stream constructor needs a valid string.
    if (!path) throw exception::FileOpenException("(null)");
    Stream stream(path, mode);
    // errno is read right after the failed open, before another call can change it.
    if (!stream.is_open()) throw exception::FileOpenException(path, std::strerror(errno));
    return stream;
}
} // namespace

std::ifstream IoUtil::openInBinary(const char* path)
{
    return open<std::ifstream>(path, std::ios::in | std::ios::binary);
}

std::ifstream IoUtil::openInAscii(const char* path) { return open<std::ifstream>(path, std::ios::in); }

std::ofstream IoUtil::openOutBinary(const char* path)
{
    return open<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
}

std::ofstream IoUtil::openOutAscii(const char* path)
{
    return open<std::ofstream>(path, std::ios::out | std::ios::trunc);
}

void IoUtil::writeWithSize(Poco::BinaryWriter* writer, const std::string& text, size_t n)
{
    std::vector<char> buffer(n, '\0');
    // The smaller length keeps the copy inside both buffers: "abc" with n = 5 leaves two NUL
    // bytes, "abcdef" with n = 2 copies "ab".
    std::memcpy(buffer.data(), text.data(), std::min(n, text.size()));
    writer->writeRaw(buffer.data(), static_cast<std::streamsize>(n));
}

} // namespace io
} // namespace common
