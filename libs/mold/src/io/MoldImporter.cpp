/*
 * Reads both mold forms back and refuses input that doesn't make a usable mold. For a path the
 * header decides the form, and the file is then opened anew and read from its start; a Poco reader
 * is taken to hold the binary form. BinaryBody keeps a budget of the bytes the input can still
 * deliver and charges header, fixed fields and lists to it before reading them. importAscii goes
 * line by line, with the last keyword deciding what a value means. Both end with the same checks
 * of edit type and values.
 */
#include "mold/io/MoldImporter.h"

#include "MoldFileFormat.h"

#include "common/exception/InvalidFileFormatException.h"
#include "common/io/FileUtil.h"
#include "common/io/IoUtil.h"

#include <Poco/BinaryReader.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <string>
#include <vector>

namespace mold {
namespace io {

using common::exception::InvalidFileFormatException;
using common::io::FileUtil;
using common::io::IoUtil;

namespace {

// Being the largest value, it serves as a budget that no real input exhausts, and a given size
// wins when the smaller of the two is taken.
constexpr std::uint64_t UNKNOWN = std::numeric_limits<std::uint64_t>::max();

// Bytes from the stream's position to its end; UNKNOWN when it cannot seek.
std::uint64_t remainingBytes(std::istream& stream)
{
    // A stream that has already failed counts as empty, so the first take() reports it.
    if (!stream.good()) return 0;
    const std::streampos here = stream.tellg();
    if (here == std::streampos(-1)) return UNKNOWN;
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    // Measuring must leave the position where the body starts.
    stream.seekg(here);
    if (end == std::streampos(-1) || !stream.good()) {
        // The failed seek left error flags that would make the later reads fail.
        stream.clear();
        stream.seekg(here);
        return UNKNOWN;
    }
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

// What makes the values of a mold unusable, or an empty text: the two lists
// differ in length (a consumer would read past the shorter one) or a value is
// not finite.
std::string valueProblem(const std::vector<double>& l, const std::vector<double>& h, double baseL, double baseH)
{
    if (l.size() != h.size()) {
        return "Unequal L and H counts (" + std::to_string(l.size()) + " L, " + std::to_string(h.size()) + " H)";
    }
    auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(l.begin(), l.end(), finite) || !std::all_of(h.begin(), h.end(), finite) || !finite(baseL) ||
        !finite(baseH)) {
        return "Value not finite";
    }
    return {};
}

// The binary form read from a reader that can deliver at most `available`
// bytes. Each count is checked against what is left before values are
// stored, so nothing is allocated beyond the input's own size.
class BinaryBody {
public:
    BinaryBody(Poco::BinaryReader* reader, std::uint64_t available, const std::string* path)
        : m_reader(reader), m_path(path), m_left(available), m_bounded(available != UNKNOWN)
    {}

    core::Mold read()
    {
        // Books the header and the 36 fixed bytes up front, so m_left is then what the two lists
        // may share: 48 for three L and three H values in an input that ends with the mold.
        take(static_cast<std::uint64_t>(FileUtil::headerSize()) + format::FIXED_BODY_BYTES);
        FileUtil::skipHeader(m_reader);
        Poco::Int32 editType = 0;
        *m_reader >> editType;
        // Tested before the value is used, so a short read isn't reported as a bad edit type.
        check();
        if (editType < core::Mold::Add || editType > core::Mold::Overwrite) {
            fail("Invalid edit type " + std::to_string(editType));
        }
        std::vector<double> l = values();
        std::vector<double> h = values();
        double baseL = 0;
        double baseH = 0;
        *m_reader >> baseL >> baseH;
        check();
        const std::string problem = valueProblem(l, h, baseL, baseH);
        if (!problem.empty()) fail(problem);
        return core::Mold(static_cast<core::Mold::EditType>(editType), l, h, baseL, baseH);
    }

    std::uint64_t consumed() const { return m_consumed; }

private:
    std::vector<double> values()
    {
        Poco::UInt64 count = 0;
        *m_reader >> count;
        check();
        // Dividing avoids overflow: 8 * 2^61 wraps to 0 in 64 bits and would pass as no bytes at
        // all. With 48 bytes left, at most 6 values are accepted.
        if (count > m_left / 8) fail("Invalid file size");
        take(8 * count);
        std::vector<double> v;
        // An unbounded stream grows the list only with values actually read.
        if (m_bounded) v.reserve(count);
        for (Poco::UInt64 i = 0; i < count; ++i) {
            double value = 0;
            *m_reader >> value;
            check();
            v.push_back(value);
        }
        return v;
    }

