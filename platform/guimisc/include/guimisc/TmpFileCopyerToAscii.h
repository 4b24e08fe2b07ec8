#pragma once

#include "GuimiscExport.h"

#include <QString>
#include <QStringList>

#include <string>

namespace guimisc {

// Copies a file to a temporary file with an ASCII name in a folder so that
// libraries that take 8-bit paths can read it. The copy keeps the source's
// extension and is removed when this object ends. With copyCompanions set,
// files beside the source that share its base name (world files such as
// ".pgw", ".tfw", ".aux.xml") are copied along under the new base name.
// Failures throw guimisc::exception::QStringRuntimeError.
class GUIMISC_EXPORT TmpFileCopyerToAscii {
public:
    TmpFileCopyerToAscii(const QString& filename, const QString& folder, bool copyCompanions = false);
    TmpFileCopyerToAscii(const TmpFileCopyerToAscii&) = delete;
    TmpFileCopyerToAscii& operator=(const TmpFileCopyerToAscii&) = delete;
    ~TmpFileCopyerToAscii();

    // The copy's path as an 8-bit string.
    std::string filename() const;
    QString qfilename() const;

private:
    QString m_copy;
    QStringList m_createdFiles;
};

// Names a temporary file with an ASCII name in a folder for a library to
// write; copy() then copies it to the target file. The temporary file is
// removed when this object ends. Failures throw
// guimisc::exception::QStringRuntimeError.
class GUIMISC_EXPORT TmpFileCopyerFromAscii {
public:
    TmpFileCopyerFromAscii(const QString& filename, const QString& folder);
    TmpFileCopyerFromAscii(const TmpFileCopyerFromAscii&) = delete;
    TmpFileCopyerFromAscii& operator=(const TmpFileCopyerFromAscii&) = delete;
    ~TmpFileCopyerFromAscii();

    std::string filename() const;
    QString qfilename() const;

    // Replaces the target file with the temporary file.
    void copy();

private:
    QString m_target;
    QString m_tmp;
};

} // namespace guimisc
