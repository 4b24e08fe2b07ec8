#pragma once

#include <functional>

class QIODevice;
class QString;
class QWidget;

// Writes the file named fileName through a file beside it that replaces it
// only once every byte is on disk (guimisc::ReplacingFile); write gets the
// open device. First runs check, before any file is made: when it throws,
// shows the error box with the exception's text and returns false, with no
// file opened. When the file beside the target cannot be made, returns false,
// after the error box when tellOpenFailure is set. When write throws or a
// write fails, drops what was written, so that the earlier file stays byte
// for byte, shows the error box and returns false. The error box: "Error",
// "Error occured while exporting to <file>" and the system's reason (or the
// exception's text), translated in the given context. After a write that put
// the file in place but could not keep the earlier file's group, a warning
// box tells it (ReplacingFile::notice). No exception leaves the call.
bool guardedExport(const QString& fileName, QWidget* parent, const char* translationContext, bool tellOpenFailure,
                   const std::function<void()>& check, const std::function<void(QIODevice*)>& write);
