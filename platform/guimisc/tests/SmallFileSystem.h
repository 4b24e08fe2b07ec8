#pragma once

// A small file system for the tests of writes onto a full or read-only
// disk: a tmpfs mounted on a new folder, seen only by the calling thread (a
// mount namespace of its own, which the child programs it starts inherit).
// Mounting needs the right to do so (root in CI); where the system does
// not give it, folder() is empty and the test skips with
// SKIP_WITHOUT_SMALL_FILE_SYSTEM.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace testsupport {

class SmallFileSystem {
public:
    // A tmpfs of the size ("512k", say) on folder, made when missing.
    SmallFileSystem(const QString& folder, const char* size, bool readOnly = false)
    {
        static const bool own =
            ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        QDir().mkpath(folder);
        const QByteArray path = QFile::encodeName(folder);
        const QByteArray options = QByteArray("size=") + size;
        if (own && ::mount("tmpfs", path.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.constData()) == 0) {
            m_folder = folder;
        }
    }
    ~SmallFileSystem()
    {
        if (!m_folder.isEmpty()) {
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // The mounted folder; empty when it could not be mounted.
    const QString& folder() const { return m_folder; }
    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }

    // The bytes that can still be written.
    qint64 room() const
    {
        struct statvfs info;
        if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0) {
            return -1;
        }
        return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
    }

    // Takes all but about bytes of the room with the file "filler" (the
    // file system counts whole pages).
    bool leaveFree(qint64 bytes)
    {
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return false;
        }
        const qint64 taken = room() - bytes;
        if (taken > 0 && filler.write(QByteArray(static_cast<int>(taken), 'x')) != taken) {
            return false;
        }
        filler.close();
        return filler.error() == QFileDevice::NoError;
    }

    // Mounted read-only from now on; what it holds stays.
    bool makeReadOnly()
    {
        const QByteArray folder = QFile::encodeName(m_folder);
        return ::mount("none", folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString m_folder;
};

} // namespace testsupport

#define SKIP_WITHOUT_SMALL_FILE_SYSTEM(fs)                                                                             \
    if ((fs).folder().isEmpty()) {                                                                                     \
        GTEST_SKIP() << "this process may not mount a file system (a tmpfs, which needs root or CAP_SYS_ADMIN)";       \
    }
