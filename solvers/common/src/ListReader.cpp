/*
 * Fills typed variables from text by the rules of Fortran list-directed input: values parted by
 * blanks, commas or line ends, empty places that leave a variable alone, repeat counts such as
 * 3*1.5, and a slash that ends the list. The whole text is held in memory as lines, and the index
 * of the next line is shared by whole-line reads, list reads and stepping back. A list read cuts
 * out tokens and hands them to the items, which convert them with the number parsers according to
 * their kind.
 */
#include "solver/ListReader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace solver {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSeparator(char c) { return isBlank(c) || c == ',' || c == '/'; }

bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

// Takes the whole token or nothing: an optional sign, then digits only. The result is written only
// on success, so a refused token leaves the caller's variable as it was.
bool parseInteger(std::string_view t, std::int64_t& value)
{
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size()) return false;
    std::uint64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
        const unsigned d = static_cast<unsigned>(t[i] - '0');
        // Tested before the multiplication so that v never passes 2^63, one more than the largest
        // int64, which leaves room for the lowest negative value. With d = 8 the limit is
        // 922337203685477580, so 9223372036854775808 gets through here and is refused below unless
        // it has a minus sign.
        if (v > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1 - d) / 10) return false;
        v = v * 10 + d;
    }
    if (!neg && v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    // Negating in unsigned arithmetic avoids the signed overflow that -2^63 would cause.
    value = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

// Checks the grammar while rebuilding the token in the form strtod expects, so hexadecimal
// numbers, which strtod would take by itself, are refused. 1.5d3 and 1.5q3 become 1.5e3, and 1.5+3
// becomes 1.5e+3.
bool parseReal(std::string_view t, double& value)
{
    std::size_t i = 0;
    std::string s;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) s.push_back(t[i++]);
    const std::string_view rest = t.substr(i);
    if (iequals(rest, "inf") || iequals(rest, "infinity")) {
        value = (s == "-") ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (iequals(rest.substr(0, 3), "nan")) {
        const std::string_view tail = rest.substr(3);
        if (tail.empty() || (tail.front() == '(' && tail.back() == ')')) {
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        return false;
    }
    std::size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        s.push_back(t[i++]);
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        s.push_back(t[i++]);
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            s.push_back(t[i++]);
            ++digits;
        }
    }
    if (digits == 0) return false;
    if (i < t.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
        if (c == 'e' || c == 'd' || c == 'q') {
            ++i;
        } else if (c != '+' && c != '-') {
            return false;
        }
        s.push_back('e');
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) s.push_back(t[i++]);
        std::size_t expDigits = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            s.push_back(t[i++]);
            ++expDigits;
        }
        if (expDigits == 0 || i != t.size()) return false;
    }
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    value = v; // out of range gives +-inf or 0, as the run time does
    return true;
}

// Returns false, with the target untouched, when the token does not parse or an integer exceeds
// the range of its kind.
bool ListItem::assign(std::string_view token) const
{
    switch (kind_) {
    case Kind::Real: return parseReal(token, *real_);
    case Kind::Float: {
        double d = 0;
        if (!parseReal(token, d)) return false;
        *float_ = static_cast<float>(d);
        return true;
    }
    case Kind::Int32: {
        std::int64_t v = 0;
        if (!parseInteger(token, v) || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        *int32_ = static_cast<std::int32_t>(v);
        return true;
    }
    case Kind::Int64: return parseInteger(token, *int64_);
    }
    return false;
}

ListReader::ListReader(const std::string& path) : name_(path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError("cannot open '" + path + "': " + std::strerror(errno));
    std::ostringstream ss;
    ss << in.rdbuf();
    split(ss.str());
}

ListReader ListReader::fromText(std::string text, std::string name)
{
    ListReader r;
    r.name_ = std::move(name);
    r.split(text);
    return r;
}

void ListReader::split(const std::string& text)
{
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string line = text.substr(start, end - start);
        // The file is opened in binary mode, so the carriage return of a CR LF line end is still
        // there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        start = end + 1;
    }
    line_ = 0;
}

