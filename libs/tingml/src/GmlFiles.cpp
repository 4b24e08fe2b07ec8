#include "GmlFiles.h"

#include "common/exception/FileOpenException.h"
#include "common/exception/InvalidFileFormatException.h"
#include "common/exception/RuntimeException.h"
#include "common/io/IoUtil.h"

#include <Poco/Delegate.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Zip/Decompress.h>
#include <Poco/Zip/ZipCommon.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

namespace tingml {
namespace io {

using common::exception::InvalidFileFormatException;

namespace {

const char* const INVALID_FILE_FORMAT = "Invalid file format";

// Entries that the decompressor could not write. Entries that it refused for
// their names (absolute, or climbing out with "..") are skipped silently.
struct EntryErrors {
    void onError(const void*, std::pair<const Poco::Zip::ZipLocalFileHeader, const std::string>& error)
    {
        if (Poco::Zip::ZipCommon::isValidPath(error.first.getFileName())) ++count;
    }
    int count = 0;
};

// Whether the archive ends with its end-of-central-directory record (which
// may be followed by a comment of up to 65535 bytes).
bool hasDirectoryEnd(std::ifstream& in)
{
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 22 + 65535);
    std::string bytes(static_cast<size_t>(tail), '\0');
    in.seekg(size - tail);
    if (!in.read(&bytes[0], tail)) return false;
    for (std::streamoff i = tail - 22; i >= 0; --i) {
        if (bytes.compare(static_cast<size_t>(i), 4, "PK\x05\x06") == 0) return true;
    }
    return false;
}

// Whether every entry's local header carries the name that the central
// directory gives it. The decompressor writes each entry under its local
// header's name, so a damaged one would be unpacked under a name that the
// archive does not list.
bool namesAgree(const Poco::Zip::ZipArchive& archive)
{
    auto name = [](const auto& entry) { return entry.first; };
    std::vector<std::string> local, central;
    std::transform(archive.headerBegin(), archive.headerEnd(), std::back_inserter(local), name);
    std::transform(archive.fileInfoBegin(), archive.fileInfoEnd(), std::back_inserter(central), name);
    return local == central;
}

} // namespace

bool hasSuffix(const std::string& name, const char* lowerSuffix)
{
    const size_t n = std::strlen(lowerSuffix);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != lowerSuffix[i]) return false;
    }
    return true;
}

GmlFiles::Folder::~Folder()
{
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

GmlFiles::GmlFiles(const std::string& path, bool isArchive, const std::string& tempFolder)
{
    const std::string base = tempFolder.empty() ? QFile::encodeName(QDir::tempPath()).toStdString() : tempFolder;
    std::string pattern = base + "/gml-XXXXXX";
    if (!::mkdtemp(&pattern[0])) {
        throw common::exception::RuntimeException("Cannot create a temporary folder in " + base);
    }
    m_folder.path = pattern;
    if (isArchive)
        unpack(path);
    else
        copy(path);
}

void GmlFiles::unpack(const std::string& archive)
{
    std::ifstream in = common::io::IoUtil::openInBinary(archive.c_str());
    const std::string folder = m_folder.path;
    Poco::Path out(folder);
    out.makeDirectory();
    EntryErrors errors;
    try {
        // Names are compared before anything is written.
        if (!namesAgree(Poco::Zip::ZipArchive(in))) {
            throw InvalidFileFormatException(std::string(INVALID_FILE_FORMAT) +
                                                 ": the ZIP archive names an entry otherwise in its local header "
                                                 "than in its central directory",
                                             archive);
        }
        in.clear();
        in.seekg(0);
        Poco::Zip::Decompress decompress(in, out, false, false);
        decompress.EError += Poco::delegate(&errors, &EntryErrors::onError);
        const Poco::Zip::ZipArchive entries = decompress.decompressAllFiles();
        decompress.EError -= Poco::delegate(&errors, &EntryErrors::onError);
        // Every entry must have been written, and the archive must be whole:
        // its central directory lists every entry and ends with its record.
        const auto headers = std::distance(entries.headerBegin(), entries.headerEnd());
        const auto listed = std::distance(entries.fileInfoBegin(), entries.fileInfoEnd());
        if (errors.count > 0 || headers != listed || !hasDirectoryEnd(in)) {
            throw InvalidFileFormatException(
                std::string(INVALID_FILE_FORMAT) + ": the ZIP archive is damaged or incomplete", archive);
        }
        // Errors name an entry inside the archive, never the unpacked copy.
        for (const auto& entry : decompress.mapping()) {
            if (!hasSuffix(entry.first, ".xml")) continue;
            m_xmlFiles.push_back({folder + "/" + entry.first, archive + "/" + entry.first});
        }
    } catch (const Poco::Exception& e) {
        throw InvalidFileFormatException(std::string(INVALID_FILE_FORMAT) + ": the ZIP archive cannot be unpacked (" +
                                             e.displayText() + ")",
                                         archive);
    } catch (const std::bad_alloc&) {
        throw InvalidFileFormatException(std::string(INVALID_FILE_FORMAT) + ": the ZIP archive cannot be unpacked",
                                         archive);
    }
}

void GmlFiles::copy(const std::string& file)
{
    const std::string target = m_folder.path + "/" + Poco::Path(file).getFileName();
    try {
        Poco::File(file).copyTo(target);
    } catch (const Poco::Exception& e) {
        throw common::exception::FileOpenException(file, e.displayText());
    }
    m_xmlFiles.push_back({target, file});
}

} // namespace io
} // namespace tingml
