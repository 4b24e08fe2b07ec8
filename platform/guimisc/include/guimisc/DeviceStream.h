#pragma once

#include <QIODevice>

#include <ostream>
#include <streambuf>
#include <vector>

namespace guimisc {

// A std::ostream that writes into an open QIODevice (a ReplacingFile, say),
// for the writers of the libraries that take a stream. A write that the
// device refuses fails the stream (badbit); the device tells why.
class DeviceOutputStream : public std::ostream {
public:
    explicit DeviceOutputStream(QIODevice* device) : std::ostream(nullptr), m_buffer(device) { rdbuf(&m_buffer); }
    DeviceOutputStream(const DeviceOutputStream&) = delete;
    DeviceOutputStream& operator=(const DeviceOutputStream&) = delete;

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(QIODevice* device) : m_device(device), m_bytes(1 << 16)
        {
            setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
        }
        ~Buffer() override { sync(); }

    protected:
        int_type overflow(int_type c) override
        {
            if (!writeOut()) {
                return traits_type::eof();
            }
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                *pptr() = traits_type::to_char_type(c);
                pbump(1);
            }
            return traits_type::not_eof(c);
        }
        int sync() override { return writeOut() ? 0 : -1; }

    private:
        bool writeOut()
        {
            const qint64 n = pptr() - pbase();
            const bool written = n == 0 || m_device->write(pbase(), n) == n;
            setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
            return written;
        }

        QIODevice* m_device;
        std::vector<char> m_bytes;
    };

    Buffer m_buffer;
};

} // namespace guimisc
