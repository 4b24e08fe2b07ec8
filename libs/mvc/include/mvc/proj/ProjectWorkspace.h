#pragma once

#include <QDir>
#include <QObject>
#include <QString>

namespace mvc {
namespace proj {

// The folder that holds the work folders of open projects.
class ProjectWorkspace : public QObject {
    Q_OBJECT

public:
    // The folder is the setting "general/workspace", by default
    // defaultFolderName in the user's home folder; it is created when missing.
    ProjectWorkspace(const QString& defaultFolderName, QObject* parent);
    ~ProjectWorkspace() override;

    const QDir& workspace() const;
    QString tmpFileName() const;
    // Deletes the files named "zia*" in the workspace folder.
    void removeZipTrashes();
    // Removes the work folders that editors left behind when they ended
    // without removing them (a crash, a kill): those whose "lock" no
    // project holds. Returns how many went.
    int removeStaleWorkFolders();
    // The folder in the workspace where the writes of the editor note their
    // temporary files while they run (guimisc::ReplacingFile's record
    // folder).
    QString writeRecordFolder() const;

private:
    QDir m_workspace;
};

} // namespace proj
} // namespace mvc
