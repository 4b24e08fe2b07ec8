#pragma once

#include "GuimiscExport.h"

#include <QString>

#include <string>

namespace guimisc {

// Removes a folder with everything in it when it is destroyed.
class GUIMISC_EXPORT FolderDeleter {
public:
    explicit FolderDeleter(const QString& folder);
    explicit FolderDeleter(const std::string& folder);
    FolderDeleter(const FolderDeleter&) = delete;
    FolderDeleter& operator=(const FolderDeleter&) = delete;
    ~FolderDeleter();

    const QString& folder() const;

private:
    QString m_folder;
};

} // namespace guimisc
