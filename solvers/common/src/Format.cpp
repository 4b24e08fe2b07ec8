/*
 * Turns Fortran-style layout strings and lists of values into CP932 text records. A layout is
 * parsed into a tree of nodes, its groups are unrolled into one flat list of ops, and
 * Layout::format walks that list while consuming values. FastRecord folds the same ops into steps
 * that append straight to the caller's string, and hands the record to Layout::format when its
 * plan does not cover the layout or the values. The two routes hold separate copies of the number
 * rules, so a change to one formatter belongs in its append counterpart as well. Free-form records
 * need no layout.
 */
#include "solver/Format.h"

#include "solver/Cp932.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace solver {

// One step of a flattened layout.
struct Layout::Op {
    // Groups have no kind of their own, because flatten unrolls them. Quoted texts and the Q
    // descriptor both become Text.
    enum class Kind { Text, Skip, Slash, Colon, Scale, Int, Fixed, Exp, Alpha };
    Kind kind;
    int w = 0;     // field width (-1: A without width)
    int d = 0;     // decimals, or minimum digits of I (-1: none)
    int e = 0;     // exponent digits of E (0: default)
    int scale = 0; // for Scale
    char letter = 'E';
    std::string text; // CP932 bytes of a text
};

namespace {

using Op = Layout::Op;

// Parsed item before flattening.
struct Node {
    Op op;
    // 3I5 is one node with repeat 3. X keeps its count in op.w instead, and a repeated slash is
    // stored as separate nodes.
    int repeat = 1;
    bool group = false;
    std::vector<Node> children;
};

// Recursive descent over the layout with pos_ as the one shared cursor. It holds only a view, so
// the string it is given must outlive it.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::vector<Node> parseTop()
    {
        skipSeparators();
        // One pair of parentheses around the whole layout is only a frame.
        if (pos_ < s_.size() && s_[pos_] == '(') {
            // The parenthesis is a frame only if its partner is the last character apart from
            // blanks. "(I5,F8.2)" loses its pair; in "(I5),(F8.2)" the first pair closes early and
            // stays a group. The difference matters because top-level groups decide where format
            // starts again.
            const std::size_t close = matching(pos_);
            std::size_t after = close + 1;
            while (after < s_.size() && std::isspace(static_cast<unsigned char>(s_[after]))) ++after;
            if (after == s_.size()) {
                // Cutting the string at the closing parenthesis lets parseList run to the end of
                // the text, where a ')' would be an error outside a group.
                s_ = s_.substr(0, close);
                ++pos_;
            }
        }
        std::vector<Node> items = parseList(false);
        return items;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw FormatError("layout \"" + std::string(s_) + "\": " + what + " at column " + std::to_string(pos_ + 1));
    }

    // Index of the parenthesis that closes the one at open. Parentheses inside quoted text do not
    // count, and a doubled quote stays inside its text, so the scan skips both characters of the
    // pair.
    std::size_t matching(std::size_t open) const
    {
        int depth = 0;
        char quote = 0;
        for (std::size_t i = open; i < s_.size(); ++i) {
            const char c = s_[i];
            if (quote) {
                if (c == quote) {
                    if (i + 1 < s_.size() && s_[i + 1] == quote) {
                        ++i;
                    } else {
                        quote = 0;
                    }
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) return i;
            }
        }
        throw FormatError("layout \"" + std::string(s_) + "\": unbalanced parentheses");
    }

    // Commas count as blanks, so "I5 F8.2" and "I5,,F8.2" give the same items.
    void skipSeparators()
    {
        while (pos_ < s_.size() && (s_[pos_] == ',' || std::isspace(static_cast<unsigned char>(s_[pos_])))) ++pos_;
    }

    bool atEnd() const { return pos_ >= s_.size(); }
    // Gives a null character at the end, so callers can test the next character without a bounds
    // check.
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    char upper() const { return static_cast<char>(std::toupper(static_cast<unsigned char>(peek()))); }

