#pragma once

// The temporary files of one replacement (of one file or of a set of files
// replaced together), the locks that tell whether their writer still lives,
// the note of the replacement in the record folder, and the clearing up of
// what a writer that is gone left behind.
//
// Beside every file F written stand, while its writer runs:
//   .F.kelpa-ID.lock  held with flock() by the writer for its whole life; it
//                     holds the manifest: the files of the replacement, the
//                     locks in the other folders and, for a set, the marker
//   .F.kelpa-ID.part  the new bytes
//   .F.kelpa-ID.copy  a copy of F being made (F has other names), then
//   .F.kelpa-ID.kept  that copy, whole: F is being written in place
//   .F.kelpa-ID.old   the earlier F, while the files of a set are replaced
//   .F.kelpa-ID.none  F did not exist before the set was replaced
//   .F.kelpa-ID.done  (beside the set's first file) every file of the set is
//                     in place: what waits to come back may go
// A lock that nobody holds marks a replacement whose writer is gone: its
// new bytes go, and unless the set was done, the earlier files come back.
// The record folder holds one note per running replacement: the paths of
// its locks.

#include <QByteArray>
#include <QString>

#include <vector>

namespace guimisc {
namespace detail {

class Replacement {
public:
    // One file or a set.
    explicit Replacement(bool set);
    // Releases what is still held: the locks, their files and the note.
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Adds the file at path (links followed): the lock of its folder is
    // taken when it is the first file there, and the manifest names it.
    // False, with the system's error, when no lock can be made.
    bool join(const QString& path, int* error);
    // The temporary of the kind ("part", "copy", "kept", "old", "none")
    // beside path.
    QString name(const QString& path, const char* kind) const;
    // Notes the new file of path (its inode) in the manifest, on disk.
    bool noteNew(const QString& path, quint64 inode, int* error);
    // Marks a set as done, on disk; false with the system's error.
    bool markDone(int* error);
    // Removes the locks, the marker and the note: the replacement ended.
    void release();

    // What writers that are gone left: the replacements whose locks stand
    // in folder, or whose notes stand in the record folder. Each returns
    // how many were cleared up.
    static int clearFolder(const QString& folder);
    static int clearRecords(const QString& recordFolder);
    static void setRecordFolder(const QString& folder);
    static QString recordFolder();

    // Copies every byte of the file from into the file to, from its start,
    // cuts to after them and syncs to; false with the system's error.
    static bool copyInto(int from, int to, int* error);

private:
    struct Lock {
        QString path;
        int fd = -1;
    };
    struct Entry {
        QString path;
        quint64 inode = 0;
    };
    QByteArray manifest() const;
    bool writeManifest(bool sync, int* error);
    bool writeRecord();
    QString donePath() const;

    bool m_set;
    QString m_id;
    std::vector<Lock> m_locks;
    std::vector<Entry> m_entries;
    QString m_record;
    int m_recordFd = -1;
};

} // namespace detail
} // namespace guimisc
