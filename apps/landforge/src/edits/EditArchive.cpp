/*
 * Writes and reads the tar archives of surface edits, leaving the content of each entry to
 * callbacks. Both directions share one stream between the Poco object and the position checks,
 * which compare the bytes a callback moved with the size in the header. Since entries are matched
 * by position alone, readers must be passed in the order in which the entries were written.
 */
#include "edits/EditArchive.h"

#include "common/exception/InvalidFileFormatException.h"
#include "common/exception/RuntimeException.h"
#include "common/file/TarHeaderBlock.h"
#include "common/io/IoUtil.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <fstream>

using common::exception::InvalidFileFormatException;
using common::exception::RuntimeException;
using common::file::TarHeaderBlock;

namespace landforge {

namespace {
const char* const META_TEXT = "This file is reserved for future use.";

// Always throws, so code after a call can rely on the check having passed.
void failWrite(const std::string& path, const std::string& what)
{
    throw RuntimeException("Failed to write " + path + ": " + what);
}
} // namespace

EditArchiveEntry metaEntry()
{
    const std::string text(META_TEXT);
    // The text is captured by copy because the body runs after this function has returned.
    return {"meta.txt", text.size(), [text](Poco::BinaryWriter* w) { w->writeRaw(text); }};
}

void writeEditArchive(const std::string& path, const std::vector<EditArchiveEntry>& entries)
{
    std::ofstream stream = common::io::IoUtil::openOutBinary(path.c_str());
    if (!stream) {
        failWrite(path, "the file cannot be opened");
    }
    Poco::BinaryWriter writer(stream, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    for (const EditArchiveEntry& e : entries) {
        // The header takes the size as an unsigned int. Without this test a size of 4294967296
        // would be cast to 0.
        if (e.size > 0xffffffffULL) {
            failWrite(path, "entry " + e.name + " too large");
        }
        TarHeaderBlock header;
        header.setName(e.name);
        header.setSize(static_cast<unsigned int>(e.size));
        header.write(&writer);
        writer.flush();
        // Taken after the header, so the later difference counts the body alone.
        const std::streamoff start = stream.tellp();
        e.body(&writer);
        writer.flush();
        // Must precede the size check, as tellp() gives -1 on a failed stream.
        if (!stream) {
            failWrite(path, "entry " + e.name);
        }
        if (static_cast<unsigned long long>(stream.tellp() - start) != e.size) {
            failWrite(path, "entry " + e.name + " has not its declared size");
        }
        // Tar bodies are filled up to a multiple of 512 bytes: the 37 bytes of the meta text need
        // 475 more.
        TarHeaderBlock::writeOffset(&writer, header.offset());
    }
    TarHeaderBlock::writeEndOfArchive(&writer);
    writer.flush();
    stream.close();
    // Closing writes out what is still buffered, so a late write error may show only here.
    if (!stream) {
        failWrite(path, "the file cannot be completed");
    }
}

void readEditArchive(const std::string& path,
                     const std::vector<std::function<void(Poco::BinaryReader*, unsigned long long)>>& readers)
{
    std::ifstream stream = common::io::IoUtil::openInBinary(path.c_str());
    if (!stream) {
        throw InvalidFileFormatException("Cannot open " + path);
    }
    Poco::BinaryReader reader(stream, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    int index = 0;
    // One entry is read per reader; whatever follows the last one is not looked at.
    for (const auto& read : readers) {
        ++index;
        const std::string where = path + " (entry " + std::to_string(index) + ")";
        TarHeaderBlock header;
        try {
            header.read(&reader);
        } catch (const std::exception& e) {
            throw InvalidFileFormatException(std::string(e.what()) + " in " + where);
        }
        if (header.isEndOfArchive()) {
            throw InvalidFileFormatException("Missing entry in " + where);
        }
        const std::streamoff start = stream.tellg();
        try {
            read(&reader, header.size());
        } catch (const std::exception& e) {
            throw InvalidFileFormatException(std::string(e.what()) + " in " + where);
        }
        if (!stream || static_cast<unsigned long long>(stream.tellg() - start) != header.size()) {
            throw InvalidFileFormatException("Invalid file size in " + where);
        }
        stream.ignore(header.offset());
        // ignore() stops quietly at the end of the file, so a truncated padding shows only in the
        // count.
        if (stream.gcount() != header.offset()) {
            throw InvalidFileFormatException("Invalid file size in " + where);
        }
    }
}

} // namespace landforge
