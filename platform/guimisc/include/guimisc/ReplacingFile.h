#pragma once

#include "GuimiscExport.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace guimisc {

// A file that the user sees written whole or not at all. Its bytes go, in
// blocks of 64 KiB, to a temporary file beside the target (QSaveFile)
// through the descriptor, so that a failure tells the system's reason (the
// errno text of a full disk, where Qt's buffered write says "Unknown
// error"); a failure shows at the write that sends a block out, at the
// latest at finish(). commit() puts it in the
// target's place once every byte is on disk. Until then, and after any
// failure or a cancel, the earlier file stays byte for byte. An existing
// target that is a device is written in place; a pipe or a socket is
// refused.
// Writers stream into it as into any QIODevice.
class GUIMISC_EXPORT ReplacingFile : public QIODevice {
    Q_OBJECT

public:
    explicit ReplacingFile(const QString& target);
    // Cancels what was not committed.
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Opens for writing (WriteOnly, Text allowed). False, with the reason,
    // when the target is a folder or a file that may not be written, or
    // when no file can be made in its folder.
    bool open(OpenMode mode) override;
    bool isSequential() const override;
    // Puts every byte written on the disk (where a quota or a full disk of
    // a network file system shows). False, with the reason, when that or
    // any write before failed.
    bool finish();
    // Finishes and replaces the target with the file written. False, with
    // the reason, when that fails; the target is then untouched.
    bool commit();
    // Drops what was written; the target is untouched.
    void cancel();

    const QString& target() const;
    // Whether the target existed when the file was opened.
    bool replacing() const;
    // The system's reason of the first failure; empty while none.
    const QString& reason() const;
    // "Could not write FILE: REASON" ("Could not overwrite" for a file
    // that existed), the target in native separators.
    QString failure() const;

    static QString failure(const QString& target, bool replacing, const QString& reason);
    // Why no file can be made in the folder of path, naming the folder, as
    // the system tells it (a folder that is missing, no folder, read-only or
    // not writable); empty when nothing there stands in the way.
    static QString folderRefusal(const QString& path);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QFileDevice* file() const;
    // Writes what the buffer holds; false, with the reason, when that fails.
    bool writeOut();
    void fail(const QString& reason);

    QString m_target;
    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<QFile> m_direct;
    QByteArray m_buffer;
    QString m_reason;
    bool m_replacing = false;
    bool m_finished = false;
    bool m_committed = false;
};

} // namespace guimisc