    // Without a digit at the cursor, value becomes 0, the cursor stays and the result is false;
    // this is how an absent count differs from a written 0.
    bool readNumber(int& value)
    {
        const std::size_t start = pos_;
        long v = 0;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) {
            v = v * 10 + (peek() - '0');
            // Checked after each digit, so v cannot overflow however many digits follow, and the
            // cast to int below is exact.
            if (v > 1000000) fail("number too large");
            ++pos_;
        }
        value = static_cast<int>(v);
        return pos_ > start;
    }

    int requireNumber(const char* what)
    {
        int v = 0;
        if (!readNumber(v)) fail(std::string("expected ") + what);
        return v;
    }

    std::vector<Node> parseList(bool inGroup)
    {
        std::vector<Node> items;
        for (;;) {
            skipSeparators();
            if (atEnd()) {
                if (inGroup) fail("missing ')'");
                return items;
            }
            if (peek() == ')') {
                if (!inGroup) fail("unexpected ')'");
                // The closing parenthesis is consumed here, so the caller goes on directly behind
                // the group.
                ++pos_;
                return items;
            }
            parseItem(items);
        }
    }

    void parseItem(std::vector<Node>& items)
    {
        const char c = peek();
        if (c == '"' || c == '\'') {
            Node n;
            n.op.kind = Op::Kind::Text;
            n.op.text = toCp932(readQuoted(c));
            items.push_back(std::move(n));
            return;
        }
        if (c == '/') {
            ++pos_;
            Node n;
            n.op.kind = Op::Kind::Slash;
            items.push_back(std::move(n));
            return;
        }
        if (c == ':') {
            ++pos_;
            Node n;
            n.op.kind = Op::Kind::Colon;
            items.push_back(std::move(n));
            return;
        }
        // Optional count (or signed scale factor).
        bool negative = false;
        if (c == '-' || c == '+') {
            negative = c == '-';
            ++pos_;
            if (!std::isdigit(static_cast<unsigned char>(peek()))) fail("expected a scale factor");
        }
        int count = 0;
        const bool hasCount = readNumber(count);
        if (hasCount) {
            // a count may stand apart from its group: 10 ( ... )
            std::size_t look = pos_;
            while (look < s_.size() && std::isspace(static_cast<unsigned char>(s_[look]))) ++look;
            // The blanks are passed only when a group follows. "3 (I5)" is a repeated group, while
            // "3 I5" leaves the cursor on the blank and ends as an unknown item.
            if (look < s_.size() && s_[look] == '(') pos_ = look;
        }
        const char u = upper();
        if (u == 'P') {
            if (!hasCount) fail("scale factor without a number");
            ++pos_;
            Node n;
            n.op.kind = Op::Kind::Scale;
            // 1P stores 1 and -1P stores -1. The factor is an op of its own, so it acts on the E
            // and D fields after it until another P replaces it.
            n.op.scale = negative ? -count : count;
            items.push_back(std::move(n));
            return; // a descriptor may follow directly (1PE13.4)
        }
        if (negative) fail("sign without a scale factor");
        if (hasCount && count == 0) fail("repeat count of 0");
        const int repeat = hasCount ? count : 1;
        if (u == '(') {
            // Checked before the items are read, so an unclosed group is reported as unbalanced
            // parentheses and not as a fault of some item inside it.
            const std::size_t open = pos_;
            (void)matching(open);
            ++pos_;
            Node n;
            n.group = true;
            n.repeat = repeat;
            n.children = parseList(true);
            items.push_back(std::move(n));
            return;
        }
        if (u == '/') {
            ++pos_;
            for (int i = 0; i < repeat; ++i) {
                Node n;
                n.op.kind = Op::Kind::Slash;
                items.push_back(n);
            }
            return;
        }
        if (u == 'X') {
            ++pos_;
            Node n;
            n.op.kind = Op::Kind::Skip;
            // 5X becomes a single op of width 5, not five ops.
            n.op.w = repeat;
            items.push_back(std::move(n));
            return;
        }
        // Q and DQ stand for a double quote character, and 2Q gives two. This test has to come
        // before the D descriptor, which would take the D of DQ and then fail for want of a width.
        if (u == 'Q' ||
            (u == 'D' && pos_ + 1 < s_.size() && std::toupper(static_cast<unsigned char>(s_[pos_ + 1])) == 'Q')) {
            pos_ += (u == 'Q') ? 1 : 2;
            Node n;
            n.op.kind = Op::Kind::Text;
            n.op.text = std::string(static_cast<std::size_t>(repeat), '"');
            items.push_back(std::move(n));
            return;
        }
        Node n;
        n.repeat = repeat;
        if (u == 'I') {
            ++pos_;
            n.op.kind = Op::Kind::Int;
            n.op.w = requireNumber("a width");
            // -1 keeps I5 apart from I5.0: the latter writes the value 0 as blanks.
            n.op.d = -1;
            if (peek() == '.') {
                ++pos_;
                n.op.d = requireNumber("a digit count");
            }
        } else if (u == 'F') {
            ++pos_;
            n.op.kind = Op::Kind::Fixed;
            n.op.w = requireNumber("a width");
            if (peek() != '.') fail("expected '.'");
            ++pos_;
            n.op.d = requireNumber("a decimal count");
        } else if (u == 'E' || u == 'D') {
            ++pos_;
            n.op.kind = Op::Kind::Exp;
            n.op.letter = u;
            n.op.w = requireNumber("a width");
            if (peek() != '.') fail("expected '.'");
            ++pos_;
            n.op.d = requireNumber("a decimal count");
            // Only E takes an exponent width, as in E12.4E3. An E right after a D field starts the
            // next item instead.
            if (u == 'E' && upper() == 'E') {
                ++pos_;
                n.op.e = requireNumber("an exponent width");
                if (n.op.e == 0) fail("exponent width of 0");
            }
        } else if (u == 'A') {
            ++pos_;
            n.op.kind = Op::Kind::Alpha;
            int w = 0;
            // A alone gets -1 and writes the text at its full length; a written A0 gives 0 and is
            // refused below.
            n.op.w = readNumber(w) ? w : -1;
        } else {
            fail("unknown item");
        }
        if ((n.op.kind == Op::Kind::Int || n.op.kind == Op::Kind::Fixed || n.op.kind == Op::Kind::Exp ||
             n.op.kind == Op::Kind::Alpha) &&
            n.op.w == 0) {
            fail("field width of 0");
        }
        items.push_back(std::move(n));
    }

    // Reads from the opening quote to its partner. A doubled quote stands for one, so 'it''s'
    // gives it's; the other kind of quote is an ordinary character.
    std::string readQuoted(char quote)
    {
        ++pos_;
        std::string text;
        for (;;) {
            if (atEnd()) fail("unterminated text");
            const char c = s_[pos_++];
            if (c == quote) {
                if (peek() == quote) {
                    text.push_back(quote);
                    ++pos_;
                    continue;
                }
                return text;
            }
            text.push_back(c);
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// Appends the ops of the nodes in order, writing repeated items and groups out in full. At the top
// level, reversion ends as the index of the first op of the last group: "I5,2(F8.2)" gives I5,
// F8.2, F8.2 and reversion 1. Nested calls get no pointer, so inner groups leave it alone, and
// without a group it keeps the caller's value.
void flatten(const std::vector<Node>& nodes, std::vector<Op>& out, std::size_t* reversion, bool top)
{
    for (const Node& n : nodes) {
        if (n.group) {
            if (top && reversion) *reversion = out.size();
            for (int r = 0; r < n.repeat; ++r) flatten(n.children, out, nullptr, false);
        } else {
            for (int r = 0; r < n.repeat; ++r) out.push_back(n.op);
        }
        // Tested at every depth, so nested counts such as 1000(1000(1000I5)) stop soon after ten
        // million ops instead of growing to a billion.
        if (out.size() > 10000000) throw FormatError("layout too long");
    }
}

bool isValueField(Op::Kind k)
{
    return k == Op::Kind::Int || k == Op::Kind::Fixed || k == Op::Kind::Exp || k == Op::Kind::Alpha;
}

std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

// Puts s at the right end of w columns: "-42" in 5 columns gives "  -42", and in 2 columns "**",
// since a field never grows beyond its width.
std::string rightAlign(const std::string& s, int w)
{
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Infinity and NaN as the Fortran run time writes them.
std::string nonFinite(double v, int w)
{
    if (std::isnan(v)) return w >= 3 ? rightAlign("NaN", w) : stars(w);
    const bool neg = std::signbit(v);
    const int need = neg ? 1 : 0;
    // The long form needs 8 columns, or 9 with a minus sign. Negative infinity in 8 columns
    // therefore becomes "    -Inf", and in 3 columns asterisks.
    if (w >= 8 + need) return rightAlign(neg ? "-Infinity" : "Infinity", w);
    if (w >= 3 + need) return rightAlign(neg ? "-Inf" : "Inf", w);
    return stars(w);
}

} // namespace

std::string formatInteger(std::int64_t value, int w, int m)
{
    if (w <= 0) return std::string();
    const bool neg = value < 0;
    // Negating in unsigned arithmetic keeps the smallest 64-bit value defined: its magnitude, 2 to
    // the power 63, does not fit a signed one.
    std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = mag == 0 ? std::string("0") : std::to_string(mag);
    if (m >= 0) {
        // With m = 0 the value 0 has no digits and the field is blank. Otherwise zeros fill up to
        // m digits before the sign is added: -7 with w = 6 and m = 3 gives "  -007".
        if (m == 0 && mag == 0) {
            digits.clear();
        } else if (static_cast<int>(digits.size()) < m) {
            digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
        }
    }
    if (neg) digits.insert(0, 1, '-');
    return rightAlign(digits, w);
}

std::string formatFixed(double value, int w, int d)
{
    if (w <= 0) return std::string();
    if (!std::isfinite(value)) return nonFinite(value, w);
    if (d < 0) d = 0;
    if (d > 300) throw FormatError("fixed field too wide");
    const double mag = std::fabs(value);
    // More integer digits than the field has columns can only give asterisks.
    if (mag >= 1e300 || (mag >= 1e15 && std::log10(mag) >= w)) return stars(w);
    char buf[700];
    int n = 0;
    const bool neg = std::signbit(value);
    // The minus is always stored first, and a positive value simply starts one character later.
    // The sign comes from the sign bit, so -0.001 with two decimals gives "-0.00".
    buf[n++] = '-';
    n += std::snprintf(buf + n, sizeof(buf) - 2, "%.*f", d, mag);
    // The point is written even without decimals, where printf leaves it out: 3 with d = 0 gives
    // "3.".
    if (d == 0) buf[n++] = '.';
    const char* text = neg ? buf : buf + 1;
    int len = neg ? n : n - 1;
    // Only a field that is too narrow loses the zero: 0.25 in F3.2 gives ".25". For -0.25 in F4.2
    // the minus is moved over the zero, giving "-.25". Without decimals the zero stays, as a lone
    // point would hold no digit.
    if (len > w && d > 0 && buf[1] == '0' && buf[2] == '.') {
        // the zero before the point is optional
        if (neg) {
            buf[1] = '-';
            text = buf + 1;
            len = n - 1;
        } else {
            text = buf + 2;
            len = n - 2;
        }
    }
    if (len > w) return stars(w);
    std::string result(static_cast<std::size_t>(w - len), ' ');
    result.append(text, static_cast<std::size_t>(len));
    return result;
}

std::string formatExponent(double value, int w, int d, int e, int scale, char letter)
{
    if (w <= 0) return std::string();
    if (!std::isfinite(value)) return nonFinite(value, w);
    if (d < 0) d = 0;
    // The scale must leave at least one significant digit and at most d + 1 digits before the
    // point. For E12.4 that allows -3 to 5. The copies below rely on this, since a larger scale
    // would read past the digits produced.
    if (!(scale > -d && scale <= d + 1) && !(scale == 0 && d == 0)) {
        throw FormatError("scale factor " + std::to_string(scale) + " does not suit E" + std::to_string(w) + "." +
                          std::to_string(d));
    }
    if (d > 300 || e > 9) throw FormatError("exponent field too wide");
    // A positive scale gains one digit and a negative one loses some to leading zeros: with d = 4,
    // scale 1 writes 5 digits, scale 0 writes 4 and scale -1 writes 3.
    const int sig = scale > 0 ? d + 1 : d + scale; // significant digits written
    const bool neg = std::signbit(value);
    const double mag = std::fabs(value);
    char digits[400];
    int nd = 0;
    int exp10 = 0; // mag = 0.digits x 10^exp10
    if (sig > 0 && mag == 0.0) {
        std::memset(digits, '0', static_cast<std::size_t>(sig));
        nd = sig;
        exp10 = scale; // 0.0000E+00 whatever the scale
    } else if (sig > 0) {
        char buf[400];
        // printf does the rounding, including a carry into the exponent: 9.9996 with 4 digits
        // comes back as 1.000e+01. Its form is D.DDD where this code counts from 0.DDDD, so the
        // exponent read from it is raised by one.
        std::snprintf(buf, sizeof(buf), "%.*e", sig - 1, mag); // D.DDDDe[+-]XX
        const char* p = buf;
        for (; *p && *p != 'e'; ++p) {
            if (*p != '.') digits[nd++] = *p;
        }
        exp10 = std::atoi(p + 1) + 1;
    }
    // Exponent part.
    const int shown = exp10 - scale;
    const int absExp = shown < 0 ? -shown : shown;
    const char sign = shown < 0 ? '-' : '+';
    char expPart[16];
    int ne = 0;
    if (e > 0) {
        char ed[16];
        const int len = std::snprintf(ed, sizeof ed, "%d", absExp);
        // A given exponent width is exact: 5 with e = 3 becomes E+005, and an exponent with more
        // digits than e turns the whole field into asterisks.
        if (len > e) return stars(w);
        expPart[ne++] = letter;
        expPart[ne++] = sign;
        for (int k = len; k < e; ++k) expPart[ne++] = '0';
        std::memcpy(expPart + ne, ed, static_cast<std::size_t>(len));
        ne += len;
    } else if (absExp <= 99) {
        expPart[ne++] = letter;
        expPart[ne++] = sign;
        expPart[ne++] = static_cast<char>('0' + absExp / 10);
        expPart[ne++] = static_cast<char>('0' + absExp % 10);
    } else if (absExp <= 999) {
        // Three digits take the place of the letter, so the exponent part stays 4 characters wide:
        // 1.0-120.
        expPart[ne++] = sign;
        ne += std::snprintf(expPart + ne, sizeof(expPart) - static_cast<std::size_t>(ne), "%d", absExp);
    } else {
        return stars(w);
    }
    // Mantissa: k digits before the point with a scale k > 0, else "0." and
    // -k zeros before the digits; the leading zero goes when room is short.
    char out[800];
    int n = 0;
    if (neg) out[n++] = '-';
    bool zeroLead = false;
    // With scale 2 and d = 3, 56789 has digits 5679 and exp10 5, giving 56.79E+03. With scale -1
    // and d = 4, 1234 has digits 123 and gives 0.0123E+05.
    if (scale > 0) {
        std::memcpy(out + n, digits, static_cast<std::size_t>(scale));
        n += scale;
        out[n++] = '.';
        std::memcpy(out + n, digits + scale, static_cast<std::size_t>(nd - scale));
        n += nd - scale;
    } else {
        zeroLead = true;
        out[n++] = '0';
        out[n++] = '.';
        for (int k = 0; k < -scale; ++k) out[n++] = '0';
        std::memcpy(out + n, digits, static_cast<std::size_t>(nd));
        n += nd;
    }
    std::memcpy(out + n, expPart, static_cast<std::size_t>(ne));
    n += ne;
    const char* text = out;
    if (n > w && zeroLead) {
        // drop the optional zero before the point
        if (neg) {
            // The minus overwrites the zero and the text starts there: -0.5 in E9.3 gives
            // "-.500E+00".
            out[1] = '-';
            ++text;
        } else {
            ++text;
        }
        --n;
    }
    if (n > w) return stars(w);
    std::string result(static_cast<std::size_t>(w - n), ' ');
    result.append(text, static_cast<std::size_t>(n));
    return result;
}

Layout::Layout(std::string_view layout) : source_(layout)
{
    // The parser reads the member copy, not the argument, so the view stays valid throughout. A
    // bad layout throws from here, and no Layout object comes into being. The finished op list is
    // held by a shared pointer, so copies of a Layout share it.
    Parser parser(source_);
    const std::vector<Node> nodes = parser.parseTop();
    auto ops = std::make_shared<std::vector<Op>>();
    std::size_t reversion = 0;
    flatten(nodes, *ops, &reversion, true);
    ops_ = std::move(ops);
    reversion_ = reversion;
}

Layout::~Layout() = default;
Layout::Layout(const Layout&) = default;
Layout& Layout::operator=(const Layout&) = default;
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

// Each value field takes the next value. The walk ends at the first field with no value left, so
// text before that field is still written: "I3,' a',I3" with the single value 5 gives "  5 a".
// Values left at the end start a new line and a new pass.
std::string Layout::format(const FormatValues& values) const
{
    const std::vector<Op>& ops = *ops_;
    std::string out;
    std::string line;
    int pendingSkip = 0;
    int scale = 0;
    std::size_t next = 0; // next value

    // Blanks of X are held back until something follows them, so a line never ends in blanks from
    // X; endLine drops whatever is still pending.
    const auto put = [&](const std::string& s) {
        if (pendingSkip > 0) {
            line.append(static_cast<std::size_t>(pendingSkip), ' ');
            pendingSkip = 0;
        }
        line += s;
    };
    const auto endLine = [&]() {
        out += line;
        out += '\n';
        line.clear();
        pendingSkip = 0;
    };
    // F and E fields take integers as well, but a text is an error.
    const auto realOf = [&](const FormatValue& v, std::size_t index) {
        if (v.kind() == FormatValue::Kind::Real) return v.real();
        if (v.kind() == FormatValue::Kind::Integer) return static_cast<double>(v.integer());
        throw FormatError("layout \"" + source_ + "\": value " + std::to_string(index + 1) +
                          " is a text where a number is expected");
    };

    std::size_t i = 0;
    std::size_t passStart = 0;
    std::size_t valuesAtPassStart = 0;
    for (;;) {
        if (i == ops.size()) {
            if (next >= values.size()) break;
            // Values remain: the layout starts again at its last top-level group.
            if (passStart == reversion_ && valuesAtPassStart == next) {
                throw FormatError("layout \"" + source_ + "\" has no value field for the remaining values");
            }
            endLine();
            // "I3,(F6.1)" with 1, 2.0 and 3.0 writes "  1   2.0" and then "   3.0", as only the
            // group is repeated. The scale factor is not reset here and carries over into the new
            // pass.
            i = reversion_;
            passStart = i;
            valuesAtPassStart = next;
            continue;
        }
        const Op& op = ops[i];
        if (isValueField(op.kind) && next >= values.size()) break;
        switch (op.kind) {
        case Op::Kind::Text: put(op.text); break;
        case Op::Kind::Skip: pendingSkip += op.w; break;
        case Op::Kind::Slash: endLine(); break;
        case Op::Kind::Colon:
            if (next >= values.size()) {
                // Going to the end of the list makes the next turn of the loop finish the record.
                // 3(I3:',') with two values thus writes "  1,  2" without a trailing comma.
                i = ops.size();
                continue;
            }
            break;
        case Op::Kind::Scale: scale = op.scale; break;
        case Op::Kind::Int: {
            const FormatValue& v = values[next];
            if (v.kind() != FormatValue::Kind::Integer) {
                throw FormatError("layout \"" + source_ + "\": value " + std::to_string(next + 1) +
                                  " is not an integer where I" + std::to_string(op.w) + " expects one");
            }
            put(formatInteger(v.integer(), op.w, op.d));
            ++next;
            break;
        }
        case Op::Kind::Fixed:
            put(formatFixed(realOf(values[next], next), op.w, op.d));
            ++next;
            break;
        case Op::Kind::Exp:
            put(formatExponent(realOf(values[next], next), op.w, op.d, op.e, scale, op.letter));
            ++next;
            break;
        case Op::Kind::Alpha: {
            const FormatValue& v = values[next];
            if (v.kind() != FormatValue::Kind::Text) {
                throw FormatError("layout \"" + source_ + "\": value " + std::to_string(next + 1) +
                                  " is not a text where A expects one");
            }
            // Raw text is taken as finished bytes. The width of A counts bytes after conversion,
            // so a two-byte character uses two columns. Longer text keeps its first w bytes,
            // shorter text is right-aligned.
            const std::string bytes = v.raw() ? v.text() : toCp932(v.text());
            if (op.w < 0) {
                put(bytes);
            } else if (static_cast<int>(bytes.size()) >= op.w) {
                put(bytes.substr(0, static_cast<std::size_t>(op.w)));
            } else {
                put(std::string(static_cast<std::size_t>(op.w) - bytes.size(), ' ') + bytes);
            }
            ++next;
            break;
        }
        }
        ++i;
    }
    // The last line is always ended, so even an empty layout without values gives one line feed.
    endLine();
    return out;
}

std::string formatRecord(const Layout& layout, const FormatValues& values) { return layout.format(values); }

namespace {

using Step = FastRecord::Step;

void appendStars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

// Right-aligns n bytes of text in w columns (asterisks when they do not fit).
void appendAligned(std::string& out, const char* text, int n, int w)
{
    if (n > w) {
        appendStars(out, w);
        return;
    }
    out.append(static_cast<std::size_t>(w - n), ' ');
    out.append(text, static_cast<std::size_t>(n));
}

void appendInteger(std::string& out, std::int64_t value, int w)
{
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Digits are written from the end of the buffer backwards, and the loop runs at least once so
    // that 0 gives "0". The 24 characters hold the longest case, 19 digits and a sign.
    do {
        *--p = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (value < 0) *--p = '-';
    appendAligned(out, p, static_cast<int>(end - p), w);
}

// Counterpart of formatFixed without its checks of w and d: the parser refuses width 0, and the
// FastRecord constructor plans only layouts with d from 0 to 300.
void appendFixed(std::string& out, double value, int w, int d)
{
    if (!std::isfinite(value)) {
        out += nonFinite(value, w);
        return;
    }
    const double mag = std::fabs(value);
    if (mag >= 1e300 || (mag >= 1e15 && std::log10(mag) >= w)) {
        appendStars(out, w);
        return;
    }
    char buf[700];
    buf[0] = '-';
    // to_chars gives the digits printf would give in the C locale, but writes no terminating null,
    // so lengths are taken from the returned end pointer.
    const std::to_chars_result r = std::to_chars(buf + 1, buf + sizeof buf - 1, mag, std::chars_format::fixed, d);
    char* end = r.ptr;
    if (d == 0) *end++ = '.';
    const bool neg = std::signbit(value);
    const char* text = neg ? buf : buf + 1;
    int len = static_cast<int>(end - text);
    if (len > w && d > 0 && buf[1] == '0' && buf[2] == '.') {
        // the zero before the point is optional
        if (neg) {
            buf[1] = '-';
            text = buf + 1;
        } else {
            text = buf + 2;
        }
        len = static_cast<int>(end - text);
    }
    appendAligned(out, text, len, w);
}

// Counterpart of formatExponent. The scale is not checked here; the FastRecord constructor has
// already turned away layouts whose scale does not suit d, and the copies of digits depend on
// that.
void appendExponent(std::string& out, double value, int w, int d, int e, int scale, char letter)
{
    if (!std::isfinite(value)) {
        out += nonFinite(value, w);
        return;
    }
    const int sig = scale > 0 ? d + 1 : d + scale;
    const double mag = std::fabs(value);
    char digits[400];
    int nd = 0;
    int exp10 = 0;
    if (sig > 0 && mag == 0.0) {
        std::memset(digits, '0', static_cast<std::size_t>(sig));
        nd = sig;
        exp10 = scale;
    } else if (sig > 0) {
        char buf[420];
        const std::to_chars_result r =
            std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, sig - 1);
        const char* p = buf;
        for (; p < r.ptr && *p != 'e'; ++p) {
            if (*p != '.') digits[nd++] = *p;
        }
        int x = 0;
        // from_chars accepts a minus but no plus, so a plus is stepped over: "e+03" is read from
        // the 0, "e-05" from the minus.
        std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, x);
        exp10 = x + 1;
    }
    const int shown = exp10 - scale;
    const int absExp = shown < 0 ? -shown : shown;
    const char sign = shown < 0 ? '-' : '+';
    char text[800];
    int n = 0;
    const bool neg = std::signbit(value);
    if (neg) text[n++] = '-';
    bool zeroLead = false;
    if (scale > 0) {
        std::memcpy(text + n, digits, static_cast<std::size_t>(scale));
        n += scale;
        text[n++] = '.';
        std::memcpy(text + n, digits + scale, static_cast<std::size_t>(nd - scale));
        n += nd - scale;
    } else {
        zeroLead = true;
        text[n++] = '0';
        text[n++] = '.';
        for (int k = 0; k < -scale; ++k) text[n++] = '0';
        std::memcpy(text + n, digits, static_cast<std::size_t>(nd));
        n += nd;
    }
    if (e > 0) {
        char ed[16];
        const std::to_chars_result r = std::to_chars(ed, ed + sizeof ed, absExp);
        const int len = static_cast<int>(r.ptr - ed);
        if (len > e) {
            // The field is built in a local buffer, so nothing of it has reached out yet and the
            // asterisks stand alone.
            appendStars(out, w);
            return;
        }
        text[n++] = letter;
        text[n++] = sign;
        for (int k = len; k < e; ++k) text[n++] = '0';
        std::memcpy(text + n, ed, static_cast<std::size_t>(len));
        n += len;
    } else if (absExp <= 99) {
        text[n++] = letter;
        text[n++] = sign;
        text[n++] = static_cast<char>('0' + absExp / 10);
        text[n++] = static_cast<char>('0' + absExp % 10);
    } else if (absExp <= 999) {
        text[n++] = sign;
        text[n++] = static_cast<char>('0' + absExp / 100);
        text[n++] = static_cast<char>('0' + absExp / 10 % 10);
        text[n++] = static_cast<char>('0' + absExp % 10);
    } else {
        appendStars(out, w);
        return;
    }
    const char* start = text;
    if (n > w && zeroLead) {
        // drop the optional zero before the point
        if (neg) text[1] = '-';
        ++start;
        --n;
    }
    appendAligned(out, start, n, w);
}

} // namespace

FastRecord::FastRecord(const Layout& layout) : layout_(layout)
{
    planned_ = true;
    int pending = 0;
    int scale = 0;
    for (const Op& op : *layout_.ops_) {
        Step s;
        switch (op.kind) {
        case Op::Kind::Text:
            s.kind = Step::Kind::Text;
            s.text = op.text;
            break;
        case Op::Kind::Skip: pending += op.w; continue;
        case Op::Kind::Slash:
            s.kind = Step::Kind::Slash;
            // Blanks before a line end are dropped, as endLine does in Layout::format.
            pending = 0;
            break;
        case Op::Kind::Scale: scale = op.scale; continue;
        case Op::Kind::Int:
            if (op.d >= 0) planned_ = false;
            s.kind = Step::Kind::Int;
            break;
        case Op::Kind::Fixed:
            if (op.d < 0 || op.d > 300) planned_ = false;
            s.kind = Step::Kind::Fixed;
            break;
        case Op::Kind::Exp:
            if ((!(scale > -op.d && scale <= op.d + 1) && !(scale == 0 && op.d == 0)) || op.d > 300 || op.e > 9) {
                planned_ = false;
            }
            s.kind = Step::Kind::Exp;
            s.scale = scale;
            s.e = op.e;
            s.letter = op.letter;
            break;
        case Op::Kind::Colon:
        case Op::Kind::Alpha: planned_ = false; continue;
        }
        s.w = op.w;
        s.d = op.d;
        s.skip = pending;
        pending = 0;
        if (s.kind == Step::Kind::Int || s.kind == Step::Kind::Fixed || s.kind == Step::Kind::Exp) ++fields_;
        steps_.push_back(std::move(s));
    }
    if (!planned_) steps_.clear();
}

// Formats the whole record through Layout::format, which brings its own line end and may throw
// FormatError.
void FastRecord::slow(std::string& out, const FastValue* values, std::size_t count) const
{
    FormatValues v;
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i].isInteger()) {
            v.add(values[i].integer());
        } else {
            v.add(values[i].real());
        }
    }
    out += layout_.format(v);
}

