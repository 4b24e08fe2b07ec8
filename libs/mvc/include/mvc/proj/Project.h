#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QLockFile;
class QUndoStack;

namespace mvc {
namespace proj {

class ProjectFile;
class ProjectMainWindowI;

// Who holds the lock of a project file: the process, its host and program,
// and since when (the time the lock was written).
struct ProjectLockHolder {
    qint64 pid = 0;
    QString host;
    QString application;
    QDateTime since;
};

// What a project file was when a project read or wrote it last.
struct ProjectFileStamp {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QByteArray hash;
};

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
    // While set, the unpacking also delivers the user's input (the caller
    // guards it) and ends as cancelled once interrupted() turns true.
    void setInterruption(std::function<bool()> interrupted);

    // The lock of a project file, beside it ("FILE.lock", a QLockFile): one
    // editor at a time holds it. It is the lock of the file itself, beside
    // the file that symbolic links name, so that every path that reaches
    // the file meets it. A lock left by an editor that ended without
    // releasing it (a crash, a kill) is taken over.
    enum class LockResult {
        Taken,         // this project holds it now
        HeldElsewhere, // another editor holds it; holder tells who
        Impossible     // no lock can be made there (a read-only folder, say)
    };
    // Takes the lock of filename. A lock this project held for another
    // file is released once the new one is taken (kept when it is not).
    LockResult lockProjectFile(const QString& filename, ProjectLockHolder* holder = nullptr);
    // The project file whose lock this project holds; empty for none.
    QString lockedFile() const;
    void releaseProjectFileLock();
    // The lock of filename, the file a save is about to write, taken beside
    // the one held (Taken at once for the file already held): both are held
    // until endSaveLock tells how the save ended. A saved file keeps its
    // lock and the earlier one goes; after a failed save the earlier one is
    // still held alone, so that no other editor took the project meanwhile.
    LockResult lockSaveTarget(const QString& filename, ProjectLockHolder* holder = nullptr);
    void endSaveLock(bool saved);
    // The lock file's name for a project file: beside the file, its links
    // followed.
    static QString lockFileName(const QString& filename);
    // Whether the two paths reach one file (their links followed).
    static bool sameFile(const QString& one, const QString& other);

    // A read-only project is saved only under another name.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    // Whether filename is a file other than the one this project read or
    // last wrote there: its size, modification time or content hash
    // differs. False when the project neither read nor wrote that file, or
    // when no file is there now.
    bool changedOnDisk(const QString& filename) const;

    virtual QUndoStack* undoStack() = 0;

public slots:
    void openWorkFolder();

private slots:
    void cancel();

private:
    bool lockWorkFolder();
    void unlockWorkFolder();
    void showError(const QString& text) const;

    QString m_workFolder;
    QString m_filename;
    ProjectFile* m_mainfile;
    // The work folder's "lock", held with an advisory lock of the system
    // while the project lives, so that the work folder of an editor that
    // ended without removing it is known as left behind.
    QFile* m_workFolderLock = nullptr;
    ProjectMainWindowI* m_mainWindow;
    bool m_canceled = false;
    // The lock beside the project file, and the one of a file a save is
    // writing meanwhile.
    // The locks are told apart by their files (the file the links named
    // when the lock was taken).
    std::unique_ptr<QLockFile> m_projectFileLock;
    QString m_lockedFile;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_saveTargetLock;
    QString m_saveTarget;
    QString m_saveLockPath;
    bool m_readOnly = false;
    ProjectFileStamp m_stamp;
    std::function<bool()> m_interrupted;
};

} // namespace proj
} // namespace mvc
