/*
 * Tests the stream openers, the file headers and the tar headers on real files and in memory.
 * Headers are written and read back, and damaged ones must throw the format exception. The tar
 * code is checked against the system's tar in both directions, so an error made alike in writing
 * and reading would still show. The tests that need files share one folder per process and use
 * different file names in it.
 */
#include "common/exception/Exceptions.h"
#include "common/file/TarHeaderBlock.h"
#include "common/io/FileUtil.h"
#include "common/io/IoUtil.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace common;

namespace {

// The process id keeps parallel runs apart. An existing folder is no error, so each test can call
// this anew.
fs::path tempDir()
{
    fs::path dir = fs::temp_directory_path() / ("common_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Returns the standard output alone and drops the exit status; a pipe that cannot be opened gives
// an empty string.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(IoUtil, MissingFileThrowsFileOpenExceptionNamingPath)
{
    // The folder "no" is not created, so opening for output fails too instead of making the file.
    const std::string path = (tempDir() / "no" / "such.file").string();
    try {
        io::IoUtil::openInBinary(path.c_str());
        FAIL() << "no exception";
    } catch (const exception::FileOpenException& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        EXPECT_EQ(e.path(), path);
    }
    EXPECT_THROW(io::IoUtil::openOutAscii(path.c_str()), exception::RuntimeException);
}

TEST(IoUtil, WriteWithSizePadsAndCuts)
{
    std::ostringstream out;
    Poco::BinaryWriter writer(out);
    io::IoUtil::writeWithSize(&writer, "abc", 5);
    io::IoUtil::writeWithSize(&writer, "abcdef", 2);
    writer.flush();
    // The length 7 is given because the literal holds NUL bytes, at which the plain constructor
    // would stop.
    EXPECT_EQ(out.str(), std::string("abc\0\0ab", 7));
}

TEST(FileUtil, BinaryAndTextHeadersReadBack)
{
    const fs::path dir = tempDir();
    {
        // The inner block closes the file at its end, so its bytes are written out before the size
        // is checked and the header is read.
        std::ofstream f = io::IoUtil::openOutBinary((dir / "b.bin").c_str());
        Poco::BinaryWriter writer(f, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
        io::FileUtil::writeHeader(&writer, "Points binary file", "v0.1");
        writer << static_cast<int32_t>(7);
    }
    // 64 + 32 bytes of header and 4 of the integer make 100.
    EXPECT_EQ(fs::file_size(dir / "b.bin"), static_cast<uintmax_t>(io::FileUtil::headerSize() + 4));
    {
        std::ofstream f = io::IoUtil::openOutAscii((dir / "t.txt").c_str());
        io::FileUtil::writeHeader(&f, "Mold ascii file", "v0.1");
        f << "1\n";
    }
    std::string title, version;
    io::FileUtil::readHeader((dir / "b.bin").string(), &title, &version);
    EXPECT_EQ(title, "Points binary file");
    EXPECT_EQ(version, "v0.1");
    // This file has 23 bytes, fewer than a binary header, so the read falls short and the text
    // branch must cope with it.
    io::FileUtil::readHeader((dir / "t.txt").string(), &title, &version);
    EXPECT_EQ(title, "Mold ascii file");
    EXPECT_EQ(version, "v0.1");
    const std::string text = readAll(dir / "t.txt");
    EXPECT_EQ(text.find(':'), std::string::npos);

    // skipHeader consumes exactly the header
    std::ifstream in = io::IoUtil::openInBinary((dir / "b.bin").c_str());
    Poco::BinaryReader reader(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
    io::FileUtil::skipHeader(&reader);
    // Starts at a value other than the expected 7; a skip of the wrong length would make the
    // integer come from other bytes.
    int32_t value = 0;
    reader >> value;
    EXPECT_EQ(value, 7);
}

TEST(FileUtil, DamagedHeadersAreInvalidFileFormat)
{
    const fs::path dir = tempDir();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first two lack line ends. The third has NUL bytes but only 21 bytes in all, too few for
    // the binary form. The last has the full 96 bytes and a NUL at index 3, so it counts as
    // binary, but its fields do not end in NUL.
    const Case cases[] = {
        {"empty", ""},
        {"one line", "Mold ascii file"},
        {"short binary", std::string("Points binary file\0\0\0", 21)},
        {"binary without terminator", std::string(io::FileUtil::headerSize(), 'x').replace(3, 1, 1, '\0')},
    };
    for (const Case& c : cases) {
        const fs::path p = dir / "damaged";
        // The temporary stream replaces the previous case's content and closes at the end of the
        // statement, before the header is read.
        std::ofstream(p, std::ios::binary) << c.bytes;
        std::string title, version;
        EXPECT_THROW(io::FileUtil::readHeader(p.string(), &title, &version), exception::InvalidFileFormatException)
            << c.name;
    }
    // Null results are allowed; here the open fails before they matter.
    EXPECT_THROW(io::FileUtil::readHeader((dir / "missing").string(), nullptr, nullptr), exception::FileOpenException);
}

TEST(TarHeaderBlock, ArchiveIsReadByGnuTar)
{
    const fs::path dir = tempDir();
    const fs::path archive = dir / "a.tar";
    // 60 + 1 + 74 = 135 bytes, more than the name field holds, so write must split it at the slash
    // into prefix and name.
    const std::string longName = std::string(60, 'd') + "/" + std::string(70, 'f') + ".txt";
    // The sizes 10, 0, 512 and 1000 need 502, 0, 0 and 24 bytes of padding, which covers an empty
    // content and an exactly full block.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"meta.txt", "version 1\n"},
        {"empty.bin", ""},
        {"block.bin", std::string(512, '\x7f')},
        {longName, std::string(1000, 'z')},
    };
    {
        std::ofstream f = io::IoUtil::openOutBinary(archive.c_str());
        Poco::BinaryWriter writer(f);
        for (const auto& [name, content] : entries) {
            file::TarHeaderBlock block;
            block.setName(name);
            block.setSize(static_cast<unsigned>(content.size()));
            block.write(&writer);
            writer.writeRaw(content);
            file::TarHeaderBlock::writeOffset(&writer, block.offset());
        }
        file::TarHeaderBlock::writeEndOfArchive(&writer);
    }
    // The entries take 1024, 512, 1024 and 1536 bytes with their headers; the 1024 at the end make
    // 5120.
    size_t expected = file::TarHeaderBlock::endOfArchiveSize();
    for (const auto& e : entries) expected += 512 + (e.second.size() + 511) / 512 * 512;
    EXPECT_EQ(fs::file_size(archive), expected);

    // Errors of tar go into the listing too, so a failed check prints them.
    const std::string listing = run("tar -tvf '" + archive.string() + "' 2>&1");
    for (const auto& [name, content] : entries) {
        EXPECT_NE(listing.find(" " + std::to_string(content.size()) + " "), std::string::npos) << listing;
        EXPECT_NE(listing.find(name), std::string::npos) << listing;
        EXPECT_EQ(run("tar -xOf '" + archive.string() + "' '" + name + "'"), content) << name;
    }
}

TEST(TarHeaderBlock, ReadsArchiveMadeByGnuTar)
{
    const fs::path dir = tempDir() / "gnu";
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "one.txt") << "first entry";
    std::ofstream(dir / "sub" / "two.bin", std::ios::binary) << std::string(1500, '\x01');
    const fs::path archive = dir.parent_path() / "gnu.tar";
    // With -C the names are stored relative to the folder, as the comparisons below expect.
    ASSERT_EQ(std::system(("tar -C '" + dir.string() + "' -cf '" + archive.string() + "' one.txt sub/two.bin").c_str()),
              0);

    std::ifstream f = io::IoUtil::openInBinary(archive.c_str());
    Poco::BinaryReader reader(f);
    std::vector<std::pair<std::string, std::string>> read;
    for (;;) {
        file::TarHeaderBlock block;
        block.read(&reader);
        // The first zero block ends the loop; whatever tar wrote after it stays unread.
        if (block.isEndOfArchive()) break;
        std::string content, pad;
        reader.readRaw(static_cast<std::streamsize>(block.size()), content);
        // The padding must be consumed as well, 501 bytes after the first content and 36 after the
        // second, or the next read would start inside it.
        reader.readRaw(block.offset(), pad);
        read.emplace_back(block.name(), content);
    }
    // Stops the test on a wrong count, since the lines below index the entries.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], std::make_pair(std::string("one.txt"), std::string("first entry")));
    EXPECT_EQ(read[1], std::make_pair(std::string("sub/two.bin"), std::string(1500, '\x01')));
}

TEST(TarHeaderBlock, DamagedHeaderIsInvalidFileFormat)
{
    // Not all zero, so it is no end of archive, and its checksum field has no digits. The other
    // input ends after 100 bytes and fails as a short block.
    std::string block(512, '\0');
    block.replace(0, 4, "junk");
    std::istringstream truncated(std::string(100, 'a'));
    std::istringstream bad(block);
    for (std::istringstream* in : {&truncated, &bad}) {
        Poco::BinaryReader reader(*in);
        file::TarHeaderBlock header;
        EXPECT_THROW(header.read(&reader), exception::InvalidFileFormatException);
    }
}