    // Books n bytes that the body needs; too few left means a short input.
    void take(std::uint64_t n)
    {
        if (n > m_left) fail("Invalid file size");
        m_left -= n;
        m_consumed += n;
    }

    void check()
    {
        if (!m_reader->good()) fail("Invalid file size");
    }

    [[noreturn]] void fail(const std::string& message) const
    {
        // m_path is null for input from a reader, and the exception then names no file.
        if (m_path) throw InvalidFileFormatException(message, *m_path);
        throw InvalidFileFormatException(message);
    }

    Poco::BinaryReader* m_reader;
    // Not owned; the string has to outlive the body.
    const std::string* m_path;
    std::uint64_t m_left;
    bool m_bounded;
    std::uint64_t m_consumed = 0;
};

core::Mold importAscii(const std::string& path)
{
    std::ifstream in = IoUtil::openInAscii(path.c_str());
    int editType = core::Mold::Add;
    std::vector<double> l;
    std::vector<double> h;
    double baseL = 0;
    double baseH = 0;
    std::string keyword;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // Any line with a colon becomes the keyword and holds until the next one, even if its text
        // is unknown; that is refused only when a value line follows.
        if (line.find(':') != std::string::npos) {
            keyword = line;
            continue;
        }
        // Skips the signature and version, which come before the first keyword.
        if (keyword.empty()) continue;
        if (keyword == format::EDIT_TYPE) {
            // stoi and stod ignore trailing text, so "2xyz" gives 2. A line without a number
            // throws std::invalid_argument and one too large std::out_of_range; both reach the
            // caller as they are.
            editType = std::stoi(line);
        } else if (keyword == format::L_VALUES) {
            l.push_back(std::stod(line));
        } else if (keyword == format::H_VALUES) {
            h.push_back(std::stod(line));
        } else if (keyword == format::BASE_L) {
            baseL = std::stod(line);
        } else if (keyword == format::BASE_H) {
            baseH = std::stod(line);
        } else if (keyword != format::L_COUNT && keyword != format::H_COUNT) {
            // The counts bound nothing: every value line is taken as it comes.
            throw InvalidFileFormatException("Invalid mold ascii file format.", path);
        }
    }
    // Tested after the loop, so only the last edit type given counts.
    if (editType < core::Mold::Add || editType > core::Mold::Overwrite) {
        throw InvalidFileFormatException("Invalid edit type " + std::to_string(editType), path);
    }
    const std::string problem = valueProblem(l, h, baseL, baseH);
    if (!problem.empty()) throw InvalidFileFormatException(problem, path);
    return core::Mold(static_cast<core::Mold::EditType>(editType), l, h, baseL, baseH);
}

} // namespace

core::Mold MoldImporter::importMold(const char* path) const
{
    // A std::string can't be built from a null pointer.
    const std::string name = path ? path : "";
    std::string signature;
    std::string version;
    FileUtil::readHeader(name, &signature, &version);
    if (signature == format::BINARY_SIGNATURE) {
        std::ifstream in = IoUtil::openInBinary(path);
        Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
        return BinaryBody(&reader, remainingBytes(in), &name).read();
    }
    if (signature == format::ASCII_SIGNATURE) return importAscii(name);
    throw InvalidFileFormatException("Signature not matched.", name);
}

core::Mold MoldImporter::importMold(Poco::BinaryReader* reader) const
{
    return BinaryBody(reader, remainingBytes(reader->stream()), nullptr).read();
}

core::Mold MoldImporter::importMold(Poco::BinaryReader* reader, std::uint64_t size) const
{
    const std::uint64_t remaining = remainingBytes(reader->stream());
    BinaryBody body(reader, remaining < size ? remaining : size, nullptr);
    core::Mold mold = body.read();
    // Catches a size larger than the mold: with 85 bytes given after the header and 84 needed, the
    // read succeeds but consumed() is one short. A size that is too small has already failed
    // against the budget.
    if (body.consumed() != size) throw InvalidFileFormatException("Invalid file size");
    return mold;
}

} // namespace io
} // namespace mold
