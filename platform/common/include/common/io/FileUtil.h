#pragma once

#include <iosfwd>
#include <string>

namespace Poco {
class BinaryReader;
class BinaryWriter;
} // namespace Poco

namespace common {
namespace io {

// The file header: a title and a version.
// Binary form: headerSize() bytes, the title and the version each in a
// NUL-padded field. Text form: the title and the version on one line each.
class FileUtil {
public:
    static constexpr int TITLE_FIELD = 64;
    static constexpr int VERSION_FIELD = 32;

    static void writeHeader(Poco::BinaryWriter* writer, const std::string& title, const std::string& version);
    static void writeHeader(std::ofstream* stream, const std::string& title, const std::string& version);
    static int headerSize();
    // Reads the header of a file in either form. Throws FileOpenException when
    // the file cannot be opened and InvalidFileFormatException when it has no
    // complete header.
    static void readHeader(const std::string& path, std::string* title, std::string* version);
    // Reads headerSize() bytes, checking nothing.
    static void skipHeader(Poco::BinaryReader* reader);
};

} // namespace io
} // namespace common
