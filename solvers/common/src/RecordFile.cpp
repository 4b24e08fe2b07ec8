/*
 * Writes and reads files of variable-length records, each framed by its byte length before and
 * after the data, and cut into several framed pieces when it exceeds the limit for one. A file is
 * open for one direction at a time, and the methods share the stream, its mode and a record count.
 * Output goes to a temporary name; closing renames it to the real one and abandoning deletes it,
 * both through the same release step, which the destructor and an exit hook also reach.
 */
#include "solver/RecordFile.h"

#include "solver/Stop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include <unistd.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "record files are little-endian");

namespace solver {

// A higher count of exceptions in flight than at open means the stack is being unwound, so
// unfinished output is discarded. Errors from closing are swallowed here, since a destructor must
// not throw; a caller that needs to know of them has to call close itself.
RecordFile::~RecordFile()
{
    try {
        if (std::uncaught_exceptions() > uncaught_) {
            abandon();
        } else {
            close();
        }
    } catch (...) {}
}

void RecordFile::fail(const std::string& what) const
{
    throw RecordError(what + " in '" + path_ + "' record " + std::to_string(record_ + 1));
}

void RecordFile::open(const std::string& path, Mode mode)
{
    close();
    // A file being written lives under a temporary name until it is closed,
    // so a run that stops on the way leaves no half-written file behind.
    const std::string openName = mode == Mode::Write ? path + ".partial" : path;
    std::FILE* f = std::fopen(openName.c_str(), mode == Mode::Write ? "wb" : "rb");
    if (!f) throw RecordError("cannot open '" + path + "': " + std::strerror(errno));
    file_ = f;
    mode_ = mode;
    path_ = path;
    openName_ = openName;
    record_ = 0;
    uncaught_ = std::uncaught_exceptions();
    // The hook captures this, so the object must stay at its address while the file is open;
    // release removes the hook.
    hook_ = addExitHook([this]() { abandon(); });
}

void RecordFile::writeRecord(const std::vector<RecordItem>& items)
{
    if (!file_ || mode_ != Mode::Write) fail("write to a record file not open for writing");
    std::uint64_t total = 0;
    for (const RecordItem& it : items) total += it.bytes;

    std::size_t item = 0;
    std::size_t offset = 0; // within items[item]
    std::uint64_t left = total;
    bool first = true;
    const auto put = [&](const void* p, std::size_t n) {
        if (n && std::fwrite(p, 1, n, file_) != n) fail(std::string("write error: ") + std::strerror(errno));
    };
    // Runs at least once, so an empty record still gets its two zero markers.
    do {
        const std::int64_t len =
            static_cast<std::int64_t>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(maxSub_)));
        const bool more = static_cast<std::uint64_t>(len) < left;
        // A negative head says that another piece follows, a negative tail that one came before.
        // With a limit of 10, a record of 25 bytes gets heads -10, -10, 5 and tails 10, -10, -5.
        const std::int32_t head = static_cast<std::int32_t>(more ? -len : len);
        const std::int32_t tail = static_cast<std::int32_t>(first ? len : -len);
        put(&head, 4);
        std::int64_t need = len;
        while (need > 0) {
            const RecordItem& it = items[item];
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::int64_t>(need, static_cast<std::int64_t>(it.bytes - offset)));
            put(static_cast<const char*>(it.readOnly) + offset, n);
            offset += n;
            need -= static_cast<std::int64_t>(n);
            if (offset == it.bytes) {
                ++item;
                offset = 0;
            }
        }
        put(&tail, 4);
        left -= static_cast<std::uint64_t>(len);
        first = false;
    } while (left > 0);
    ++record_;
}

