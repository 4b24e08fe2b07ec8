#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Poco {
class BinaryReader;
class BinaryWriter;
} // namespace Poco

namespace landforge {

// One entry of a surface edit's archive: its name, its declared size and the
// writer of its body (which must write exactly that many bytes).
struct EditArchiveEntry {
    std::string name;
    unsigned long long size;
    std::function<void(Poco::BinaryWriter*)> body;
};

// Writes a tar archive of the entries in order, each followed by its
// padding, then the end of the archive. The stream is checked after every
// entry and when it is closed: a failed or short write, or a body that
// writes another number of bytes than declared, throws RuntimeException
// naming the file.
void writeEditArchive(const std::string& path, const std::vector<EditArchiveEntry>& entries);

// Reads the entries of a tar archive strictly in order (names are not
// looked at): for each one the header, then the reader given the declared
// size, then the padding. A missing entry, a reader that takes another
// number of bytes than declared, or a damaged header throws
// InvalidFileFormatException naming the file.
void readEditArchive(const std::string& path,
                     const std::vector<std::function<void(Poco::BinaryReader*, unsigned long long)>>& readers);

// "meta.txt" with "This file is reserved for future use.".
EditArchiveEntry metaEntry();

} // namespace landforge
