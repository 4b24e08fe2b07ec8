/*
 * Picks unused temporary paths and deletes folders with their contents. A path is only chosen, so
 * creating it is left to the caller.
 */
#include "mvc/internal/FileSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace mvc {
namespace internal {

QString FileSupport::getTempFileName(const QString& folder)
{
    const QDir dir(folder);
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString name = QStringLiteral("tmp");
        for (int i = 0; i < 10; ++i) {
            name += QLatin1Char(chars[QRandomGenerator::global()->bounded(36)]);
        }
        const QString path = dir.absoluteFilePath(name);
        // exists follows links and is false for one whose target is gone, so links are tested
        // separately.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            return path;
        }
    }
}

bool FileSupport::rmdirRecursively(const QString& path)
{
    // QDir takes an empty path as the current directory, which would then be deleted.
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    // Only the link goes; its target stays.
    if (info.isSymLink()) {
        return QFile::remove(path);
    }
    return QDir(path).removeRecursively();
}

} // namespace internal
} // namespace mvc
