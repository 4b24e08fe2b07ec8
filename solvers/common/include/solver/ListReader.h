#pragma once

// Free-form reading of the solvers' text input (the survey files): numbers
// separated by blanks or commas, one read continuing over as many lines as
// it needs, the rest of its last line skipped. As in list-directed input:
// two commas in a row leave a value unchanged (a null value), r*v stands for
// r copies of v and r* for r null values, and a slash ends the read leaving
// the remaining values unchanged. Reals accept d/D/q/Q as exponent letters
// and an exponent without a letter (1.5+3).
//
// Lines are records; a '\r' before the line end is dropped. After an error the
// reader stands after the line where the error was found.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace solver {

// A value that is not a number where one is expected, or a missing file.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file ended before the read was complete.
class EndOfFileError : public InputError {
public:
    using InputError::InputError;
};

// One destination of a free-form read.
class ListItem {
public:
    ListItem(double& v) : kind_(Kind::Real), real_(&v) {}
    ListItem(float& v) : kind_(Kind::Float), float_(&v) {}
    ListItem(std::int32_t& v) : kind_(Kind::Int32), int32_(&v) {}
    ListItem(std::int64_t& v) : kind_(Kind::Int64), int64_(&v) {}

    // Stores the value of `token`; false when the token is not a valid value
    // of the destination's kind.
    bool assign(std::string_view token) const;

private:
    enum class Kind { Real, Float, Int32, Int64 };
    Kind kind_;
    double* real_ = nullptr;
    float* float_ = nullptr;
    std::int32_t* int32_ = nullptr;
    std::int64_t* int64_ = nullptr;
};

// Parses one number as the free-form read does (no separators allowed).
bool parseReal(std::string_view token, double& value);
bool parseInteger(std::string_view token, std::int64_t& value);

class ListReader {
public:
    // Reads the whole file; throws InputError when it cannot be opened.
    explicit ListReader(const std::string& path);
    // Reads from text held in memory (lines separated by '\n').
    static ListReader fromText(std::string text, std::string name = "<text>");

    // One free-form read into the items, starting at the next line.
    // Throws EndOfFileError when the file ends first, InputError on a bad value.
    void read(const std::vector<ListItem>& items);
    void read(std::vector<ListItem>& items) { read(static_cast<const std::vector<ListItem>&>(items)); }
    template <typename... T>
    void read(T&... dest)
    {
        read(std::vector<ListItem>{ListItem(dest)...});
    }

    // The next line as text (at most maxLength bytes of it); throws
    // EndOfFileError at the end of the file.
    std::string readLine(std::size_t maxLength = std::string::npos);
    // Goes back one line, so that the last line read is read again.
    void backspace();
    // Goes back to the first line.
    void rewind() { line_ = 0; }

    bool atEnd() const { return line_ >= lines_.size(); }
    // Number of lines read so far (the last line read is this number).
    std::size_t lineNumber() const { return line_; }
    const std::string& name() const { return name_; }

private:
    ListReader() = default;
    void split(const std::string& text);
    [[noreturn]] void fail(const std::string& what, std::size_t line) const;

    std::string name_;
    std::vector<std::string> lines_;
    std::size_t line_ = 0;
};

} // namespace solver