void FastRecord::append(std::string& out, const FastValue* values, std::size_t count) const
{
    // The plan is valid for exactly one pass. Fewer values would have to stop early and more would
    // start again with the scale left by the first pass, so both go to the general route, as do
    // layouts without value fields.
    if (!planned_ || count != fields_ || fields_ == 0) {
        slow(out, values, count);
        return;
    }
    const std::size_t start = out.size();
    std::size_t next = 0;
    for (const Step& s : steps_) {
        if (s.skip > 0) out.append(static_cast<std::size_t>(s.skip), ' ');
        switch (s.kind) {
        case Step::Kind::Text: out += s.text; break;
        case Step::Kind::Slash: out += '\n'; break;
        case Step::Kind::Int: {
            const FastValue& v = values[next++];
            if (!v.isInteger()) {
                // A real in an integer field is left to Layout::format. What this call has
                // appended is cut off first, so out holds no half-written record if that throws.
                out.resize(start);
                slow(out, values, count);
                return;
            }
            appendInteger(out, v.integer(), s.w);
            break;
        }
        case Step::Kind::Fixed: {
            const FastValue& v = values[next++];
            appendFixed(out, v.isInteger() ? static_cast<double>(v.integer()) : v.real(), s.w, s.d);
            break;
        }
        case Step::Kind::Exp: {
            const FastValue& v = values[next++];
            appendExponent(out, v.isInteger() ? static_cast<double>(v.integer()) : v.real(), s.w, s.d, s.e, s.scale,
                           s.letter);
            break;
        }
        }
    }
    out += '\n';
}

