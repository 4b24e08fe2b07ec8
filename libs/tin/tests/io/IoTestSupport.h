/*
 * Gives the file tests a folder of their own, helpers to build and inspect files byte by byte, and
 * a check for refused files. A test usually gets a name from the fixture, writes or damages bytes
 * there, and runs an importer on it. Values are laid out in the byte order of the machine.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/exception/InvalidFileFormatException.h"

namespace iotest {

using Bytes = std::vector<char>;

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Names of parameterised tests contain slashes, which would turn the folder name into
        // nested folders.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // The process id keeps test programs running at the same time apart.
        dir_ = std::filesystem::temp_directory_path() / ("tinio_" + std::to_string(::getpid()) + "_" + name);
        // Clears what a crashed run with the same process id and test name may have left.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& file) const { return (dir_ / file).string(); }

    std::filesystem::path dir_;
};

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text)
{
    writeBytes(path, Bytes(text.begin(), text.end()));
}

// A file that cannot be opened gives an empty result, the same as an empty file.
inline Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string readText(const std::string& path)
{
    const Bytes b = readBytes(path);
    return std::string(b.begin(), b.end());
}

template <class T>
void put(Bytes& b, T value)
{
    const char* p = reinterpret_cast<const char*>(&value);
    b.insert(b.end(), p, p + sizeof(T));
}

// The caller must keep offset + sizeof(T) within the buffer; it is not checked and the buffer does
// not grow.
template <class T>
void poke(Bytes& b, std::size_t offset, T value)
{
    std::memcpy(b.data() + offset, &value, sizeof(T));
}

// Copies instead of casting the pointer, since offsets such as 20 for a double need not be
// aligned.
template <class T>
T peek(const Bytes& b, std::size_t offset)
{
    T value;
    std::memcpy(&value, b.data() + offset, sizeof(T));
    return value;
}

// Runs read() and expects InvalidFileFormatException whose message names
// the given text (the file or the context).
template <class Read>
void expectInvalid(Read read, const std::string& named, const std::string& what = "")
{
    try {
        read();
        ADD_FAILURE() << "no exception; expected one naming " << named << " " << what;
    } catch (const common::exception::InvalidFileFormatException& e) {
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        // An empty what skips the second check, so the reason for the refusal stays open.
        if (!what.empty()) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what();
    }
}

// A simple repeatable byte source for damaged files.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next()
    {
        // Arithmetic wraps at 32 bits. The lowest bits repeat soonest (bit 0 just alternates), so
        // the shift drops them and leaves 24 bits.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    std::uint32_t state_;
};

} // namespace iotest
