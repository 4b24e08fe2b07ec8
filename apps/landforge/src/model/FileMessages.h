#pragma once

// Failure texts that name the user's own file. The readers and writers of the
// libraries work on an ASCII-named copy in the work folder and name that copy
// in their messages; the user chose another path and knows only that one.

#include <QString>

namespace landforge {

// The text with every mention of copy (a path as the library was given it)
// replaced by the user's file in native form. The library's file note
// " (file: copy)" is taken out (a line number in it is kept as " (line n)")
// and " (file: <user's file>)" ends the text when nothing else in it names
// the file.
QString namingUserFile(const QString& text, const QString& copy, const QString& userFile);

// The library's text of a failure on copy without its file note, for a
// message that names the user's file itself; a line number is kept. Other
// mentions of copy (a path inside it, say) become userFile when given.
QString reasonOnly(const QString& text, const QString& copy, const QString& userFile = QString());

} // namespace landforge
