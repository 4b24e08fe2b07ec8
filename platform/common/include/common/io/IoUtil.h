#pragma once

#include <fstream>
#include <string>

namespace Poco {
class BinaryWriter;
}

namespace common {
namespace io {

// Stream openers. Callers use the stream at once, so a file that cannot be
// opened throws common::exception::FileOpenException naming the path.
class IoUtil {
public:
    static std::ifstream openInBinary(const char* path);
    static std::ifstream openInAscii(const char* path);
    static std::ofstream openOutBinary(const char* path);
    static std::ofstream openOutAscii(const char* path);

    // Writes exactly n bytes: the text first, cut or padded with NUL bytes.
    static void writeWithSize(Poco::BinaryWriter* writer, const std::string& text, size_t n);
};

} // namespace io
} // namespace common
