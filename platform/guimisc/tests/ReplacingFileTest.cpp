// The one safe write along the roads a user's file takes: the targets (a
// read-only file, a symbolic link, a file of a shared group, a file of two
// names, a full disk, a file size limit, a path with spaces and non-ASCII
// letters), a file or a set of files, an ordinary user in a
// shared group, and a writer killed with SIGKILL at every step, with what it
// leaves and who clears it.

#include "guimisc/ReplacingFile.h"

#include "KilledWriter.h"
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using guimisc::ReplacingFile;
using guimisc::ReplacingSet;

namespace {

// Groups that no user of the machine has: root gives them to files and to
// the ordinary user that a test runs as.
const gid_t SHARED_GROUP = 54321;
const gid_t OTHER_GROUP = 54322;
const gid_t OWN_GROUP = 54323;
const uid_t ORDINARY_USER = 54321;

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct stat statOf(const QString& path, bool link = false)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((link ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info)) != 0) info.st_ino = 0;
    return info;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The new bytes of file i: several blocks, so that a write goes out in
// pieces.
QByteArray newBytes(int i, int size = 3 * 65536 + 123)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int k = 0; k < size; ++k) b[k] = static_cast<char>('a' + (k * 7 + i) % 26);
    return b;
}

QByteArray earlierBytes(int i) { return QByteArray("earlier bytes of file ") + QByteArray::number(i); }

// Writes the targets (one file, or a set of them) with newBytes; the
// failure and notice of the write.
struct Outcome {
    bool written = false;
    QString failure;
    QString notice;
};

// Writes the bytes in pieces of a few bytes, as a writer hands them on.
bool writeInPieces(QIODevice* file, const QByteArray& bytes)
{
    for (int at = 0; at < bytes.size(); at += 1000) {
        const QByteArray piece = bytes.mid(at, 1000);
        if (file->write(piece) != piece.size()) return false;
    }
    return true;
}

Outcome writeAll(const QStringList& targets, int size = 3 * 65536 + 123)
{
    Outcome o;
    if (targets.size() == 1) {
        ReplacingFile file(targets[0]);
        o.written = file.open(QIODevice::WriteOnly) && writeInPieces(&file, newBytes(0, size)) && file.commit();
        o.failure = o.written ? QString() : file.failure();
        o.notice = file.notice();
        return o;
    }
    ReplacingSet set(targets);
    bool ok = set.open(QIODevice::ReadWrite);
    for (int i = 0; ok && i < set.count(); ++i) ok = writeInPieces(set.file(i), newBytes(i, size));
    o.written = ok && set.commit();
    o.failure = o.written ? QString() : set.failure();
    o.notice = set.notice();
    return o;
}

