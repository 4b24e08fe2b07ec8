/*
 * Bridges between arbitrary file names and code that needs ASCII paths. One class copies an
 * existing file, and on request its companions, to a temporary name; the other hands out a
 * temporary name to write to, and its copy() then puts the result at the real target. Without that
 * call the target stays untouched. Both destructors remove the temporary files.
 */
#include "guimisc/FileSupport.h"
#include "guimisc/StringSupport.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "guimisc/exception/QStringRuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace guimisc {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("guimisc::TmpFileCopyer", text); }

// ASCII letters, digits and a few marks survive; anything else is dropped.
QString asciiSuffix(const QString& suffix)
{
    QString ret;
    for (QChar c : suffix) {
        // The limit of 128 is needed because isLetterOrNumber() also accepts letters such as é;
        // "jpég" becomes "jpg".
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == '.' || c == '_' || c == '-')) {
            ret.append(c);
        }
    }
    return ret;
}

QString tmpBaseIn(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists()) {
        throw exception::QStringRuntimeError(tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    }
    QString abs = dir.absolutePath();
    // Tests the absolute path, so a plain relative folder below a non-ASCII parent is refused as
    // well.
    if (!StringSupport::isAscii(abs)) {
        throw exception::QStringRuntimeError(
            tr("The folder %1 has a name with non-ASCII characters.").arg(QDir::toNativeSeparators(abs)));
    }
    return FileSupport::getTempFileName(abs);
}

} // namespace

TmpFileCopyerToAscii::TmpFileCopyerToAscii(const QString& filename, const QString& folder, bool copyCompanions)
{
    QFileInfo src(filename);
    if (!src.isFile()) {
        throw exception::QStringRuntimeError(tr("%1 does not exist.").arg(QDir::toNativeSeparators(filename)));
    }
    QString base = tmpBaseIn(folder);
    QString suffix = asciiSuffix(src.suffix());
    // A suffix with no usable character leaves the base name alone, without a trailing dot.
    m_copy = suffix.isEmpty() ? base : base + "." + suffix;

    if (!QFile::copy(src.absoluteFilePath(), m_copy)) {
        throw exception::QStringRuntimeError(tr("Copying %1 to %2 failed.")
                                                 .arg(QDir::toNativeSeparators(filename))
                                                 .arg(QDir::toNativeSeparators(m_copy)));
    }
    // Recorded after the copy succeeded, so the destructor removes just the files this object
    // made.
    m_createdFiles.push_back(m_copy);
    if (!copyCompanions) {
        return;
    }

    // "name.ext" is copied; so are "name.*" files beside it
    QString stem = src.completeBaseName();
    QDir srcDir = src.absoluteDir();
    const QStringList candidates = srcDir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& c : candidates) {
        if (c == src.fileName()) {
            continue;
        }
        // The stem reaches up to the last dot: for "map.v1.shp" it is "map.v1", so "map.v1.dbf"
        // matches and "map.dbf" does not.
        if (!c.startsWith(stem + ".")) {
            continue;
        }
        // Keeps everything after the stem: beside "map.shp", the file "map.shp.xml" becomes the
        // base name plus ".shp.xml".
        QString rest = asciiSuffix(c.mid(stem.size() + 1));
        if (rest.isEmpty()) {
            continue;
        }
        QString to = base + "." + rest;
        // Two names can shrink to the same one, such as "map.éa" and "map.a"; the first one copied
        // stays.
        if (QFile::exists(to)) {
            continue;
        }
        // A companion that can't be copied is skipped without an error, unlike the main file.
        if (QFile::copy(srcDir.absoluteFilePath(c), to)) {
            m_createdFiles.push_back(to);
        }
    }
}

TmpFileCopyerToAscii::~TmpFileCopyerToAscii()
{
    for (const QString& f : m_createdFiles) {
        QFile::remove(f);
    }
}

std::string TmpFileCopyerToAscii::filename() const { return StringSupport::toStr(m_copy); }

QString TmpFileCopyerToAscii::qfilename() const { return m_copy; }

// The target is made absolute at once, so a later change of working directory doesn't redirect
// copy().
TmpFileCopyerFromAscii::TmpFileCopyerFromAscii(const QString& filename, const QString& folder)
    : m_target(QFileInfo(filename).absoluteFilePath())
{
    QString suffix = asciiSuffix(QFileInfo(filename).suffix());
    QString base = tmpBaseIn(folder);
    m_tmp = suffix.isEmpty() ? base : base + "." + suffix;
}

TmpFileCopyerFromAscii::~TmpFileCopyerFromAscii() { QFile::remove(m_tmp); }

std::string TmpFileCopyerFromAscii::filename() const { return StringSupport::toStr(m_tmp); }

QString TmpFileCopyerFromAscii::qfilename() const { return m_tmp; }

void TmpFileCopyerFromAscii::copy()
{
    if (!QFileInfo(m_tmp).isFile()) {
        throw exception::QStringRuntimeError(tr("%1 was not written.").arg(QDir::toNativeSeparators(m_tmp)));
    }
    // write beside the target first and rename it over the target, so that a
    // failed copy keeps the old file
    QString partial = FileSupport::getTempFileName(QFileInfo(m_target).absolutePath());
    if (!QFile::copy(m_tmp, partial)) {
        QFile::remove(partial);
        throw exception::QStringRuntimeError(tr("Writing %1 failed.").arg(QDir::toNativeSeparators(m_target)));
    }
    // Unlike QFile::rename(), this replaces an existing target. It works within one file system,
    // which is why the partial file lies in the target's folder.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(m_target).constData()) != 0) {
        QFile::remove(partial);
        throw exception::QStringRuntimeError(
            tr("%1 could not be overwritten.").arg(QDir::toNativeSeparators(m_target)));
    }
}

} // namespace guimisc
