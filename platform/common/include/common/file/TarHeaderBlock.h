#pragma once

#include <string>

namespace Poco {
class BinaryReader;
class BinaryWriter;
} // namespace Poco

namespace common {
namespace file {

// One entry header of a POSIX ustar archive: 512 bytes, content padded to a
// multiple of 512, two zero blocks at the end of the archive.
class TarHeaderBlock {
public:
    TarHeaderBlock();

    void setName(const std::string& name);
    const std::string& name() const { return name_; }
    void setSize(unsigned int size);
    unsigned int size() const { return size_; }
    // Padding bytes after the content.
    int offset() const;
    // Content plus padding.
    int contentSize() const;

    void write(Poco::BinaryWriter* writer) const;
    // Reads one header block. Throws InvalidFileFormatException on a short
    // read, a bad checksum or a bad size field.
    void read(Poco::BinaryReader* reader);
    // True when the last read met an all-zero block (the end of the archive).
    bool isEndOfArchive() const { return endOfArchive_; }

    static int headerSize();
    static int endOfArchiveSize();
    static void writeOffset(Poco::BinaryWriter* writer, int n);
    static void writeEndOfArchive(Poco::BinaryWriter* writer);
    static void skipEndOfArchive(Poco::BinaryReader* reader);

private:
    std::string name_;
    unsigned int size_ = 0;
    bool endOfArchive_ = false;
};

} // namespace file
} // namespace common
