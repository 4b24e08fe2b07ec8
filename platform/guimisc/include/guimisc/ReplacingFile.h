#pragma once

#include "GuimiscExport.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace guimisc {

namespace detail {
class Replacement;
} // namespace detail

class ReplacingSet;

// A file that the user sees written whole or not at all: the one way the
// editor and its plug-ins write a user's file.
//
// The target's refusal rules come first: a folder, a pipe or a socket, a
// file marked read-only or one the system does not let the user write is
// refused with its reason, and so is a folder where no file can be made. A
// symbolic link is followed to the file it names, which is the file written
// (the link stays). The bytes go, in blocks of 64 KiB and through the
// descriptor (so that a failure tells the system's reason, the errno text
// of a full disk), to a temporary file beside that file; commit() puts it
// in the file's place once every byte is on disk, giving it the earlier
// file's mode and, where the system lets the user, its owner and group. A
// file with more than one name (hard links) is written in place instead,
// after a copy of it is kept beside it, so that every name sees the new
// bytes; the copy goes once they are on disk. Until commit(), and after any
// failure or a cancel, the earlier file stays byte for byte. A device is
// written in place.
//
// The temporary files are named after the file (".NAME.kelpa-ID.KIND") and
// held with a lock of the system while their writer lives. The next write
// into the same folder, and removeLeftovers() at the next start, remove
// those of a writer that is gone (killed, crashed) and put back the earlier
// file where it had been touched.
//
// Opened WriteOnly, writers stream into it as into any QIODevice; opened
// ReadWrite, it can also seek and read back what it was given (shapelib's
// files).
class GUIMISC_EXPORT ReplacingFile : public QIODevice {
    Q_OBJECT

public:
    explicit ReplacingFile(const QString& target);
    // Cancels what was not committed.
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Opens for writing (WriteOnly or ReadWrite; Text allowed). False, with
    // the reason, when the target may not be written or no file can be made
    // beside it.
    bool open(OpenMode mode) override;
    bool isSequential() const override;
    bool seek(qint64 pos) override;
    qint64 size() const override;
    // Cuts or lengthens the file written to size bytes.
    bool resize(qint64 size);
    // Puts every byte written on the disk (where a quota or a full disk of
    // a network file system shows). False, with the reason, when that or
    // any write before failed.
    bool finish();
    // Finishes and replaces the target with the file written. False, with
    // the reason, when that fails; the target is then untouched. A member
    // of a ReplacingSet is committed by its set.
    bool commit();
    // Drops what was written; the target is untouched.
    void cancel();

    // The name given.
    const QString& target() const;
    // The file written: the target with its symbolic links followed (set by
    // open()).
    const QString& path() const;
    // Whether the target existed when the file was opened.
    bool replacing() const;
    // The system's reason of the first failure; empty while none.
    const QString& reason() const;
    // "Could not write FILE: REASON" ("Could not overwrite" for a file
    // that existed), the target in native separators.
    QString failure() const;
    // After a commit, what of the earlier file could not be kept, told
    // once: "FILE was saved; its group GROUP could not be kept" (the user is
    // not in that group); empty otherwise.
    QString notice() const;

    static QString failure(const QString& target, bool replacing, const QString& reason);
    // Why no file can be made in the folder of path, naming the folder, as
    // the system tells it (a folder that is missing, no folder, read-only or
    // not writable); empty when nothing there stands in the way.
    static QString folderRefusal(const QString& path);
    // The absolute path with every symbolic link followed, of the folders
    // and of the file itself (which need not exist): the one name of a
    // file, whatever path reaches it. The path itself when a link leads
    // nowhere (a loop).
    static QString resolved(const QString& path);

    // The folder where every write of this process notes its temporary
    // files while it runs, so that removeLeftovers() finds those of a
    // writer that is gone; empty (the default) for none. One setting for
    // the process, guarded: the editor sets it at its start.
    static void setRecordFolder(const QString& folder);
    static QString recordFolder();
    // Removes what the writers noted in the folder left behind (they are
    // gone) and puts back an earlier file they had begun to replace.
    // Returns how many writes were cleared up.
    static int removeLeftovers(const QString& recordFolder);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    friend class ReplacingSet;
    friend class detail::Replacement;

    bool openIn(detail::Replacement* replacement, OpenMode mode);
    bool writeOut();
    void fail(const QString& reason);
    void fail(int error);
    // Fails and removes the temporary file.
    void drop(int error);
    // The steps of a commit: the new file in the target's place, with the
    // earlier one kept until settle() (or put back by restore()).
    bool replace(bool keepEarlier);
    bool restore();
    void settle();
    void closeDescriptor();

    QString m_target;
    QString m_path;
    QString m_reason;
    QString m_lostGroup;
    std::unique_ptr<detail::Replacement> m_ownReplacement;
    detail::Replacement* m_replacement = nullptr;
    int m_fd = -1;
    // The temporary file, or the device written in place.
    QString m_part;
    bool m_direct = false;
    bool m_inPlace = false;
    bool m_replacing = false;
    bool m_existed = false;
    bool m_finished = false;
    bool m_committed = false;
    // Where the earlier file waits while a set is replaced.
    QString m_earlier;
    bool m_earlierLinked = false;
    QByteArray m_buffer;
    qint64 m_bufferStart = 0;
    qint64 m_size = 0;
};

// Files replaced together (a shapefile's ".shp", ".shx" and ".dbf"): each is
// a ReplacingFile; commit() puts all of them in place or none. A writer
// killed on the way leaves the earlier set, which the next write into the
// folder or removeLeftovers() brings back whole.
class GUIMISC_EXPORT ReplacingSet {
public:
    explicit ReplacingSet(const QStringList& targets);
    // Cancels what was not committed.
    ~ReplacingSet();
    ReplacingSet(const ReplacingSet&) = delete;
    ReplacingSet& operator=(const ReplacingSet&) = delete;

    // Opens every file; false, with the failure of the first that cannot
    // be written, when one cannot (none is then open).
    bool open(QIODevice::OpenMode mode);
    int count() const;
    ReplacingFile* file(int index) const;
    // Finishes every file and replaces all targets; false, with the reason
    // of the first failure, when any step fails: every target is then as it
    // was.
    bool commit();
    void cancel();
    // Whether any target existed when the set was opened.
    bool replacing() const;
    // The first member's failure (ReplacingFile::failure), empty for none.
    QString failure() const;
    // The first member's notice after a commit.
    QString notice() const;

private:
    std::unique_ptr<detail::Replacement> m_replacement;
    std::vector<std::unique_ptr<ReplacingFile>> m_files;
};

} // namespace guimisc
