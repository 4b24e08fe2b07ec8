#pragma once

// Sequential files of unformatted records (the restart files). Each record
// is framed as the Fortran run time frames it: a signed 32-bit little-endian
// byte count before and after the data; a record above 2147483639 bytes is
// split into subrecords whose leading count is negative when more follow and
// whose trailing count is negative when it continues an earlier one.
//
// One write makes one record; one read consumes one whole record (bytes
// beyond the items read are skipped; a record shorter than the items is an
// error).

#include "solver/FArray.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace solver {

class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file ended where a record should begin.
class RecordEndOfFile : public RecordError {
public:
    using RecordError::RecordError;
};

// One run of bytes of a record.
struct RecordItem {
    const void* readOnly = nullptr;
    void* data = nullptr;
    std::size_t bytes = 0;

    template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    RecordItem(T& v) : readOnly(&v), data(&v), bytes(sizeof(T))
    {}
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    RecordItem(const T& v) : readOnly(&v), bytes(sizeof(T))
    {}
    template <typename T, int Rank>
    RecordItem(FArray<T, Rank>& a) : readOnly(a.data()), data(a.data()), bytes(a.bytes())
    {}
    template <typename T, int Rank>
    RecordItem(const FArray<T, Rank>& a) : readOnly(a.data()), bytes(a.bytes())
    {}
    RecordItem(void* p, std::size_t n) : readOnly(p), data(p), bytes(n) {}
    RecordItem(const void* p, std::size_t n) : readOnly(p), bytes(n) {}
};

class RecordFile {
public:
    enum class Mode { Read, Write };

    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Write: creates the file or replaces its content. The records go to
    // "<path>.partial" and take the file's name only at close(); a fatal
    // stop, or an exception passing the object, drops them and leaves any
    // earlier file as it was. Throws RecordError.
    void open(const std::string& path, Mode mode);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    void writeRecord(const std::vector<RecordItem>& items);
    template <typename... T>
    void write(const T&... items)
    {
        writeRecord(std::vector<RecordItem>{RecordItem(items)...});
    }

    // Reads the next record into the items. Throws RecordEndOfFile when the
    // file ends before the record, RecordError when it is short or broken.
    void readRecord(const std::vector<RecordItem>& items);
    template <typename... T>
    void read(T&... items)
    {
        readRecord(std::vector<RecordItem>{RecordItem(items)...});
    }
    // Skips the next record.
    void skipRecord() { readRecord({}); }
    // The data length in bytes of the next record (its subrecords summed),
    // leaving the position where it is; -1 when the file ends there.
    // Throws RecordError when the record is truncated or its frame broken.
    std::int64_t nextRecordLength();

    void rewind();
    // Closes, keeping the file (a file being written takes its name now).
    void close();
    // Closes a file being written without keeping what was written.
    void abandon();

    // Largest data length of one subrecord.
    static constexpr std::int64_t kMaxSubrecord = 2147483639;
    // Only for tests: a smaller subrecord length (0 restores the default).
    void setMaxSubrecordForTest(std::int64_t n) { maxSub_ = n > 0 ? n : kMaxSubrecord; }

private:
    [[noreturn]] void fail(const std::string& what) const;
    void release(bool keep);

    std::FILE* file_ = nullptr;
    Mode mode_ = Mode::Read;
    std::string path_;
    std::string openName_;
    int uncaught_ = 0;
    int hook_ = 0;
    std::int64_t record_ = 0; // records passed
    std::int64_t maxSub_ = kMaxSubrecord;
};

} // namespace solver
