#pragma once

#include <functional>

class QFile;
class QWidget;

// Runs write on the opened file. When write throws or the file reports a
// write error, removes the file, shows an error box ("Error", "Error occured
// while exporting to <file>" and the cause, translated in the given context)
// and returns false; no exception leaves the call.
bool guardedExport(QFile* file, QWidget* parent, const char* translationContext, const std::function<void()>& write);
