#pragma once

// Failure texts that name the user's own file. The readers and writers of the
// libraries work on an ASCII-named copy in the work folder and name that copy
// in their messages; the user chose another path and knows only that one.

#include <QString>

namespace landforge {

// The library's text of a failure on copy without its file note, for a
// message that names the user's file itself; a line number is kept. Other
// mentions of copy (a path inside it, say) become userFile when given.
QString reasonOnly(const QString& text, const QString& copy, const QString& userFile = QString());

} // namespace landforge
