#pragma once

#include "GuimiscExport.h"

#include <QStringList>

#include <string>
#include <vector>

namespace guimisc {

// Removes the listed files when it is destroyed; missing files are ignored.
class GUIMISC_EXPORT FileDeleter {
public:
    explicit FileDeleter(const QStringList& names);
    explicit FileDeleter(const std::vector<std::string>& names);
    explicit FileDeleter(const std::vector<QString>& names);
    FileDeleter(const FileDeleter&) = delete;
    FileDeleter& operator=(const FileDeleter&) = delete;
    ~FileDeleter();

    const QStringList& names() const;

private:
    QStringList m_names;
};

} // namespace guimisc
