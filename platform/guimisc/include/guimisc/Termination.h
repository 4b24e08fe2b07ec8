#pragma once

#include "GuimiscExport.h"

#include <QFile>

namespace guimisc {

// A request to end the program, made from a signal handler and looked at by
// long operations (waits for child programs, reads of large files) so that
// they stop early instead of running to their end first. Once made it stays.
class GUIMISC_EXPORT Termination {
public:
    // Safe to call from a signal handler.
    static void request();
    static bool requested();
};

// A file whose reads fail once termination is requested: a parser that
// reads through it stops at its next read.
class GUIMISC_EXPORT TerminableFile : public QFile {
public:
    using QFile::QFile;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
};

} // namespace guimisc
