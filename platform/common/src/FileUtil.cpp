/*
 * Writes a title and a version at the start of a file and reads them back. Both writers run the
 * same checks first, and readHeader relies on them to tell the two forms apart by the NUL bytes.
 * skipHeader serves a reader of the binary form that stands at the start of the file.
 */
#include "common/io/FileUtil.h"

#include "common/exception/Exceptions.h"
#include "common/io/IoUtil.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace common {
namespace io {

namespace {
void checkField(const std::string& text, int field, const char* what)
{
    // The text must be shorter than its field so that at least one NUL follows it: 63 bytes at
    // most for a title, 31 for a version.
    if (static_cast<int>(text.size()) >= field) {
        throw exception::RuntimeException(std::string("File header ") + what + " too long: " + text);
    }
    // A line break would shift the lines of the text form, and a NUL would cut the text short on
    // reading.
    if (text.find_first_of(":\r\n") != std::string::npos || text.find('\0') != std::string::npos) {
        throw exception::RuntimeException(std::string("File header ") + what + " holds a forbidden character: " + text);
    }
}

std::string fieldText(const char* data, int size)
{
    const char* end = std::find(data, data + size, '\0');
    return std::string(data, end);
}
} // namespace

int FileUtil::headerSize() { return TITLE_FIELD + VERSION_FIELD; }

void FileUtil::writeHeader(Poco::BinaryWriter* writer, const std::string& title, const std::string& version)
{
    checkField(title, TITLE_FIELD, "title");
    checkField(version, VERSION_FIELD, "version");
    IoUtil::writeWithSize(writer, title, TITLE_FIELD);
    IoUtil::writeWithSize(writer, version, VERSION_FIELD);
}

void FileUtil::writeHeader(std::ofstream* stream, const std::string& title, const std::string& version)
{
    checkField(title, TITLE_FIELD, "title");
    checkField(version, VERSION_FIELD, "version");
    *stream << title << '\n' << version << '\n';
}

void FileUtil::readHeader(const std::string& path, std::string* title, std::string* version)
{
    std::ifstream in = IoUtil::openInBinary(path.c_str());
    std::vector<char> head(headerSize());
    in.read(head.data(), headerSize());
    const std::streamsize got = in.gcount();

    // A binary header keeps NUL bytes in both fields; a text header never has any.
    if (got == headerSize() && std::find(head.begin(), head.end(), '\0') != head.end()) {
        // The last byte of each field, at index 63 and 95, is NUL in a header that passed
        // checkField.
        if (head[TITLE_FIELD - 1] != '\0' || head[headerSize() - 1] != '\0') {
            throw exception::InvalidFileFormatException("Damaged file header", path);
        }
        if (title) *title = fieldText(head.data(), TITLE_FIELD);
        if (version) *version = fieldText(head.data() + TITLE_FIELD, VERSION_FIELD);
        return;
    }

    // A text file may be shorter than 96 bytes, so just the bytes read are searched. The longest
    // text header, 63 + 1 + 31 + 1, fills the 96 exactly.
    const std::string text(head.data(), static_cast<size_t>(got));
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('\n', first + 1);
    if (second == std::string::npos || text.find('\0') != std::string::npos) {
        throw exception::InvalidFileFormatException("Missing or truncated file header", path);
    }
    // The file is opened as binary, so the carriage return of a CRLF line end is still there.
    auto strip = [](std::string s) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        return s;
    };
    if (title) *title = strip(text.substr(0, first));
    if (version) *version = strip(text.substr(first + 1, second - first - 1));
}

void FileUtil::skipHeader(Poco::BinaryReader* reader)
{
    std::string skipped;
    reader->readRaw(headerSize(), skipped);
}

} // namespace io
} // namespace common
