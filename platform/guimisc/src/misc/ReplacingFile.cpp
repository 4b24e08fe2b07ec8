#include "guimisc/ReplacingFile.h"

#include "guimisc/FileSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace guimisc {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Bytes gathered before they go to the file in one write: writers such as
// QXmlStreamWriter hand on every element in pieces of a few bytes.
const int BUFFER_SIZE = 1 << 16;

} // namespace

ReplacingFile::ReplacingFile(const QString& target) : m_target(target) {}

ReplacingFile::~ReplacingFile() { cancel(); }

bool ReplacingFile::open(OpenMode mode)
{
    m_reason.clear();
    m_finished = false;
    m_committed = false;
    const QFileInfo info(m_target);
    m_replacing = info.exists() || info.isSymLink();
    if (info.isDir()) {
        fail(systemReason(EISDIR));
        return false;
    }
    const OpenMode fileMode = QIODevice::WriteOnly | (mode & QIODevice::Text);
    if (info.exists() && !info.isFile()) {
        // A pipe or a socket would keep the editor waiting for a reader.
        struct stat status;
        if (::stat(QFile::encodeName(m_target).constData(), &status) != 0 ||
            !(S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))) {
            fail(tr("it is no file that can be written"));
            return false;
        }
        m_direct = std::make_unique<QFile>(m_target);
        if (!m_direct->open(fileMode | QIODevice::Unbuffered)) {
            fail(m_direct->errorString());
            m_direct.reset();
            return false;
        }
    } else {
        // The permission of the file itself counts, though the rename of the
        // new file would pass it by; a file marked read-only is kept also
        // from a user whom the system lets write it.
        if (info.exists()) {
            const int error = ::access(QFile::encodeName(m_target).constData(), W_OK) != 0 ? errno : 0;
            if (error != 0 || !(info.permissions() & QFileDevice::WriteOwner)) {
                fail(systemReason(error != 0 ? error : EACCES));
                return false;
            }
        }
        m_save = std::make_unique<QSaveFile>(m_target);
        if (!m_save->open(fileMode)) {
            const QString refusal = folderRefusal(m_target);
            fail(refusal.isEmpty() ? m_save->errorString() : refusal);
            m_save.reset();
            return false;
        }
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered | (mode & QIODevice::Text));
}

bool ReplacingFile::isSequential() const { return true; }

bool ReplacingFile::finish()
{
    if (!m_reason.isEmpty() || !file()) {
        if (m_reason.isEmpty()) {
            fail(systemReason(EBADF));
        }
        return false;
    }
    if (m_finished) {
        return true;
    }
    if (!writeOut()) {
        return false;
    }
    const int fd = file()->handle();
    // A file system that cannot sync (EINVAL) has nothing waiting to fail.
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL) {
        fail(systemReason(errno));
        return false;
    }
    m_finished = true;
    return true;
}

bool ReplacingFile::commit()
{
    if (m_committed) {
        return true;
    }
    if (!finish()) {
        cancel();
        return false;
    }
    if (m_save) {
        if (!m_save->commit()) {
            fail(m_save->errorString());
            m_save.reset();
            QIODevice::close();
            return false;
        }
        m_save.reset();
    } else {
        m_direct->close();
        const bool closed = m_direct->error() == QFileDevice::NoError;
        if (!closed) {
            fail(m_direct->errorString());
        }
        m_direct.reset();
        if (!closed) {
            QIODevice::close();
            return false;
        }
    }
    m_committed = true;
    QIODevice::close();
    return true;
}

void ReplacingFile::cancel()
{
    m_buffer.clear();
    if (m_save) {
        // A cancelled save file removes its temporary file at its commit.
        m_save->cancelWriting();
        m_save->commit();
        m_save.reset();
    }
    m_direct.reset();
    if (isOpen()) {
        QIODevice::close();
    }
}

const QString& ReplacingFile::target() const { return m_target; }

bool ReplacingFile::replacing() const { return m_replacing; }

const QString& ReplacingFile::reason() const { return m_reason; }

QString ReplacingFile::failure() const { return failure(m_target, m_replacing, m_reason); }

QString ReplacingFile::failure(const QString& target, bool replacing, const QString& reason)
{
    const QString native = QDir::toNativeSeparators(target);
    return replacing ? tr("Could not overwrite %1: %2").arg(native, reason)
                     : tr("Could not write %1: %2").arg(native, reason);
}

QString ReplacingFile::folderRefusal(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray name = QFile::encodeName(folder);
    struct stat info;
    int error = 0;
    if (::stat(name.constData(), &info) != 0) {
        error = errno;
    } else if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
    } else if (::access(name.constData(), W_OK | X_OK) != 0) {
        error = errno;
    }
    if (error == 0) {
        return QString();
    }
    return tr("no file can be made in its folder %1: %2").arg(QDir::toNativeSeparators(folder), systemReason(error));
}

qint64 ReplacingFile::readData(char*, qint64) { return -1; }

qint64 ReplacingFile::writeData(const char* data, qint64 size)
{
    if (!m_reason.isEmpty() || !file()) {
        return -1;
    }
    if (m_buffer.size() + size > BUFFER_SIZE && !writeOut()) {
        return -1;
    }
    if (size >= BUFFER_SIZE) {
        QString reason;
        if (!FileSupport::writeAll(file(), data, size, &reason)) {
            fail(reason);
            return -1;
        }
        return size;
    }
    if (m_buffer.capacity() < BUFFER_SIZE) {
        m_buffer.reserve(BUFFER_SIZE);
    }
    m_buffer.append(data, static_cast<int>(size));
    return size;
}

bool ReplacingFile::writeOut()
{
    if (m_buffer.isEmpty()) {
        return true;
    }
    QString reason;
    const bool written = FileSupport::writeAll(file(), m_buffer.constData(), m_buffer.size(), &reason);
    m_buffer.clear();
    if (!written) {
        fail(reason);
    }
    return written;
}

QFileDevice* ReplacingFile::file() const
{
    if (m_save) {
        return m_save.get();
    }
    return m_direct.get();
}

void ReplacingFile::fail(const QString& reason)
{
    if (m_reason.isEmpty()) {
        m_reason = reason;
        setErrorString(reason);
    }
}

} // namespace guimisc
