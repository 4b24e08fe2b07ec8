#pragma once

#include "GuimiscExport.h"

#include <QString>

namespace guimisc {

class GUIMISC_EXPORT QUndoCommandSupport {
public:
    // An id for QUndoCommand::id(): equal texts give equal ids, different
    // texts different ones, never -1. Ids are stable within one process.
    static int generateCommandId(const QString& text);

private:
    QUndoCommandSupport() = delete;
};

} // namespace guimisc
