/*
 * Converts UTF-8 text to CP932 bytes for output. toCp932 walks the string: ASCII bytes are copied
 * at once, a valid longer sequence goes to one shared converter, and a byte that starts no valid
 * sequence is kept as it is. The converter asks iconv once per character and caches the answer, so
 * its descriptor and cache sit behind a mutex.
 */
#include "solver/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace solver {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
std::size_t utf8Length(std::string_view s, std::size_t i, char32_t& cp)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The shift loop can yield values the lead byte does not rule out: overlong forms (E0 80 80
    // gives 0, below 0x800), surrogates and values above 0x10FFFF. These count as invalid.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

class Converter {
public:
    Converter()
    {
        cd_ = iconv_open("CP932", "UTF-8");
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("CP932 conversion is not available");
        }
    }

    // CP932 bytes of one character given as its UTF-8 sequence.
    std::string convert(char32_t cp, std::string_view seq)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(cp);
        if (it != cache_.end()) return it->second;
        std::string out;
        if (cp == 0x2212) {
            out = "\x81\x7C"; // minus sign, as the full-width hyphen-minus
        } else {
            char in[8];
            char buf[16];
            std::size_t inLeft = seq.size();
            // utf8Length accepts at most 4 bytes, so a sequence fits the 8-byte buffer.
            std::copy(seq.begin(), seq.end(), in);
            char* inPtr = in;
            char* outPtr = buf;
            std::size_t outLeft = sizeof(buf);
            // Returns the descriptor to its initial state, so a failed earlier character cannot
            // affect this one.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            const std::size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            if (r == static_cast<std::size_t>(-1) || inLeft != 0) {
                out = "?";
            } else {
                out.assign(buf, outPtr);
            }
        }
        // The '?' of a character without a CP932 form is cached too, so iconv is not asked again.
        cache_.emplace(cp, out);
        return out;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
    std::unordered_map<char32_t, std::string> cache_;
};

Converter& converter()
{
    // Never deleted, so text can still be converted while static objects are being destroyed at
    // exit.
    static Converter* c = new Converter;
    return *c;
}

} // namespace

std::string toCp932(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = utf8Length(utf8, i, cp);
        if (n == 0) {
            out.push_back(static_cast<char>(c)); // not UTF-8: keep the byte
            ++i;
            continue;
        }
        out += converter().convert(cp, utf8.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace solver
