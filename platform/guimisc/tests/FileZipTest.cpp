/*
 * Tests packing and unpacking through external zip and unzip processes, and the helpers for
 * temporary names and for deleting files and folders. Each test works in a temporary directory of
 * its own and compares folder contents before and after. Archives that a normal zip run would not
 * produce are built in memory by makeZip(). Packing and unpacking exist both as a QProcess and as
 * a ZipProcess, and several tests run both against the same expectations. The tests need unzip and
 * some standard Unix programs on the machine.
 */
#include "guimisc/ErrorMessage.h"
#include "guimisc/FileDeleter.h"
#include "guimisc/FileSupport.h"
#include "guimisc/FolderDeleter.h"
#include "guimisc/ZipSupport.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using guimisc::ZipSupport;

namespace {

// Creates missing parent folders, so tests can name deep paths directly. A failed ASSERT leaves
// only this helper: the test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be read looks like an empty one, so comparisons should expect some content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return f.readAll();
}

// relative name -> content of every file below folder
std::map<QString, QByteArray> contents(const QString& folder)
{
    std::map<QString, QByteArray> ret;
    QDir dir(folder);
    // Hidden files are included, so stray dot files show up in a comparison. Folders are not
    // listed themselves, which means an empty folder goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString p = it.next();
        ret[dir.relativeFilePath(p)] = readFile(p);
    }
    return ret;
}

// True only for a process that ended by itself within 30 seconds with exit code 0; a timeout, a
// crash and an error code all count as failure.
bool finish(QProcess* p)
{
    bool ok = p->waitForFinished(30000);
    return ok && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

// The CRC-32 that ZIP stores for each entry, computed bit by bit without a table. Empty data gives
// 0.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        // Without the cast to an unsigned byte, a char of 0x80 or above could be sign-extended and
        // change the upper bits too.
        crc ^= static_cast<quint8>(ch);
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives a mask of all ones if the lowest bit is set and 0 otherwise,
            // so the polynomial is applied only when a 1 is shifted out.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// One archive member. For a symbolic link, data holds the path the link points to.
struct Entry {
    QByteArray name;
    QByteArray data;
    bool symlink;
};

// A stored (uncompressed) ZIP archive written byte by byte, so that entry
// names can be anything.
QByteArray makeZip(const std::vector<Entry>& entries)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // ZIP numbers are little-endian, while QDataStream writes big-endian by default.
    s.setByteOrder(QDataStream::LittleEndian);
    std::vector<quint32> offsets;
    for (const auto& e : entries) {
        // The central directory refers back to each local header by its offset, so it is noted
        // before the header is written. A header has 30 fixed bytes: after "a.txt" with the data
        // "wrong", the next offset is 30 + 5 + 5 = 40.
        offsets.push_back(static_cast<quint32>(out.size()));
        s << quint32(0x04034b50) << quint16(10) << quint16(0) << quint16(0) << quint16(0) << quint16(0) << crc32(e.data)
          << quint32(e.data.size()) << quint32(e.data.size()) << quint16(e.name.size()) << quint16(0);
        // writeRawData() writes just the bytes; the << operator would put a length in front of a
        // QByteArray.
        s.writeRawData(e.name.constData(), e.name.size());
        s.writeRawData(e.data.constData(), e.data.size());
    }
    quint32 cdStart = static_cast<quint32>(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        // File type and permissions in Unix form, in octal: a symbolic link or a regular file.
        // They go into the upper 16 bits of the external attributes, and the 3 in the "made by"
        // field says that they are to be read as Unix modes.
        quint32 mode = e.symlink ? 0120777u : 0100644u;
        s << quint32(0x02014b50) << quint16((3 << 8) | 30) << quint16(10) << quint16(0) << quint16(0) << quint16(0)
          << quint16(0) << crc32(e.data) << quint32(e.data.size()) << quint32(e.data.size()) << quint16(e.name.size())
          << quint16(0) << quint16(0) << quint16(0) << quint16(0) << quint32(mode << 16) << offsets[i];
        s.writeRawData(e.name.constData(), e.name.size());
    }
    // Must be taken before the end record is written, as it covers the directory entries only. One
    // entry named "a.txt" takes 46 + 5 = 51 bytes.
    quint32 cdSize = static_cast<quint32>(out.size()) - cdStart;
    s << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(entries.size()) << quint16(entries.size()) << cdSize
      << cdStart << quint16(0);
    return out;
}

} // namespace

