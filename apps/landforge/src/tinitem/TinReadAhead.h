#pragma once

// TIN archives read ahead of a project's load (on threads, while the open
// can still be cancelled), taken by the TIN items that load those files.

#include "tin/core/Tin.h"

#include <QStringList>

#include <memory>
#include <string>

namespace landforge {

// The names of the TIN items' data files in a work folder.
QStringList tinDataFileNames();
// The TIN of a data file of a project; throws
// guimisc::exception::QStringRuntimeError naming the file by its name in the
// project, with the reader's reason, when it cannot be read.
std::unique_ptr<tin::core::Tin> readTinDataFile(const std::string& path);
// Keeps the TIN read from the file at path for the item that loads it.
void offerReadAhead(const std::string& path, std::unique_ptr<tin::core::Tin> tin);
// The TIN read ahead from path, if one was offered (taken: a second call
// gets none).
std::unique_ptr<tin::core::Tin> takeReadAhead(const std::string& path);
// Drops every TIN not taken.
void clearReadAhead();

} // namespace landforge
