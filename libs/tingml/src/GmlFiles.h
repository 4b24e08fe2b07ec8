#pragma once

#include <string>
#include <vector>

namespace tingml {
namespace io {

// The GML files of one input, unpacked (archive) or copied (single file) into
// a fresh private folder inside the temp folder; the folder is removed with
// everything in it, whatever bytes its names hold, when this object goes.
class GmlFiles {
public:
    struct File {
        std::string readPath;   // the copy to read
        std::string reportPath; // the path that errors name
    };

    // isArchive: a ZIP archive; otherwise one XML file.
    GmlFiles(const std::string& path, bool isArchive, const std::string& tempFolder);

    // The XML files in the archive's entry-name order.
    const std::vector<File>& xmlFiles() const { return m_xmlFiles; }

private:
    void unpack(const std::string& archive);
    void copy(const std::string& file);

    // Removes the folder that it names, if any, when it goes.
    struct Folder {
        Folder() = default;
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
        ~Folder();
        std::string path;
    };

    Folder m_folder;
    std::vector<File> m_xmlFiles;
};

// Whether the name ends in ".xml" or ".zip", without regard to case.
bool hasSuffix(const std::string& name, const char* lowerSuffix);

} // namespace io
} // namespace tingml
