#pragma once

// The file driver under every calculation file that umbolib opens: HDF5's
// POSIX file access, with each flush made one step that no kill and no power
// cut can leave half done.
//
// Between two commits (a flush within journal::Commit, or the close) nothing
// that the file on disk holds is overwritten: writes at or past the size the
// last commit left go to the file (new space, which the file on disk does not
// use), writes below it wait in memory and are read back from there. A
// commit then
//   1. syncs the file (the new space, and the last commit's own writes);
//   2. writes the waiting writes and the new size to the journal beside the
//      file ("FILE.journal", one record with a checksum) and syncs it: from
//      here on the commit is done, whatever happens;
//   3. writes them into the file and sets its size.
// An open for writing finds a whole journal and writes it into the file
// again (a commit cut in step 3), an open for reading reads the file through
// it; a journal cut in step 2 fails its checksum and is dropped, the file
// being as the commit before left it. The close syncs the file and removes
// the journal.

#include <hdf5.h>

#include <string>

namespace umbolib::journal {

// While one lives, the HDF5 files this thread opens or creates go through the
// journal driver (umbolib's opens through the CGNS library; other opens of
// the process keep theirs).
class Opens {
public:
    Opens();
    ~Opens();
    Opens(const Opens&) = delete;
    Opens& operator=(const Opens&) = delete;
};

// While one lives, HDF5's flushes of this thread are commits: only these and
// the close of a file make it change on disk (HDF5 flushes of its own accord
// too, at an open for writing for one: what they write keeps waiting).
class Commit {
public:
    Commit();
    ~Commit();
    Commit(const Commit&) = delete;
    Commit& operator=(const Commit&) = delete;
};

// The journal beside the file at path.
std::string pathOf(const std::string& file);

// Whether the HDF5 file is open through the journal driver.
bool journaled(hid_t file);

// Stops every later write of the file open at path: what waits for the next
// flush is dropped, the file is cut back to the size the last flush left,
// and later writes and flushes fail with cause.
void abandon(const std::string& path, const std::string& cause);

// Why a write of the file at path failed since it was opened (a full disk,
// a file-size limit, an I/O error, an abandon), empty while none did.
std::string failureOf(const std::string& path);
void forgetFailure(const std::string& path);

} // namespace umbolib::journal