// Packs a folder and unpacks it elsewhere, first with QProcess and then with ZipProcess, and
// expects the same files with the same bytes each time.
TEST(ZipSupport, PackedFolderListsRelativeNamesAndUnpacksIdentically)
{
    QTemporaryDir tmp;
    QString work = tmp.filePath("work");
    writeFile(work + "/project.xml", "<Project/>\n");
    writeFile(work + "/data1.dat", QByteArray(3000, '\x07'));
    // The length is given because the data contains a zero byte, at which a plain string literal
    // would end: 6 + 1 + 4 = 11 bytes.
    writeFile(work + "/sub/deep/data 2.bin", QByteArray("binary\0data", 11));
    // Names that a command line could misread, one as an option and the next as a pattern.
    writeFile(work + "/-dash.txt", "dash");
    writeFile(work + "/star*.txt", "star");
    // Left out of the list handed to zip, to show that only the requested names are packed.
    writeFile(work + "/notlisted.txt", "x");

    QString archive = tmp.filePath("out.zip");
    std::unique_ptr<QProcess> zip(ZipSupport::createZipArchiveProcess(
        archive, work, QStringList{"project.xml", "data1.dat", "sub", "-dash.txt", "star*.txt"}));
    ASSERT_TRUE(finish(zip.get()));

    QProcess list;
    list.start("unzip", QStringList{"-l", archive});
    ASSERT_TRUE(list.waitForFinished(30000));
    QString listing = QString::fromLocal8Bit(list.readAllStandardOutput());
    // The blank before and the newline after the name make sure that it is the whole entry name,
    // without a folder in front.
    EXPECT_TRUE(listing.contains(" project.xml\n")) << listing.toStdString();
    EXPECT_TRUE(listing.contains(" sub/deep/data 2.bin\n")) << listing.toStdString();
    EXPECT_FALSE(listing.contains(work)) << listing.toStdString();
    EXPECT_FALSE(listing.contains("notlisted"));

    bool ok;
    QStringList entries = ZipSupport::archiveEntries(archive, &ok);
    EXPECT_TRUE(ok);
    for (const auto& e : entries) {
        EXPECT_TRUE(ZipSupport::isSafeEntryName(e)) << e.toStdString();
    }

    QString other = tmp.filePath("elsewhere");
    QDir().mkpath(other);
    std::unique_ptr<QProcess> unzip(ZipSupport::createUnzipArchiveProcess(archive, other));
    ASSERT_TRUE(finish(unzip.get()));

    auto expected = contents(work);
    // The one file that was not packed is taken out of the expectation, which then serves for all
    // three unpacked folders.
    expected.erase("notlisted.txt");
    EXPECT_EQ(expected, contents(other));

    QString spawned = tmp.filePath("spawned");
    QDir().mkpath(spawned);
    std::unique_ptr<guimisc::ZipProcess> child = ZipSupport::startUnzip(archive, spawned);
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_TRUE(child->succeeded());
    EXPECT_EQ(expected, contents(spawned));

    // Packed by a spawned zip, which reads the names from a file and runs in
    // the base folder: the same entries, and nothing left beside the archive.
    QString packDir = tmp.filePath("packed");
    QDir().mkpath(packDir);
    std::unique_ptr<guimisc::ZipProcess> pack = ZipSupport::startZip(
        packDir + "/p.zip", work, QStringList{"project.xml", "data1.dat", "sub", "-dash.txt", "star*.txt"});
    ASSERT_TRUE(pack->waitForFinished(30000));
    EXPECT_TRUE(pack->succeeded());
    // Ends the process object before the folder is listed, so that whatever it removes on
    // destruction is gone by then.
    pack.reset();
    EXPECT_EQ(QStringList{"p.zip"}, QDir(packDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QString unpacked = tmp.filePath("unpacked");
    QDir().mkpath(unpacked);
    child = ZipSupport::startUnzip(packDir + "/p.zip", unpacked);
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_TRUE(child->succeeded());
    EXPECT_EQ(expected, contents(unpacked));
}

// Kills zip in the middle of its work and checks that no temporary files stay beside the archive,
// for both kinds of process. How far zip gets in 20 ms depends on the machine, so a finished
// archive is tolerated.
TEST(ZipSupport, KilledPackingLeavesNothingBehind)
{
    QTemporaryDir tmp;
    QString work = tmp.filePath("work");
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        QString n = QString("f%1.bin").arg(i);
        QByteArray data(200000, '\0');
        for (int k = 0; k < data.size(); ++k) {
            // Fills 40 files of 200000 bytes with differing patterns, 8 MB in all, to keep zip
            // busy for a while. The largest product, 199999 * 7919, is about 1.58 billion and
            // still fits an int.
            data[k] = static_cast<char>((k * 7919 + i) % 251);
        }
        writeFile(work + "/" + n, data);
        names << n;
    }
    QString spaceDir = tmp.filePath("space");
    QDir().mkpath(spaceDir);
    {
        std::unique_ptr<QProcess> zip(ZipSupport::createZipArchiveProcess(spaceDir + "/a.zip", work, names));
        QThread::msleep(20);
        zip->kill();
        zip->waitForFinished(30000);
    }
    QStringList left = QDir(spaceDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeAll("a.zip"); // only when zip was done before the kill
    EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();

    {
        // After the kill, a normal run in the same folder must still work and leave exactly its
        // archive.
        std::unique_ptr<QProcess> zip(ZipSupport::createZipArchiveProcess(spaceDir + "/b.zip", work, names));
        ASSERT_TRUE(finish(zip.get()));
    }
    left = QDir(spaceDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeAll("a.zip");
    EXPECT_EQ(QStringList{"b.zip"}, left);

    {
        std::unique_ptr<guimisc::ZipProcess> zip = ZipSupport::startZip(spaceDir + "/c.zip", work, names);
        QThread::msleep(20);
        zip->kill();
        zip->waitForFinished(30000);
        EXPECT_FALSE(zip->succeeded());
    }
    left = QDir(spaceDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeAll("a.zip");
    left.removeAll("c.zip"); // only when zip was done before the kill
    EXPECT_EQ(QStringList{"b.zip"}, left);
}

// Read as a pattern, "p[1].zip" matches "p1.zip" but not itself. With both files present, the
// unpacked content tells which one was opened.
TEST(ZipSupport, ArchiveNameWithWildcardsIsTakenLiterally)
{
    QTemporaryDir tmp;
    QString work = tmp.filePath("w");
    writeFile(work + "/a.txt", "right");
    QString archive = tmp.filePath("p[1].zip");
    std::unique_ptr<QProcess> zip(ZipSupport::createZipArchiveProcess(archive, work, QStringList{"a.txt"}));
    ASSERT_TRUE(finish(zip.get()));
    // a decoy the pattern would match
    writeFile(tmp.filePath("p1.zip"), makeZip({{"a.txt", "wrong", false}}));

    QString out = tmp.filePath("out");
    QDir().mkpath(out);
    std::unique_ptr<QProcess> unzip(ZipSupport::createUnzipArchiveProcess(archive, out));
    ASSERT_TRUE(finish(unzip.get()));
    EXPECT_EQ(QByteArray("right"), readFile(out + "/a.txt"));
}

// An archive with an entry that would end up outside the target folder must be refused by an
// exception before anything is unpacked.
TEST(ZipSupport, UnsafeArchivesAreRefusedAndWriteNothing)
{
    struct Case {
        const char* label;
        std::vector<Entry> entries;
    };
    // In the first case a harmless entry comes first, so unpacking that stopped only at the second
    // would leave a file behind. In the last, the link points to the parent folder and the next
    // entry is written through it.
    const std::vector<Case> cases = {
        {"parent", {{"ok.txt", "fine", false}, {"../escaped.txt", "bad", false}}},
        {"nested parent", {{"a/../../escaped.txt", "bad", false}}},
        {"absolute", {{"/tmp/guimisc_zip_escape_test.txt", "bad", false}}},
        {"backslash parent", {{"..\\escaped.txt", "bad", false}}},
        {"symlink", {{"link", "..", true}, {"link/escaped.txt", "bad", false}}},
    };
    for (const auto& c : cases) {
        QTemporaryDir tmp;
        QString archive = tmp.filePath("evil.zip");
        writeFile(archive, makeZip(c.entries));
        // Two levels deep, so that an escaping relative entry would land in "deep", still within
        // the temporary directory, where the test looks for it.
        QString target = tmp.filePath("deep/target");
        QDir().mkpath(target);

        // The function returns a raw pointer that the caller owns; the delete frees the process if
        // the expected exception does not come.
        EXPECT_THROW(delete ZipSupport::createUnzipArchiveProcess(archive, target), guimisc::ErrorMessage) << c.label;
        EXPECT_THROW(ZipSupport::startUnzip(archive, target), guimisc::ErrorMessage) << c.label;
        EXPECT_TRUE(contents(target).empty()) << c.label;
        EXPECT_FALSE(QFile::exists(tmp.filePath("deep/escaped.txt"))) << c.label;
        EXPECT_FALSE(QFile::exists("/tmp/guimisc_zip_escape_test.txt")) << c.label;
    }
}

// A file that is no archive is not refused by an exception: both calls return a process, which
// then fails and writes nothing.
TEST(ZipSupport, NotAnArchiveGivesFailingProcess)
{
    QTemporaryDir tmp;
    QString archive = tmp.filePath("plain.txt");
    writeFile(archive, "this is no zip");
    QString target = tmp.filePath("t");
    QDir().mkpath(target);
    std::unique_ptr<QProcess> p(ZipSupport::createUnzipArchiveProcess(archive, target));
    EXPECT_FALSE(finish(p.get()));
    std::unique_ptr<guimisc::ZipProcess> child = ZipSupport::startUnzip(archive, target);
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_FALSE(child->succeeded());
    EXPECT_TRUE(contents(target).empty());
}

// Runs plain system programs to test ZipProcess by itself: long output, a failing exit code, a
// timeout followed by a kill, and a program that does not exist.
TEST(ZipProcess, CollectsOutputBeyondAPipeBufferAndReportsTheEnd)
{
    // Produces about 1.3 MB, far more than a pipe holds. If the output were not read while
    // waiting, seq would block on writing and not end.
    guimisc::ZipProcess seq("/usr/bin/seq", QStringList{"1", "200000"}, true);
    ASSERT_TRUE(seq.started());
    ASSERT_TRUE(seq.waitForFinished(30000));
    EXPECT_TRUE(seq.succeeded());
    // Trimming removes the last newline, which would otherwise add an empty element to the 200000
    // lines.
    const QList<QByteArray> lines = seq.output().trimmed().split('\n');
    ASSERT_EQ(200000, lines.size());
    EXPECT_EQ(QByteArray("200000"), lines.back());

    guimisc::ZipProcess failing("/usr/bin/false", QStringList(), false);
    ASSERT_TRUE(failing.waitForFinished(30000));
    EXPECT_FALSE(failing.succeeded());

    guimisc::ZipProcess sleeper("/usr/bin/sleep", QStringList{"30"}, false);
    // A timeout returns false and leaves the process running, so it can still be killed and waited
    // for.
    EXPECT_FALSE(sleeper.waitForFinished(50));
    sleeper.kill();
    ASSERT_TRUE(sleeper.waitForFinished(5000));
    EXPECT_FALSE(sleeper.succeeded());

    guimisc::ZipProcess missing("/nonexistent/program", QStringList(), true);
    EXPECT_FALSE(missing.started());
    // A process that could not be started counts as finished at once, so a caller need not wait
    // for it; succeeded() tells the difference.
    EXPECT_TRUE(missing.waitForFinished(0));
    EXPECT_FALSE(missing.succeeded());
}

TEST(ZipSupport, PackingRefusesNamesOutsideTheFolder)
{
    QTemporaryDir tmp;
    QString work = tmp.filePath("w");
    writeFile(work + "/a.txt", "a");
    QString archive = tmp.filePath("x.zip");
    // Each bad name follows a valid one, so a single bad name has to refuse the whole list. The
    // empty string is refused as well.
    for (const char* bad : {"../a.txt", "/etc/passwd", "sub/../../a.txt", ""}) {
        EXPECT_THROW(delete ZipSupport::createZipArchiveProcess(archive, work, QStringList{"a.txt", bad}),
                     guimisc::ErrorMessage)
            << bad;
    }
    EXPECT_THROW(delete ZipSupport::createZipArchiveProcess(archive, tmp.filePath("missing"), QStringList{"a.txt"}),
                 guimisc::ErrorMessage);
    EXPECT_THROW(delete ZipSupport::createZipArchiveProcess(archive, work, QStringList{}), guimisc::ErrorMessage);
    // None of the refused calls may have created the archive.
    EXPECT_FALSE(QFile::exists(archive));
}

// The first name is put to use by creating a file, so the second call has to find another one. The
// function only supplies a name and does not create the file.
TEST(FileSupport, TempNamesAreFreshAndAscii)
{
    QTemporaryDir tmp;
    QString a = guimisc::FileSupport::getTempFileName(tmp.path());
    writeFile(a, "x");
    QString b = guimisc::FileSupport::getTempFileName(tmp.path());
    EXPECT_NE(a, b);
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(QDir(tmp.path()).absolutePath(), QFileInfo(b).absolutePath());
    QString name = QFileInfo(b).fileName();
    EXPECT_FALSE(name.startsWith("zia"));
    for (QChar c : name) {
        // isLetterOrNumber() also accepts letters of other scripts, so the limit of 128 is what
        // restricts the name to ASCII.
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128);
    }
}

// The link inside the doomed folder has to go, but the folder it points to must keep its file.
TEST(FileSupport, RemoveRecursivelyDoesNotFollowLinks)
{
    QTemporaryDir tmp;
    QString keep = tmp.filePath("keep");
    writeFile(keep + "/precious.txt", "p");
    QString doomed = tmp.filePath("doomed");
    writeFile(doomed + "/a/b/c.txt", "c");
    ASSERT_TRUE(QFile::link(keep, doomed + "/a/link"));

    EXPECT_TRUE(guimisc::FileSupport::rmdirRecursively(doomed));
    EXPECT_FALSE(QFileInfo::exists(doomed));
    EXPECT_TRUE(QFile::exists(keep + "/precious.txt"));
}

// The deleters do their work in their destructors, so files and folders go away both on normal
// scope exit and when an exception unwinds the stack.
TEST(Deleters, RemoveOnScopeExitAlsoByException)
{
    QTemporaryDir tmp;
    QString f1 = tmp.filePath("f1");
    QString f2 = tmp.filePath("f2");
    QString folder = tmp.filePath("folder");
    writeFile(f1, "1");
    writeFile(f2, "2");
    writeFile(folder + "/x/y.txt", "y");
    try {
        // The list includes a file that does not exist, which must not keep the others from being
        // removed.
        guimisc::FileDeleter files(QStringList{f1, f2, tmp.filePath("never-existed")});
        guimisc::FolderDeleter dir(folder);
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(QFile::exists(f1));
    EXPECT_FALSE(QFile::exists(f2));
    EXPECT_FALSE(QFileInfo::exists(folder));

    QString f3 = tmp.filePath("f3");
    writeFile(f3, "3");
    {
        // The same through the constructor taking std::string names; the inner block ends the
        // deleter before the check.
        guimisc::FileDeleter d(std::vector<std::string>{f3.toStdString()});
    }
    EXPECT_FALSE(QFile::exists(f3));
}
