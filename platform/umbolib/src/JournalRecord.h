#pragma once

// The record of a commit's writes in place (JournalDriver.h): for each piece
// of the file that the commit writes over, the bytes it writes (post) and
// those it replaces (pre), with the file's size before and after the commit.
// The record knows its file: it is written into a file only when every byte
// of its pieces still holds its pre or its post value (a commit cut anywhere
// in its writes in place leaves nothing else) and the file is at least as
// long as the commit leaves it.
//
// A record lies in one of three places:
//   - at the end of the calculation file itself, past everything HDF5 uses
//     ("the tail"), while a commit writes in place: the file carries it
//     wherever it goes (a copy, a new name, a link);
//   - in "FILE.journal" beside the file, as a series of frames, one per
//     commit, while a reader holds the file and the writes in place wait;
//   - in a "FILE.journal" of an earlier build (one record, post bytes only).

#include <hdf5.h>

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace umbolib::journal {

using Bytes = std::vector<unsigned char>;
// Bytes at addresses of a file, joined where they touch.
using Pieces = std::map<haddr_t, Bytes>;

struct Record {
    haddr_t before = 0; // the file's size as the commit before left it
    haddr_t size = 0;   // the file's size as this commit leaves it
    Pieces post;        // what the commit writes in place
    Pieces pre;         // what those bytes held before (the same ranges); empty for an earlier build's
};

// ---- plain file operations, whole or failing with errno ----
bool writeAll(int fd, const void* data, std::size_t size, off_t at);
// Reads size bytes; what lies past the end of the file reads as zeros.
bool readAll(int fd, void* data, std::size_t size, off_t at);
bool syncData(int fd);
// Makes a new or removed name in the folder of path last.
void syncFolder(const std::string& path);
std::uint64_t checksum(const unsigned char* p, std::size_t n, std::uint64_t seed = 0);

// ---- pieces ----
// Copies bytes [from, from + n) of the pieces over out.
void overlay(const Pieces& pieces, haddr_t from, std::size_t n, unsigned char* out);
// Puts bytes [at, at + n) into the pieces, joined with those they touch.
void place(Pieces& pieces, haddr_t at, const unsigned char* data, std::size_t n);
// Drops what lies at or past size.
void cutPieces(Pieces& pieces, haddr_t size);
// Adds every piece of from to into (later bytes win).
void merge(Pieces& into, const Pieces& from);

// ---- what a record is to the file open at fd, `physical` bytes long ----
enum class Fit {
    Foreign, // some byte holds neither value, or the file is too short: not this file's
    Belongs, // every byte holds its pre or its post value
    Done,    // every byte holds its post value and the file has the commit's size
};
Fit fitOf(int fd, haddr_t physical, const Record& r);
// Writes the post bytes into the file (again after a cut, the same bytes
// result), all but those of HDF5's signature (the file's first 8 bytes),
// which stays hidden; the caller makes them last, shows the signature and
// gives the file its size.
bool applyRecordPieces(int fd, const Record& r);

// ---- HDF5's signature, hidden while a commit writes in place ----
// A commit hides the signature (the file's first 8 bytes, which never
// change) together with its record, and shows it again once its writes in
// place are made to last: HDF5's own tools refuse a file cut in between
// ("not an HDF5 file") instead of reading, or writing, a half-written tree.
// A file whose signature is hidden without a whole record at its end holds
// a whole commit (the one before, or this one): showing it is all it needs.
bool hideSignature(int fd);
bool showSignature(int fd);
bool signatureHidden(int fd);
// Puts the signature into bytes [addr, addr + n) read from a file where
// they hold it hidden.
void showSignatureIn(haddr_t addr, std::size_t n, unsigned char* bytes);

// ---- the tail ----
// The record and the footer that ends it, to be written at the end of the
// file (never below r.size).
Bytes tailBytes(const Record& r);
// The record at the end of a file of `physical` bytes, if one is whole there.
bool readTail(int fd, haddr_t physical, Record& r);

// ---- the journal beside the file ----
// A journal of frames: a head (the size of the file that its frames build on)
// and one frame per commit, each chained to the one before by its checksum,
// so that a frame cut half way ends the series.
struct Journal {
    haddr_t applied = 0; // the file's size below which the file holds the state the frames build on
    Record merged;       // the frames' pieces joined, post and pre; size: the last frame's
    int frames = 0;      // whole frames
    off_t end = 0;       // where the whole frames end
    std::uint64_t chain = 0;
    bool earlier = false; // an earlier build's journal: one record, post bytes only
};
Bytes journalHead(haddr_t applied, std::uint64_t salt);
// A frame holding r, chained to chain (which it advances).
Bytes journalFrame(const Record& r, std::uint64_t& chain);
// Reads the journal at path; false when there is none or nothing whole in it.
bool readJournal(const std::string& path, Journal& j);

} // namespace umbolib::journal