std::string formatFree(const FormatValues& values)
{
    std::string out;
    bool afterNumber = true; // a leading text gets the record's leading blank
    for (std::size_t i = 0; i < values.size(); ++i) {
        const FormatValue& v = values[i];
        switch (v.kind()) {
        case FormatValue::Kind::Text:
            // Only the start of the record or a number before it puts a blank in front of a text;
            // two texts in a row join directly.
            if (afterNumber) out += ' ';
            out += v.raw() ? v.text() : toCp932(v.text());
            afterNumber = false;
            break;
        case FormatValue::Kind::Integer: {
            const std::int64_t n = v.integer();
            const bool fits32 = n >= INT32_MIN && n <= INT32_MAX;
            // A 32-bit value needs at most 11 characters and a 64-bit one at most 20, so each
            // width leaves at least one blank before the number.
            out += formatInteger(n, fits32 ? 12 : 21);
            afterNumber = true;
            break;
        }
        case FormatValue::Kind::Real: {
            const double x = v.real();
            const double a = std::fabs(x);
            std::string s;
            if (x == 0.0 || (a >= 0.1 && a < 1e17)) {
                // The decimals are chosen so that 17 digits are written: 123.45 has 3 integer
                // digits and gets 14 decimals. Below 1 the zero counts as one digit, so 0.5 gets
                // 16.
                const int intDigits = x == 0.0 ? 1 : std::max(1, static_cast<int>(std::floor(std::log10(a))) + 1);
                s = formatFixed(x, 26, std::max(0, 17 - intDigits));
            } else {
                // Other magnitudes also get 17 digits, one of them before the point, and a
                // three-digit exponent: 1e17 gives 1.0000000000000000E+017.
                s = formatExponent(x, 26, 16, 3, 1);
            }
            out += s;
            afterNumber = true;
            break;
        }
        }
    }
    out += '\n';
    return out;
}

} // namespace solver
