#include "mvc/proj/ProjectWorkspace.h"

#include "guimisc/FileSupport.h"

#include <QFile>
#include <QSettings>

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

void ProjectWorkspace::removeZipTrashes()
{
    const QStringList names = m_workspace.entryList({QStringLiteral("zia*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        QFile::remove(m_workspace.absoluteFilePath(name));
    }
}

} // namespace proj
} // namespace mvc
