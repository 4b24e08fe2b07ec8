#include "mvc/proj/ProjectWorkspace.h"

#include "guimisc/FileSupport.h"
#include "mvc/proj/Project.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace mvc {
namespace proj {

ProjectWorkspace::ProjectWorkspace(const QString& defaultFolderName, QObject* parent) : QObject(parent)
{
    const QString def = QDir::home().absoluteFilePath(defaultFolderName);
    QSettings settings;
    QString path = settings.value(QStringLiteral("general/workspace"), def).toString();
    // A cleared setting would make the current folder the workspace.
    if (path.trimmed().isEmpty()) {
        path = def;
    }
    m_workspace = QDir(path);
    if (!m_workspace.exists()) {
        QDir().mkdir(m_workspace.absolutePath());
    }
}

ProjectWorkspace::~ProjectWorkspace() = default;

const QDir& ProjectWorkspace::workspace() const { return m_workspace; }

QString ProjectWorkspace::tmpFileName() const
{
    return guimisc::FileSupport::getTempFileName(m_workspace.absolutePath());
}

QString ProjectWorkspace::writeRecordFolder() const { return m_workspace.absoluteFilePath(QStringLiteral(".writes")); }

void ProjectWorkspace::removeZipTrashes()
{
    const QStringList names = m_workspace.entryList({QStringLiteral("zia*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        QFile::remove(m_workspace.absoluteFilePath(name));
    }
}

namespace {

// Whether the work folder's lock file is held by no project: the system's
// advisory lock on it can be taken. A lock the file system cannot tell
// about counts as held.
bool lockIsFree(const QString& lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

int ProjectWorkspace::removeStaleWorkFolders()
{
    // Work folders are named by 32 hexadecimal digits (Project::newWorkfolderName).
    static const QRegularExpression name(QStringLiteral("^[0-9a-f]{32}$"));
    int removed = 0;
    const QStringList folders = m_workspace.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        const QString path = m_workspace.absoluteFilePath(folder);
        const QString lock = QDir(path).absoluteFilePath(QString::fromLatin1(Project::LOCKFILENAME));
        if (!name.match(folder).hasMatch() || QFileInfo(path).isSymLink() || !QFileInfo(lock).isFile() ||
            !lockIsFree(lock)) {
            continue;
        }
        if (guimisc::FileSupport::rmdirRecursively(path)) {
            ++removed;
        }
    }
    return removed;
}

} // namespace proj
} // namespace mvc
