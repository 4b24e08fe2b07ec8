#include "guimisc/FileDeleter.h"
#include "guimisc/FileSupport.h"
#include "guimisc/FolderDeleter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
            name.append(QChar(HEX[(r1 >> (i * 4)) & 0xf]));
        }
        for (int i = 0; i < 4; ++i) {
            name.append(QChar(HEX[(r2 >> (i * 4)) & 0xf]));
        }
        QString path = dir.absoluteFilePath(name);
        QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) {
            return path;
        }
    }
}

bool FileSupport::rmdirRecursively(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    QFileInfo info(path);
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