// An empty text is the signal for end of file and selects the other exception type. The line
// number is one-based.
void ListReader::fail(const std::string& what, std::size_t line) const
{
    const std::string where = "'" + name_ + "' line " + std::to_string(line);
    if (what.empty()) throw EndOfFileError("end of file while reading " + where);
    throw InputError(what + " in " + where);
}

std::string ListReader::readLine(std::size_t maxLength)
{
    if (line_ >= lines_.size()) fail("", line_ + 1);
    const std::string& l = lines_[line_++];
    return maxLength < l.size() ? l.substr(0, maxLength) : l;
}

void ListReader::backspace()
{
    if (line_ > 0) --line_;
}

// Starts on a fresh line and goes on to further lines until all items are served or a slash is
// met. Items that get a null value or come after the slash keep their old contents, and values
// stored before an error stay stored. An empty item list still uses up one line.
void ListReader::read(const std::vector<ListItem>& items)
{
    if (line_ >= lines_.size()) fail("", line_ + 1);
    std::size_t lineIndex = line_; // record in use
    std::size_t pos = 0;
    bool afterComma = true; // at the start a comma gives a null value
    bool slash = false;
    std::size_t repeatLeft = 0;
    std::string repeatToken; // empty: null value
    bool repeatNull = false;

    for (std::size_t k = 0; k < items.size(); ++k) {
        if (slash) break;
        // Copies left from a repeat are handed out before more text is looked at; those beyond the
        // last item are dropped.
        if (repeatLeft > 0) {
            --repeatLeft;
            if (!repeatNull && !items[k].assign(repeatToken)) {
                line_ = lineIndex + 1;
                fail("bad value '" + repeatToken + "' for item " + std::to_string(k + 1), lineIndex + 1);
            }
            continue;
        }
        // Next token.
        std::string_view token;
        bool null = false;
        for (;;) {
            const std::string& l = lines_[lineIndex];
            while (pos < l.size() && isBlank(l[pos])) ++pos;
            if (pos >= l.size()) {
                // The line end acts as a blank.
                ++lineIndex;
                pos = 0;
                if (lineIndex >= lines_.size()) {
                    line_ = lineIndex;
                    fail("", lineIndex + 1);
                }
                continue;
            }
            const char c = l[pos];
            if (c == ',') {
                ++pos;
                // A comma stands for a null value only when it follows another comma or opens the
                // input; the first one after a value just parts it from the next. In 1,,3 the
                // first comma sets the flag, the second gives item 2 its null, and 3 goes to item
                // 3.
                if (afterComma) {
                    null = true;
                    break;
                }
                afterComma = true;
                continue;
            }
            if (c == '/') {
                slash = true;
                break;
            }
            const std::size_t start = pos;
            while (pos < l.size() && !isSeparator(l[pos])) ++pos;
            token = std::string_view(l).substr(start, pos - start);
            afterComma = false;
            break;
        }
        if (slash) break;
        if (null) continue;
        const std::size_t star = token.find('*');
        if (star != std::string_view::npos) {
            std::int64_t r = 0;
            const std::string_view count = token.substr(0, star);
            if (count.empty() || count[0] == '+' || count[0] == '-' || !parseInteger(count, r) || r <= 0) {
                line_ = lineIndex + 1;
                fail("bad repeat count in '" + std::string(token) + "'", lineIndex + 1);
            }
            repeatToken = std::string(token.substr(star + 1));
            repeatNull = repeatToken.empty();
            repeatLeft = static_cast<std::size_t>(r);
            // For k = 0 the unsigned index wraps, and the loop's ++k brings it back to 0. With
            // three items, 2*7 8 stores 7, 7 and 8.
            --k; // the item takes the first copy
            continue;
        }
        if (!items[k].assign(token)) {
            line_ = lineIndex + 1; // the bad line is passed
            fail("bad value '" + std::string(token) + "' for item " + std::to_string(k + 1), lineIndex + 1);
        }
    }
    // The rest of the record is skipped.
    line_ = lineIndex + 1;
}

} // namespace solver
