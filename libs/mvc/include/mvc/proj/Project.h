#pragma once

#include <QObject>
#include <QString>

class QFile;
class QUndoStack;

namespace mvc {
namespace proj {

class ProjectFile;
class ProjectMainWindowI;

// An open project: a locked work folder holding "project.xml" and the items'
// data files, packed into and unpacked from one ZIP project file. The work
// folder is removed when the project is destroyed.
class Project : public QObject {
    Q_OBJECT

public:
    static const char* const LOCKFILENAME;

    Project(ProjectFile* mainfile, const QString& workFolder, ProjectMainWindowI* window);
    ~Project() override;

    const QString& workFolder() const;
    const QString& filename() const;
    void setFilename(const QString& filename);
    ProjectFile* mainfile() const;
    ProjectMainWindowI* projectMainWindow() const;

    QString absoluteFileName(const QString& name) const;
    QString tmpFileName() const;

    // Creates and returns a new work folder in workspacePath. The folder is
    // made with an exclusive create, so no two callers get the same one.
    static QString newWorkfolderName(const QString& workspacePath);

    // Loads "project.xml"; throws when it is missing, unreadable or broken.
    void load();
    // Writes "project.xml" and the items' data files. Returns false, after
    // an error message, when that fails.
    bool save();
    // Packs the main file and the items' files into filename. The old file
    // is replaced only by a complete archive; on failure or cancel it stays
    // untouched and false is returned.
    bool zipTo(const QString& filename);
    // Unpacks a project file into the work folder. Returns false, after an
    // error message, when the file is no project file or unpacking fails.
    bool unzipFrom(const QString& filename);

    virtual QUndoStack* undoStack() = 0;

public slots:
    void openWorkFolder();

private slots:
    void cancel();

private:
    bool lock();
    void unlock();
    void showError(const QString& text) const;

    QString m_workFolder;
    QString m_filename;
    ProjectFile* m_mainfile;
    QFile* m_lockFile = nullptr;
    ProjectMainWindowI* m_mainWindow;
    bool m_canceled = false;
};

} // namespace proj
} // namespace mvc
