/*
 * File helpers on top of Qt and POSIX calls, and two guards that delete files or a folder when
 * they go out of scope. writeAll, sync and syncFolder work on descriptors, for callers that need
 * data to reach the disk. Failures come back as a bool, an errno value or a text, but the guards
 * and syncFolder drop them.
 */
#include "guimisc/FileDeleter.h"
#include "guimisc/FileSupport.h"
#include "guimisc/FolderDeleter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace guimisc {

QString FileSupport::getTempFileName(const QString& folder)
{
    QDir dir(folder);
    static const char HEX[] = "0123456789abcdef";
    for (;;) {
        QString name = "tmp";
        quint32 r1 = QRandomGenerator::global()->generate();
        quint32 r2 = QRandomGenerator::global()->generate();
        for (int i = 0; i < 8; ++i) {
            // Digits are taken lowest first: 0x12345678 gives "87654321". Four more from r2 make
            // twelve after "tmp".
            name.append(QChar(HEX[(r1 >> (i * 4)) & 0xf]));
        }
        for (int i = 0; i < 4; ++i) {
            name.append(QChar(HEX[(r2 >> (i * 4)) & 0xf]));
        }
        QString path = dir.absoluteFilePath(name);
        QFileInfo info(path);
        // exists() follows links and is false for a broken one, so links are tested separately.
        if (!info.exists() && !info.isSymLink()) {
            return path;
        }
    }
}

bool FileSupport::rmdirRecursively(const QString& path)
{
    // An empty path would make QDir mean the current folder.
    if (path.isEmpty()) {
        return false;
    }
    QFileInfo info(path);
    // Removes the link itself and leaves its target alone.
    if (info.isSymLink()) {
        return QFile::remove(path);
    }
    if (!info.exists()) {
        return true;
    }
    if (!info.isDir()) {
        return QFile::remove(path);
    }
    return QDir(path).removeRecursively();
}

QString FileSupport::systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool FileSupport::writeAll(QFileDevice* file, const char* data, qint64 size, QString* reason)
{
    // Writing to the descriptor bypasses QFile's buffer, so data still buffered there must be
    // flushed first to keep the order.
    const int fd = file->handle();
    if (fd < 0) {
        *reason = systemReason(EBADF);
        return false;
    }
    while (size > 0) {
        // A write may be partial: 4096 of 10000 bytes taken leaves 5904 for the next round.
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            *reason = systemReason(errno);
            return false;
        }
        if (written == 0) {
            *reason = systemReason(EIO);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

int FileSupport::sync(int fd)
{
    // EINVAL means the descriptor does not support syncing, which counts as success.
    if (::fsync(fd) == 0 || errno == EINVAL) {
        return 0;
    }
    return errno;
}

void FileSupport::syncFolder(const QString& path)
{
    // Opens the folder holding path, because a new or renamed entry is stored there and not in the
    // file.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

FileDeleter::FileDeleter(const QStringList& names) : m_names(names) {}

FileDeleter::FileDeleter(const std::vector<std::string>& names)
{
    for (const auto& n : names) {
        m_names.push_back(QString::fromLocal8Bit(n.c_str()));
    }
}

FileDeleter::FileDeleter(const std::vector<QString>& names)
{
    for (const auto& n : names) {
        m_names.push_back(n);
    }
}

FileDeleter::~FileDeleter()
{
    for (const auto& n : m_names) {
        QFileInfo info(n);
        // Folders and missing names are skipped; a broken link is still removed.
        if (info.isFile() || info.isSymLink()) {
            QFile::remove(n);
        }
    }
}

const QStringList& FileDeleter::names() const { return m_names; }

FolderDeleter::FolderDeleter(const QString& folder) : m_folder(folder) {}

FolderDeleter::FolderDeleter(const std::string& folder) : m_folder(QString::fromLocal8Bit(folder.c_str())) {}

FolderDeleter::~FolderDeleter() { FileSupport::rmdirRecursively(m_folder); }

const QString& FolderDeleter::folder() const { return m_folder; }

} // namespace guimisc
