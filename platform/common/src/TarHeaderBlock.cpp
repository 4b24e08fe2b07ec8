/*
 * Converts between an entry's name and size and its 512-byte ustar header, and writes the zero
 * bytes that pad contents and end the archive. A writer calls write, then puts out the content,
 * then writeOffset with offset(). A reader calls read, takes size() bytes and then offset() more,
 * since the next read must start on a block boundary. Contents of ordinary entries are left to the
 * caller; read itself consumes just the extended headers before an entry.
 */
#include "common/file/TarHeaderBlock.h"

#include "common/exception/Exceptions.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace common {
namespace file {

namespace {
constexpr int BLOCK = 512;
using Block = std::array<char, BLOCK>;

// ustar field offsets and lengths
constexpr int NAME_OFF = 0, NAME_LEN = 100;
constexpr int MODE_OFF = 100, UID_OFF = 108, GID_OFF = 116;
constexpr int SIZE_OFF = 124, SIZE_LEN = 12;
constexpr int MTIME_OFF = 136;
constexpr int CHKSUM_OFF = 148, CHKSUM_LEN = 8;
constexpr int TYPE_OFF = 156;
constexpr int MAGIC_OFF = 257, VERSION_OFF = 263;
constexpr int UNAME_OFF = 265, GNAME_OFF = 297;
constexpr int PREFIX_OFF = 345, PREFIX_LEN = 155;

// With len 8 and value 0644 this gives "0000644" and a NUL. The size field has 11 digits, enough
// for the largest 32-bit size, octal 37777777777.
void putOctal(Block& b, int off, int len, unsigned long long value)
{
    // len - 1 digits followed by a NUL
    std::snprintf(b.data() + off, static_cast<size_t>(len), "%0*llo", len - 1, value);
}

unsigned int checksum(const Block& b)
{
    unsigned int sum = 0;
    for (int i = 0; i < BLOCK; ++i) {
        // The checksum field counts as eight blanks whatever it holds, so the sum is the same
        // before it is filled in and when it is verified.
        const bool inField = i >= CHKSUM_OFF && i < CHKSUM_OFF + CHKSUM_LEN;
        sum += inField ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(b[i]);
    }
    return sum;
}

// Leading blanks are skipped and a NUL or blank ends the number. A field without a digit gives
// false, so an empty field is not taken for zero.
bool parseOctal(const Block& b, int off, int len, unsigned long long* value)
{
    const unsigned char first = static_cast<unsigned char>(b[off]);
    if (first & 0x80) { // GNU base-256
        unsigned long long v = first & 0x7f;
        for (int i = 1; i < len; ++i) {
            // Stops before the shift could lose high bits: below 2^55, another byte keeps the
            // value under 2^63.
            if (v >> 55) return false;
            v = (v << 8) | static_cast<unsigned char>(b[off + i]);
        }
        *value = v;
        return true;
    }
    unsigned long long v = 0;
    int i = 0;
    while (i < len && b[off + i] == ' ') ++i;
    bool digits = false;
    for (; i < len; ++i) {
        const char c = b[off + i];
        if (c == '\0' || c == ' ') break;
        if (c < '0' || c > '7') return false;
        v = v * 8 + static_cast<unsigned>(c - '0');
        digits = true;
    }
    *value = v;
    return digits;
}

// A field filled to its last byte has no NUL; the search then ends at len.
std::string fieldText(const Block& b, int off, int len)
{
    const char* begin = b.data() + off;
    return std::string(begin, std::find(begin, begin + len, '\0'));
}

void readBlock(Poco::BinaryReader* reader, Block& b)
{
    reader->stream().read(b.data(), BLOCK);
    if (reader->stream().gcount() != BLOCK) {
        throw exception::InvalidFileFormatException("Truncated tar archive");
    }
}
} // namespace

TarHeaderBlock::TarHeaderBlock() = default;

void TarHeaderBlock::setName(const std::string& name) { name_ = name; }

void TarHeaderBlock::setSize(unsigned int size) { size_ = size; }

// Size 1000 leaves 488 bytes in its last block and needs 24 more. The outer remainder turns 512
// into 0 for sizes such as 0 or 1024.
int TarHeaderBlock::offset() const { return static_cast<int>((BLOCK - size_ % BLOCK) % BLOCK); }

int TarHeaderBlock::contentSize() const { return static_cast<int>(size_) + offset(); }

int TarHeaderBlock::headerSize() { return BLOCK; }

int TarHeaderBlock::endOfArchiveSize() { return 2 * BLOCK; }

void TarHeaderBlock::write(Poco::BinaryWriter* writer) const
{
    Block b{};
    std::string name = name_;
    std::string prefix;
    // The search starts where the part after the slash has at most 100 bytes. For 135 bytes it
    // starts at index 34; a slash at 60 gives a prefix of 60 bytes and a name of 74. The slash
    // itself is not stored.
    if (name.size() > static_cast<size_t>(NAME_LEN)) {
        // Split at a slash so that the tail fits the name field.
        const size_t cut = name.find('/', name.size() - NAME_LEN - 1);
        // The index of the slash is also the length of the prefix, hence the limit of 155.
        if (cut == std::string::npos || cut > static_cast<size_t>(PREFIX_LEN)) {
            throw exception::RuntimeException("Tar entry name too long: " + name_);
        }
        prefix = name.substr(0, cut);
        name = name.substr(cut + 1);
    }
    std::memcpy(b.data() + NAME_OFF, name.data(), name.size());
    std::memcpy(b.data() + PREFIX_OFF, prefix.data(), prefix.size());
    putOctal(b, MODE_OFF, 8, 0644);
    putOctal(b, UID_OFF, 8, 0);
    putOctal(b, GID_OFF, 8, 0);
    putOctal(b, SIZE_OFF, SIZE_LEN, size_);
    putOctal(b, MTIME_OFF, 12, 0);
    b[TYPE_OFF] = '0';
    // Six bytes include the NUL that ends the magic; the version has none.
    std::memcpy(b.data() + MAGIC_OFF, "ustar", 6);
    std::memcpy(b.data() + VERSION_OFF, "00", 2);
    std::memcpy(b.data() + UNAME_OFF, "kelpa", 5);
    std::memcpy(b.data() + GNAME_OFF, "kelpa", 5);
    // Comes last, as the sum covers the other fields. Six digits suffice: 512 * 255 is octal
    // 377000. The field ends in a NUL and then a blank.
    std::snprintf(b.data() + CHKSUM_OFF, CHKSUM_LEN, "%06o", checksum(b));
    b[CHKSUM_OFF + 7] = ' ';
    writer->writeRaw(b.data(), BLOCK);
}

// Loops over extended headers until a real header or a zero block comes. When it throws, name_ and
// size_ keep their former values.
void TarHeaderBlock::read(Poco::BinaryReader* reader)
{
    std::string longName;
    for (;;) {
        Block b;
        readBlock(reader, b);
        // Tested before the checksum, because a zero block has no digits in that field and would
        // be rejected as damaged.
        endOfArchive_ = std::all_of(b.begin(), b.end(), [](char c) { return c == '\0'; });
        if (endOfArchive_) {
            name_.clear();
            size_ = 0;
            return;
        }
        unsigned long long stored = 0;
        if (!parseOctal(b, CHKSUM_OFF, CHKSUM_LEN, &stored) || stored != checksum(b)) {
            throw exception::InvalidFileFormatException("Bad tar header checksum");
        }
        unsigned long long size = 0;
        if (!parseOctal(b, SIZE_OFF, SIZE_LEN, &size) || size > 0xffffffffULL) {
            throw exception::InvalidFileFormatException("Bad tar entry size");
        }
        const char type = b[TYPE_OFF];
        if (type == 'L' || type == 'x' || type == 'g') {
            // GNU long name or pax extended header: read its content, then the real header.
            if (size > (1u << 20)) throw exception::InvalidFileFormatException("Bad tar extended header");
            // Rounds up to whole blocks, 513 to 1024, so that the next round starts at a header.
            const size_t padded = (size + BLOCK - 1) / BLOCK * BLOCK;
            std::vector<char> data(padded);
            reader->stream().read(data.data(), static_cast<std::streamsize>(padded));
            if (static_cast<size_t>(reader->stream().gcount()) != padded) {
                throw exception::InvalidFileFormatException("Truncated tar archive");
            }
            // Only the GNU long name is used; the content of the pax headers is read past.
            if (type == 'L') {
                longName.assign(data.data(), std::find(data.data(), data.data() + size, '\0'));
            }
            continue;
        }
        size_ = static_cast<unsigned int>(size);
        // A long name from an earlier round takes precedence over the name and prefix fields.
        if (!longName.empty()) {
            name_ = longName;
        } else {
            const std::string prefix = fieldText(b, PREFIX_OFF, PREFIX_LEN);
            const std::string name = fieldText(b, NAME_OFF, NAME_LEN);
            name_ = prefix.empty() ? name : prefix + "/" + name;
        }
        return;
    }
}

void TarHeaderBlock::writeOffset(Poco::BinaryWriter* writer, int n)
{
    static const Block zero{};
    // Zero or a negative n writes nothing; 1024 goes out as two blocks.
    while (n > 0) {
        const int chunk = std::min(n, BLOCK);
        writer->writeRaw(zero.data(), chunk);
        n -= chunk;
    }
}

void TarHeaderBlock::writeEndOfArchive(Poco::BinaryWriter* writer) { writeOffset(writer, endOfArchiveSize()); }

// Takes both zero blocks unchecked. read() consumes the first of them itself when it meets the
// end, so this fits where read() has not done so.
void TarHeaderBlock::skipEndOfArchive(Poco::BinaryReader* reader)
{
    std::string skipped;
    reader->readRaw(endOfArchiveSize(), skipped);
}

} // namespace file
} // namespace common
