#pragma once

// The file driver under every calculation file that umbolib opens: HDF5's
// POSIX file access, with each flush made one step that no kill and no power
// cut can leave half done, and with readers that read one whole commit.
//
// The doors: umbolib defines H5Fopen and H5Fcreate itself. Within a
// journal::Opens (below) those definitions hand this driver to the opens of
// the CGNS library; other opens of the process keep HDF5's default driver.
// The takeover works only while HDF5 is a shared library that umbolib's
// definitions come before (they reach HDF5's own through dlsym(RTLD_NEXT));
// a program linked with a static HDF5 keeps HDF5's own opens. So every open
// of umbolib that writes (a create, an open for modifying) checks that the
// file came through this driver (journaled) and refuses to write it when it
// did not.
//
// Between two commits (a flush within journal::Commit, or the close) nothing
// that the file on disk holds is overwritten: writes at or past the size the
// last commit left go to the file (new space, which the file on disk does
// not use), writes below it wait in memory and are read back from there. A
// commit then, when no reader holds the file,
//   1. writes the record of its writes in place (the bytes they put there
//      and those they replace, the file's size before and after; see
//      JournalRecord.h) at the end of the file, past everything HDF5 uses,
//      and syncs the file: the new space and the record last together, and
//      from here on the commit is done, whatever happens;
//   2. writes in place and syncs the file;
//   3. gives the file its size, which cuts the record off.
// Between two commits no record lies in the file or beside it. A kill or a
// power cut within the commit leaves the record at the end of the file: the
// next open of the file by umbolib (for writing: a run, the builder; for
// reading, which reads the file through it) writes it in, wherever the file
// went meanwhile (a copy, a new name, a link), but only into a file whose
// bytes are still those it was written for or those it leaves. A record cut
// in step 1 fails its checksum and is left aside; the file is as the commit
// before left it.
//
// Readers (every open of umbolib for reading, and other programs that keep
// to it) hold a shared open-file-description lock on the byte at
// kReadLockOffset (CalcFile.h) while they have the file open; steps 1 to 3
// take it exclusively, without waiting. A reader so reads one whole commit,
// and never waits longer than one commit's writes in place. While a reader
// holds the file, a commit makes its new space last and adds its record as
// a frame to "FILE.journal" beside the file, synced; its writes in place
// wait (in memory, and in those frames) for the first commit that finds no
// reader, at the latest the close. A writer that ends while a reader still
// holds the file leaves the frames: the reader's close (when it may write
// the file) or the next open writes them in. A journal beside the file that
// is not this file's is set aside as "FILE.journal.stale", with one line on
// standard error; one of an earlier build goes once the file holds all of
// it already, and is set aside otherwise.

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
// commit is dropped, the file is cut back to the size the last commit left,
// and later writes and flushes fail with cause.
void abandon(const std::string& path, const std::string& cause);

// Why a write of the file at path (the file it names now, by device and
// inode) failed since it was opened (a full disk, a file-size limit, an I/O
// error, an abandon), empty while none did.
std::string failureOf(const std::string& path);
void forgetFailure(const std::string& path);

// Makes a file whose HDF5 signature a commit cut short left hidden whole
// (JournalRecord.h), when it may be written; for the checks that read the
// file's first bytes themselves before it is opened.
void showSignatureOf(const std::string& path);

// The readers' byte of a file held shared from a descriptor of its own
// (waiting for a commit's writes in place as a reader's open does), so
// that none begins between a reader's check of the file's first bytes and
// its open, which then holds the byte itself. Holds nothing where the wait
// ends without it (the open then waits and refuses as it does alone).
class ReadersHold {
public:
    explicit ReadersHold(const std::string& path);
    ~ReadersHold();
    ReadersHold(const ReadersHold&) = delete;
    ReadersHold& operator=(const ReadersHold&) = delete;

private:
    int fd_ = -1;
};

// Sets a journal beside the file at path aside as "PATH.journal.stale",
// with the line that says so: for a file made anew whole, which no journal
// was written for.
void setAsideJournalOf(const std::string& path);

} // namespace umbolib::journal