void RecordFile::readRecord(const std::vector<RecordItem>& items)
{
    if (!file_ || mode_ != Mode::Read) fail("read from a record file not open for reading");
    for (const RecordItem& it : items) {
        if (it.bytes && !it.data) fail("read into a constant item");
    }
    // Zero-byte items are stepped over here and again after each filled item, so an item left at
    // the end means that real bytes are missing. A record longer than the items is accepted.
    std::size_t item = 0;
    std::size_t offset = 0;
    while (item < items.size() && items[item].bytes == 0) ++item;
    bool first = true;
    for (;;) {
        std::int32_t head = 0;
        const std::size_t got = std::fread(&head, 1, 4, file_);
        // Only a file that stops exactly between records counts as ended; stopping inside a marker
        // or before a promised further piece is a truncated record.
        if (got == 0 && first && std::feof(file_)) {
            std::clearerr(file_);
            throw RecordEndOfFile("end of file in '" + path_ + "' at record " + std::to_string(record_ + 1));
        }
        if (got != 4) fail("truncated record");
        if (first ? head < -kMaxSubrecord : head < -kMaxSubrecord) fail("bad record length");
        const bool more = head < 0;
        std::int64_t len = more ? -static_cast<std::int64_t>(head) : head;
        const std::int64_t subLen = len;
        while (len > 0 && item < items.size()) {
            const RecordItem& it = items[item];
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::int64_t>(len, static_cast<std::int64_t>(it.bytes - offset)));
            if (std::fread(static_cast<char*>(it.data) + offset, 1, n, file_) != n) fail("truncated record");
            offset += n;
            len -= static_cast<std::int64_t>(n);
            if (offset == it.bytes) {
                ++item;
                offset = 0;
                while (item < items.size() && items[item].bytes == 0) ++item;
            }
        }
        // Seeking past the end can succeed, so a file cut off in the data may show up only when
        // the tail is read.
        if (len > 0 && std::fseek(file_, static_cast<long>(len), SEEK_CUR) != 0) fail("truncated record");
        std::int32_t tail = 0;
        if (std::fread(&tail, 1, 4, file_) != 4) fail("truncated record");
        const std::int64_t tailLen = tail < 0 ? -static_cast<std::int64_t>(tail) : tail;
        if (tailLen != subLen || (tail < 0) == first) fail("record lengths do not match");
        first = false;
        if (!more) break;
    }
    ++record_;
    if (item < items.size()) fail("record too short for the items read");
}

// Adds up the pieces from their markers without reading the data, then goes back to where it
// began, so the next readRecord gets the same record. Gives -1 at end of file and 0 for an empty
// record.
std::int64_t RecordFile::nextRecordLength()
{
    if (!file_ || mode_ != Mode::Read) fail("length query on a record file not open for reading");
    const off_t start = ftello(file_);
    if (start < 0) fail(std::string("cannot tell the position: ") + std::strerror(errno));
    std::int64_t total = 0;
    bool first = true;
    const auto back = [&] {
        std::clearerr(file_);
        if (fseeko(file_, start, SEEK_SET) != 0) fail(std::string("cannot seek: ") + std::strerror(errno));
    };
    for (;;) {
        std::int32_t head = 0;
        const std::size_t got = std::fread(&head, 1, 4, file_);
        if (got == 0 && first && std::feof(file_)) {
            back();
            return -1;
        }
        if (got != 4 || head < -kMaxSubrecord) {
            back();
            fail(got != 4 ? "truncated record" : "bad record length");
        }
        const std::int64_t len = head < 0 ? -static_cast<std::int64_t>(head) : head;
        std::int32_t tail = 0;
        if (fseeko(file_, static_cast<off_t>(len), SEEK_CUR) != 0 || std::fread(&tail, 1, 4, file_) != 4) {
            back();
            fail("truncated record");
        }
        const std::int64_t tailLen = tail < 0 ? -static_cast<std::int64_t>(tail) : tail;
        if (tailLen != len || (tail < 0) == first) {
            back();
            fail("record lengths do not match");
        }
        total += len;
        first = false;
        if (head >= 0) break;
    }
    back();
    return total;
}

void RecordFile::rewind()
{
    if (!file_) return;
    if (mode_ == Mode::Write) {
        // Writing starts again: what was written is dropped.
        std::fflush(file_);
        // Bytes still in the stdio buffer would reach the file after the cut, hence the flush
        // before it. Truncating does not move the file position; the rewind below does.
        if (ftruncate(fileno(file_), 0) != 0) fail(std::string("cannot rewind: ") + std::strerror(errno));
    }
    std::rewind(file_);
    record_ = 0;
}

void RecordFile::release(bool keep)
{
    if (!file_) return;
    std::FILE* f = file_;
    // Cleared before anything can throw, so a later close or the destructor does not close the
    // stream twice.
    file_ = nullptr;
    if (hook_) {
        removeExitHook(hook_);
        hook_ = 0;
    }
    // Buffered data may reach the disk only now, so a failed close means the output may be
    // incomplete, and it is removed instead of renamed.
    const bool closed = std::fclose(f) == 0;
    const std::string closeError = closed ? std::string() : "error closing '" + path_ + "': " + std::strerror(errno);
    if (mode_ != Mode::Write) {
        if (!closed) throw RecordError(closeError);
        return;
    }
    if (!keep || !closed) {
        std::remove(openName_.c_str());
        if (!closed) throw RecordError(closeError);
        return;
    }
    // Until this succeeds, an earlier file under the real name stays as it was.
    if (std::rename(openName_.c_str(), path_.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(openName_.c_str());
        throw RecordError("cannot write '" + path_ + "': " + why);
    }
}

void RecordFile::close() { release(true); }

void RecordFile::abandon() { release(false); }

} // namespace solver
