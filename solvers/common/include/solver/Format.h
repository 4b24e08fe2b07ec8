#pragma once

// Fixed-layout records: the layouts of the print file, the plot file and the
// console messages.
//
// A layout is a list of items separated by blanks or commas, optionally
// enclosed in one pair of parentheses:
//   /            ends the line
//   :            stops the record here when no values remain
//   nX           skips n columns (blanks only when more text follows)
//   "text" 'text' the text itself (UTF-8 in the layout, written as CP932);
//                a doubled quote inside stands for one
//   Q or DQ      one double-quote character
//   Iw, Iw.m     integer right-aligned in w columns (at least m digits)
//   Fw.d         fixed point, d decimals
//   Ew.d, Ew.dEe exponent form 0.ddddE+xx (Dw.d: letter D)
//   kP           scale factor for the E and D fields that follow in the same
//                record (kPEw.d as one item); F fields are never scaled
//   A, Aw        text value (w bytes: right-aligned, or its first w bytes)
//   rI5, r(...)  r consecutive fields, group repeated r times
//
// Writing a record: each record begins on a new line and ends its last line.
// Values are matched to the value fields in order; a value too wide for its
// field gives w asterisks. When the values run out, writing continues through
// texts, skips and line ends up to the next value field (or ':' or the end of
// the layout) and stops there. When the layout ends and values remain, the
// line ends and the layout starts again at its last top-level group (with its
// repeat count), or at its first item when it has none. Columns are bytes of
// the CP932 text.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace solver {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a record.
class FormatValue {
public:
    enum class Kind { Integer, Real, Text };

    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatValue(T v) : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(v))
    {}
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    FormatValue(T v) : kind_(Kind::Real), real_(static_cast<double>(v))
    {}
    FormatValue(const char* s) : kind_(Kind::Text), text_(s) {}
    FormatValue(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
    FormatValue(std::string_view s) : kind_(Kind::Text), text_(s) {}

    // A text that already is CP932 and is written unconverted.
    static FormatValue rawText(std::string bytes)
    {
        FormatValue v(std::move(bytes));
        v.raw_ = true;
        return v;
    }

    Kind kind() const { return kind_; }
    std::int64_t integer() const { return integer_; }
    double real() const { return real_; }
    const std::string& text() const { return text_; }
    bool raw() const { return raw_; }

private:
    Kind kind_;
    std::int64_t integer_ = 0;
    double real_ = 0.0;
    std::string text_;
    bool raw_ = false;
};

// Values of one record; arrays are appended whole.
class FormatValues {
public:
    FormatValues() = default;
    FormatValues(std::initializer_list<FormatValue> values) : values_(values) {}

    FormatValues& add(FormatValue v)
    {
        values_.push_back(std::move(v));
        return *this;
    }
    template <typename Range>
    FormatValues& addAll(const Range& range)
    {
        for (const auto& v : range) values_.emplace_back(v);
        return *this;
    }
    template <typename T>
    FormatValues& addAll(const T* data, std::size_t n)
    {
        values_.reserve(values_.size() + n);
        for (std::size_t i = 0; i < n; ++i) values_.emplace_back(data[i]);
        return *this;
    }

    std::size_t size() const { return values_.size(); }
    const FormatValue& operator[](std::size_t i) const { return values_[i]; }

private:
    std::vector<FormatValue> values_;
};

// A parsed layout. Parsing throws FormatError on a malformed layout.
class Layout {
public:
    explicit Layout(std::string_view layout);
    Layout(const char* layout) : Layout(std::string_view(layout)) {}
    ~Layout();
    Layout(const Layout&);
    Layout& operator=(const Layout&);
    Layout(Layout&&) noexcept;
    Layout& operator=(Layout&&) noexcept;

    // The record's lines in CP932 bytes, each ended by '\n'. Throws
    // FormatError when a value does not suit its field or the layout has no
    // value field for the values given.
    std::string format(const FormatValues& values) const;

    const std::string& source() const { return source_; }

    struct Op;

private:
    friend class FastRecord;
    std::string source_;
    std::shared_ptr<const std::vector<Op>> ops_;
    std::size_t reversion_ = 0;
};

// One value of a FastRecord: an integer or a real, no text.
class FastValue {
public:
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FastValue(T v) : integer_(true), i_(static_cast<std::int64_t>(v))
    {}
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    FastValue(T v) : r_(static_cast<double>(v))
    {}

    bool isInteger() const { return integer_; }
    std::int64_t integer() const { return i_; }
    double real() const { return r_; }

private:
    bool integer_ = false;
    std::int64_t i_ = 0;
    double r_ = 0.0;
};

// A value record precompiled for speed: the print-file tables write one
// such line per node and layer. A layout of texts, skips, line ends, scale
// factors and I, F and E fields is turned into a plan once; a record whose
// values fill its fields exactly (one pass, integers for I) is then written
// straight from the plan. Any other record (fewer or more values, a text
// value, a layout with A or ':') goes through Layout::format. The bytes are
// those of Layout::format in every case.
class FastRecord {
public:
    explicit FastRecord(const Layout& layout);
    explicit FastRecord(std::string_view layout) : FastRecord(Layout(layout)) {}
    explicit FastRecord(const char* layout) : FastRecord(Layout(layout)) {}

    // Appends the record's lines (each ended by '\n') to out.
    void append(std::string& out, const FastValue* values, std::size_t count) const;
    void append(std::string& out, std::initializer_list<FastValue> values) const
    {
        append(out, values.begin(), values.size());
    }
    std::string format(std::initializer_list<FastValue> values) const
    {
        std::string out;
        append(out, values);
        return out;
    }

    const Layout& layout() const { return layout_; }
    // Number of value fields of one pass, and whether the plan is usable.
    std::size_t fields() const { return fields_; }
    bool planned() const { return planned_; }

    // One step of the plan: a text (skips before it folded in), a line end
    // or a value field.
    struct Step {
        enum class Kind { Text, Slash, Int, Fixed, Exp };
        Kind kind = Kind::Text;
        int w = 0, d = 0, e = 0, scale = 0;
        char letter = 'E';
        int skip = 0;     // blanks pending before this step's output
        std::string text; // CP932 bytes of a text
    };

private:
    void slow(std::string& out, const FastValue* values, std::size_t count) const;

    Layout layout_;
    std::vector<Step> steps_;
    std::size_t fields_ = 0;
    bool planned_ = false;
};

// Shorthand for Layout(layout).format(values).
std::string formatRecord(const Layout& layout, const FormatValues& values = {});

// The single fields, as the layout writes them.
std::string formatInteger(std::int64_t value, int w, int m = -1);
std::string formatFixed(double value, int w, int d);
std::string formatExponent(double value, int w, int d, int e = 0, int scale = 0, char letter = 'E');

// A record in the free form of the solver's console messages: a leading
// blank, texts as they are, integers right-aligned in 12 columns (sized as
// the free-form output of the Fortran run time), reals in 25 columns.
std::string formatFree(const FormatValues& values);

} // namespace solver