QString selfProgram() { return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")); }

QStringList childArguments(const char* test)
{
    return {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test};
}

struct TargetCase {
    const char* name;
    // Makes the earlier files at the targets (in dir, or on the small
    // disk); false when the case cannot be made here.
    std::function<bool(const QString& dir, const QStringList& targets)> prepare;
    // Judges what the write left.
    std::function<void(const QString& dir, const QStringList& targets, const Outcome& o)> check;
    bool onSmallDisk;
    // The folder of the targets.
    QString folder = QStringLiteral("folder");
    // The file size limit of the writer (ulimit -f) in bytes; 0 for none.
    rlim_t sizeLimit = 0;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

void expectEarlier(const QStringList& targets)
{
    for (int i = 0; i < targets.size(); ++i) EXPECT_EQ(bytesOf(targets[i]), earlierBytes(i)) << i;
}

void expectNew(const QStringList& targets)
{
    for (int i = 0; i < targets.size(); ++i) EXPECT_EQ(bytesOf(targets[i]), newBytes(i)) << i;
}

// The file names of the paths and the other names, sorted as entries() is.
QStringList namesOf(const QStringList& paths, const QStringList& others = {})
{
    QStringList names = others;
    for (const QString& p : paths) names << QFileInfo(p).fileName();
    names.sort();
    return names;
}

bool makeEarlier(const QStringList& targets)
{
    for (int i = 0; i < targets.size(); ++i) {
        QFile f(targets[i]);
        if (!f.open(QIODevice::WriteOnly) || f.write(earlierBytes(i)) != earlierBytes(i).size()) return false;
    }
    return true;
}

const TargetCase TARGETS[] = {
    {"ReadOnlyFile",
     [](const QString&, const QStringList& targets) {
         if (!makeEarlier(targets)) return false;
         for (const QString& t : targets) ::chmod(QFile::encodeName(t).constData(), 0444);
         return true;
     },
     [](const QString& dir, const QStringList& targets, const Outcome& o) {
         EXPECT_FALSE(o.written);
         EXPECT_EQ(o.failure, QStringLiteral("Could not overwrite %1: %2")
                                  .arg(QDir::toNativeSeparators(targets[0]), QString::fromLocal8Bit(strerror(EACCES))));
         expectEarlier(targets);
         for (const QString& t : targets) EXPECT_EQ(statOf(t).st_mode & 07777, 0444u);
         EXPECT_EQ(entries(dir), namesOf(targets));
     },
     false},
    {"SymbolicLink",
     [](const QString& dir, const QStringList& targets) {
         QDir().mkpath(dir + QStringLiteral("/real"));
         for (int i = 0; i < targets.size(); ++i) {
             const QString real = dir + QStringLiteral("/real/") + QFileInfo(targets[i]).fileName();
             if (!makeEarlier({real}) ||
                 ::symlink(QFile::encodeName(QStringLiteral("real/") + QFileInfo(targets[i]).fileName()).constData(),
                           QFile::encodeName(targets[i]).constData()) != 0) {
                 return false;
             }
         }
         return true;
     },
     [](const QString& dir, const QStringList& targets, const Outcome& o) {
         EXPECT_TRUE(o.written) << o.failure.toStdString();
         QStringList reals;
         for (int i = 0; i < targets.size(); ++i) {
             const QString name = QFileInfo(targets[i]).fileName();
             EXPECT_TRUE(S_ISLNK(statOf(targets[i], true).st_mode)) << i;
             EXPECT_EQ(QFile::symLinkTarget(targets[i]), dir + QStringLiteral("/real/") + name);
             EXPECT_EQ(bytesOf(dir + QStringLiteral("/real/") + name), newBytes(i)) << i;
             reals << dir + QStringLiteral("/real/") + name;
         }
         EXPECT_EQ(entries(dir), namesOf(targets, {QStringLiteral("real")}));
         EXPECT_EQ(entries(dir + QStringLiteral("/real")), namesOf(reals));
     },
     false},
    {"SharedGroupFile",
     [](const QString&, const QStringList& targets) {
         if (!makeEarlier(targets)) return false;
         for (const QString& t : targets) {
             const QByteArray name = QFile::encodeName(t);
             if (::chown(name.constData(), static_cast<uid_t>(-1), SHARED_GROUP) != 0) return false;
             ::chmod(name.constData(), 0664);
         }
         return true;
     },
     [](const QString& dir, const QStringList& targets, const Outcome& o) {
         EXPECT_TRUE(o.written) << o.failure.toStdString();
         EXPECT_EQ(o.notice, QString());
         expectNew(targets);
         for (const QString& t : targets) {
             EXPECT_EQ(statOf(t).st_mode & 07777, 0664u);
             EXPECT_EQ(statOf(t).st_gid, SHARED_GROUP);
         }
         EXPECT_EQ(entries(dir), namesOf(targets));
     },
     false},
    {"FileOfTwoNames",
     [](const QString&, const QStringList& targets) {
         if (!makeEarlier(targets)) return false;
         for (const QString& t : targets) {
             if (::link(QFile::encodeName(t).constData(), QFile::encodeName(t + QStringLiteral(".2")).constData()) != 0)
                 return false;
         }
         return true;
     },
     [](const QString& dir, const QStringList& targets, const Outcome& o) {
         EXPECT_TRUE(o.written) << o.failure.toStdString();
         QStringList all = targets;
         for (int i = 0; i < targets.size(); ++i) {
             EXPECT_EQ(bytesOf(targets[i]), newBytes(i)) << i;
             EXPECT_EQ(bytesOf(targets[i] + QStringLiteral(".2")), newBytes(i)) << i;
             EXPECT_EQ(statOf(targets[i]).st_ino, statOf(targets[i] + QStringLiteral(".2")).st_ino) << i;
             EXPECT_EQ(statOf(targets[i]).st_nlink, 2u) << i;
             all << targets[i] + QStringLiteral(".2");
         }
         EXPECT_EQ(entries(dir), namesOf(all));
     },
     false},
    {"FullDisk", [](const QString& dir, const QStringList& targets) { return makeEarlier(targets); },
     [](const QString& dir, const QStringList& targets, const Outcome& o) {
         EXPECT_FALSE(o.written);
         EXPECT_TRUE(o.failure.endsWith(QString::fromLocal8Bit(strerror(ENOSPC)))) << o.failure.toStdString();
         expectEarlier(targets);
         EXPECT_EQ(entries(dir), namesOf(targets, {QStringLiteral("filler")}));
     },
     true},
    {"FileSizeLimit", [](const QString&, const QStringList& targets) { return makeEarlier(targets); },
     [](const QString& dir, const QStringList& targets, const Outcome& o) {
         EXPECT_FALSE(o.written);
         EXPECT_TRUE(o.failure.endsWith(QString::fromLocal8Bit(strerror(EFBIG)))) << o.failure.toStdString();
         expectEarlier(targets);
         EXPECT_EQ(entries(dir), namesOf(targets));
     },
     false, QStringLiteral("folder"), 64 * 1024},
    {"PathWithSpacesAndNonAscii", [](const QString&, const QStringList& targets) { return makeEarlier(targets); },
     [](const QString& dir, const QStringList& targets, const Outcome& o) {
         EXPECT_TRUE(o.written) << o.failure.toStdString();
         expectNew(targets);
         EXPECT_EQ(entries(dir), namesOf(targets));
     },
     false, QString::fromUtf8("Flu\xc3\x9f daten \xc3\xa9t\xc3\xa9 \xe6\xb2\xb3\xe5\xb7\x9d")},
};

// Lowers the file size limit (ulimit -f) for its life; the signal of a write
// past it is ignored, so that the write fails with EFBIG as under a shell
// that ignores it.
class SizeLimit {
public:
    explicit SizeLimit(rlim_t bytes)
    {
        if (bytes == 0) return;
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        struct rlimit lowered = m_before;
        lowered.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SizeLimit()
    {
        if (!m_set) return;
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    struct rlimit m_before {};
    bool m_set = false;
    void (*m_signal)(int) = SIG_DFL;
};

class Targets : public ::testing::TestWithParam<std::tuple<TargetCase, int>> {};

// Every target, as one file and as a set of three: judged from the files'
// bytes, modes, groups, inodes and links as the system tells them, and from
// everything that stands in the folder afterwards.
TEST_P(Targets, KeepWhatTheUserExpects)
{
    const TargetCase& c = std::get<0>(GetParam());
    const int files = std::get<1>(GetParam());
    QTemporaryDir tmp;
    testsupport::SmallFileSystem disk(tmp.filePath(QStringLiteral("disk")), "1m");
    QString dir = tmp.filePath(c.folder);
    if (c.onSmallDisk) {
        SKIP_WITHOUT_SMALL_FILE_SYSTEM(disk);
        dir = disk.folder();
    }
    QDir().mkpath(dir);
    QStringList targets;
    for (int i = 0; i < files; ++i) targets << dir + QStringLiteral("/t.%1").arg(i);
    if (!c.prepare(dir, targets)) GTEST_SKIP() << "the case cannot be made here";
    if (c.onSmallDisk) {
        ASSERT_TRUE(disk.leaveFree(64 * 1024));
    }
    Outcome o;
    {
        SizeLimit limit(c.sizeLimit);
        o = writeAll(targets);
    }
    c.check(dir, targets, o);
}

INSTANTIATE_TEST_SUITE_P(ReplacingFile, Targets,
                         ::testing::Combine(::testing::ValuesIn(TARGETS), ::testing::Values(1, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<TargetCase, int>>& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) == 1 ? "AsOneFile" : "AsASet");
                         });

// Run by the tests below as another process: writes the targets of
// KELPA_WRITE_TARGETS (separated by ';') with newBytes, noting the writes in
// KELPA_WRITE_RECORDS, and writes the notice to KELPA_WRITE_NOTICE.
TEST(ReplacingFileChild, DISABLED_WritesTheTargetsGiven)
{
    const QString given = qEnvironmentVariable("KELPA_WRITE_TARGETS");
    if (given.isEmpty()) GTEST_SKIP() << "run as a child by the tests of this file";
    ReplacingFile::setRecordFolder(qEnvironmentVariable("KELPA_WRITE_RECORDS"));
    const int size = qEnvironmentVariableIntValue("KELPA_WRITE_SIZE");
    const Outcome o = writeAll(given.split(QLatin1Char(';')), size > 0 ? size : 3 * 65536 + 123);
    const QString notice = qEnvironmentVariable("KELPA_WRITE_NOTICE");
    if (!notice.isEmpty()) put(notice, (o.failure + QLatin1Char('|') + o.notice).toUtf8());
    EXPECT_TRUE(o.written);
}

struct GroupCase {
    const char* name;
    gid_t fileGroup;
    bool kept;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class OrdinaryUser : public ::testing::TestWithParam<GroupCase> {};

// An ordinary user in a shared group (run by root as uid 54321 with its own
// group and the shared one): a file of the shared group keeps its group and
// mode; one of a group the user is not in (world-writable) is written, in
// the user's own group, and the write says so once.
TEST_P(OrdinaryUser, KeepsTheGroupWhereTheUserMay)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run a writer as another user here";
    const GroupCase& c = GetParam();
    QTemporaryDir tmp;
    ::chmod(QFile::encodeName(tmp.path()).constData(), 0777);
    const QString target = tmp.filePath(QStringLiteral("grp.eklp"));
    const QString notice = tmp.filePath(QStringLiteral("notice"));
    put(target, earlierBytes(0));
    ::chown(QFile::encodeName(target).constData(), 0, c.fileGroup);
    ::chmod(QFile::encodeName(target).constData(), c.kept ? 0664 : 0666);
    const int code = testsupport::runAs(
        ORDINARY_USER, OWN_GROUP, {OWN_GROUP, SHARED_GROUP}, selfProgram(),
        childArguments("ReplacingFileChild.DISABLED_WritesTheTargetsGiven"),
        {QStringLiteral("KELPA_WRITE_TARGETS=") + target, QStringLiteral("KELPA_WRITE_NOTICE=") + notice});
    if (code == 127 || !QFileInfo::exists(notice)) GTEST_SKIP() << "the program cannot run as another user here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bytesOf(target), newBytes(0));
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_mode & 07777, c.kept ? 0664u : 0666u);
    EXPECT_EQ(after.st_gid, c.kept ? c.fileGroup : OWN_GROUP);
    const QString told = c.kept ? QString()
                                : QStringLiteral("%1 was saved; its group %2 could not be kept")
                                      .arg(QDir::toNativeSeparators(target))
                                      .arg(c.fileGroup);
    EXPECT_EQ(QString::fromUtf8(bytesOf(notice)), QLatin1Char('|') + told);
    EXPECT_EQ(entries(tmp.path()), (QStringList{QStringLiteral("grp.eklp"), QStringLiteral("notice")}));
}

INSTANTIATE_TEST_SUITE_P(ReplacingFile, OrdinaryUser,
                         ::testing::Values(GroupCase{"InTheSharedGroup", SHARED_GROUP, true},
                                           GroupCase{"NotInTheGroup", OTHER_GROUP, false}),
                         [](const ::testing::TestParamInfo<GroupCase>& p) { return std::string(p.param.name); });

struct KillCase {
    const char* name;
    int files;
    bool twoNames;
    // KELPA_STOP_AT, the path's end relative to the first target's folder.
    QString stopAt;
    // Whether the earlier files stand as they were before the clearing up
    // (a write in place or a set half replaced is put back by it).
    bool earlierAtOnce;
    // Cleared by the next start (the records) or by the next write into the
    // folder.
    bool byNextStart;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledWriter : public ::testing::TestWithParam<KillCase> {};

// Three pieces of a MiB and a little: a write in place goes out in pieces.
const int KILLED_SIZE = 3 * 1024 * 1024 + 123;

// A writer killed with SIGKILL at each step of its write: the earlier files
// stand (at once, or once the next start or the next write into the folder
// has cleared what the writer left, putting back what it had begun to
// replace), and afterwards nothing else lies beside them, nor in the
// record folder.
TEST_P(KilledWriter, LeavesTheEarlierFilesAndNothingAfterTheNextStart)
{
    const KillCase& c = GetParam();
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("folder"));
    const QString records = tmp.filePath(QStringLiteral("records"));
    QDir().mkpath(dir);
    QStringList targets;
    for (int i = 0; i < c.files; ++i) targets << dir + QStringLiteral("/t.%1").arg(i);
    ASSERT_TRUE(makeEarlier(targets));
    QStringList standing = targets;
    if (c.twoNames) {
        for (const QString& t : targets) {
            ASSERT_EQ(::link(QFile::encodeName(t).constData(), QFile::encodeName(t + QStringLiteral(".2")).constData()),
                      0);
            standing << t + QStringLiteral(".2");
        }
    }
    ASSERT_TRUE(testsupport::killWhereItStops(
        selfProgram(), childArguments("ReplacingFileChild.DISABLED_WritesTheTargetsGiven"),
        {QStringLiteral("KELPA_WRITE_TARGETS=") + targets.join(QLatin1Char(';')),
         QStringLiteral("KELPA_WRITE_RECORDS=") + records, QStringLiteral("KELPA_WRITE_SIZE=%1").arg(KILLED_SIZE)},
        c.stopAt));
    if (c.earlierAtOnce) {
        expectEarlier(targets);
    }
    // Killed in the middle: its temporary files stand beside the targets.
    EXPECT_GT(entries(dir).size(), namesOf(standing).size());
    if (c.byNextStart) {
        EXPECT_EQ(ReplacingFile::removeLeftovers(records), 1);
    } else {
        ReplacingFile next(targets[0]);
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.cancel();
    }
    expectEarlier(targets);
    for (const QString& name : standing)
        EXPECT_EQ(bytesOf(name), bytesOf(name.left(dir.size() + 4))) << name.toStdString();
    EXPECT_EQ(entries(dir), namesOf(standing));
    if (c.byNextStart) {
        EXPECT_EQ(entries(records), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReplacingFile, KilledWriter,
    ::testing::Values(KillCase{"AtTheFirstBlock", 1, false, QStringLiteral("write:.part:0"), true, true},
                      KillCase{"AtTheLastBlock", 1, false, QStringLiteral("write:.part:131072"), true, true},
                      KillCase{"BeforeTheRename", 1, false, QStringLiteral("rename:/t.0:1"), true, false},
                      KillCase{"WhileTheCopyIsKept", 1, true, QStringLiteral("write:.copy:0"), true, true},
                      KillCase{"WhileWritingInPlace", 1, true, QStringLiteral("write:/t.0:1048576"), false, true},
                      KillCase{"InASetBeforeTheFirstRename", 3, false, QStringLiteral("rename:/t.0:1"), true, false},
                      KillCase{"InASetHalfReplaced", 3, false, QStringLiteral("rename:/t.2:1"), false, true},
                      KillCase{"InASetOfTwoNamesHalfReplaced", 3, true, QStringLiteral("write:/t.1:1048576"), false,
                               false}),
    [](const ::testing::TestParamInfo<KillCase>& p) { return std::string(p.param.name); });

// The one name of a file, whatever path reaches it: links of the file and of
// its folders followed (as the system's realpath follows them), also to a
// file that does not exist yet.
TEST(ReplacingFile, ResolvedNameFollowsEveryLink)
{
    QTemporaryDir tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    QDir().mkpath(base + QStringLiteral("/real/deep"));
    put(base + QStringLiteral("/real/deep/f"), "x");
    const auto link = [&](const char* text, const char* at) {
        ASSERT_EQ(::symlink(text, QFile::encodeName(base + QLatin1Char('/') + QLatin1String(at)).constData()), 0);
    };
    link("real/deep/f", "rel");
    link("real", "folder");
    link("rel", "chain");
    link("real/deep/none", "dangling");
    link("loop", "loop");
    const auto real = [](const QString& p) {
        char* r = ::realpath(QFile::encodeName(p).constData(), nullptr);
        const QString s = r ? QFile::decodeName(r) : QString();
        std::free(r);
        return s;
    };
    for (const char* name : {"rel", "chain", "folder/deep/f", "real/deep/f"}) {
        const QString path = base + QLatin1Char('/') + QLatin1String(name);
        EXPECT_EQ(ReplacingFile::resolved(path), real(path)) << name;
    }
    EXPECT_EQ(ReplacingFile::resolved(base + QStringLiteral("/dangling")), base + QStringLiteral("/real/deep/none"));
    EXPECT_EQ(ReplacingFile::resolved(base + QStringLiteral("/folder/new")), base + QStringLiteral("/real/new"));
    EXPECT_EQ(ReplacingFile::resolved(base + QStringLiteral("/loop")), base + QStringLiteral("/loop"));
}

} // namespace
