#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <string>
#include <vector>

#include "tin/core/Tin.h"

namespace tin {
namespace io {
namespace detail {

// The triangles of tin in the order they were made (Triangle::serial), the
// order in which the writers walk them: a network built or read the same
// way is written the same way in every process, whatever the addresses of
// its objects. Triangles made one after another mostly lie side by side in
// memory, and so do their corners, where the hash order of the triangle set
// jumps across the whole network at every step; the order also keeps a
// written file's neighbours close together for its reader.
std::vector<const core::Triangle*> walkOrder(const core::Tin& tin);

// Bytes from the stream's position to its end; false when the stream cannot
// seek. The position is kept.
bool remainingBytes(std::istream& in, std::uint64_t* bytes);

// Length of an open file stream from its start; the position is kept.
std::uint64_t streamLength(std::istream& in);

// Reads and drops n bytes without holding them; false when fewer were there.
bool skipBytes(std::istream& in, std::uint64_t n);

// Reads exactly n bytes; false on a short read.
bool readExact(std::istream& in, char* data, std::size_t n);

// Room to reserve for count records of recordSize bytes: count, capped by the
// bytes left in the stream so that a damaged count cannot reserve much.
std::size_t reserveFor(std::istream& in, std::uint64_t count, std::uint64_t recordSize);

// White space removed at both ends.
std::string trim(const std::string& s);

// Pieces of s between separator characters; empty pieces dropped, pieces trimmed.
std::vector<std::string> split(const std::string& s, const char* separators);

// The whole text as a finite number (C locale); false for anything else.
bool parseNumber(const std::string& text, double* value);

// Whether every value is finite.
inline bool finite3(double a, double b, double c) { return a - a == 0.0 && b - b == 0.0 && c - c == 0.0; }

// Opens a file for writing (common::io::IoUtil's openers) and clears errno,
// so that a write that fails later leaves the system's reason there.
std::ofstream openOutput(const char* path, bool binary);

// ": " and the system's reason of the last failed call (errno), or nothing
// when errno holds none.
std::string systemReason();

// Closes a written file; a write that failed (a full disk, say) throws
// common::exception::RuntimeException naming the path and the system's
// reason.
void closeOutput(std::ofstream& out, const char* path);

// Text form of numbers: general notation with the given significant digits.
void setNumberFormat(std::ostream& out, int precision);

} // namespace detail
} // namespace io
} // namespace tin
