/*
 * Tests the small helpers of the GUI library: string and CSV handling, temporary copies under
 * ASCII names, painter and cursor restorers, elevation colours, file replacement and background
 * work. The tests that touch files build them with writeFile() and check them with readFile(),
 * inside a temporary folder. Where a helper undoes its work in its destructor, an inner block ends
 * its life, and the checks after the block look at what is left. Tests that need widgets or a
 * running event loop call ensureApp() first.
 */
#include "guimisc/BackgroundWork.h"
#include "guimisc/FileSupport.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/MouseSupport.h"
#include "guimisc/QUndoCommandSupport.h"
#include "guimisc/ReplacingFile.h"
#include "guimisc/StringSupport.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "guimisc/restorer/CursorChanger.h"
#include "guimisc/restorer/QPainterFontChanger.h"
#include "guimisc/restorer/QPainterPenBrushChanger.h"
#include "guimisc/restorer/QPainterRotateChanger.h"
#include "guimisc/restorer/QPainterTranslateChanger.h"

#include "SmallFileSystem.h"
#include "TestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <unistd.h>

using namespace guimisc;

namespace {

// Creates or truncates the file, and closes it on return so that a later reader sees all the data.
// A failed ASSERT_TRUE leaves only this function: the test is marked as failed, but the caller
// goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Comparing with non-empty text therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return f.readAll();
}

} // namespace

TEST(StringSupport, AsciiAndBytes)
{
    EXPECT_TRUE(StringSupport::isAscii(""));
    EXPECT_TRUE(StringSupport::isAscii("C:/work/a b~.txt"));
    EXPECT_FALSE(StringSupport::isAscii(QString::fromUtf8("/home/\xe5\xb7\x9d")));
    // The accented letter fits in Latin-1 but lies above 127, so a check for one-byte characters
    // would wrongly accept it.
    EXPECT_FALSE(StringSupport::isAscii(QString::fromUtf8("caf\xc3\xa9")));
    EXPECT_EQ(std::string("/tmp/x y.stl"), StringSupport::toStr("/tmp/x y.stl"));
    EXPECT_EQ(std::string(), StringSupport::toStr(QString()));
}

TEST(StringSupport, ParseCSVLineTable)
{
    struct Case {
        const char* line;
        QStringList fields;
    };
    // The rows fix the edge cases: an empty line is one empty field, not none; a trailing comma
    // adds an empty last field, so "a,,c," has four; blanks around a value stay; a comma inside
    // quotes does not split; a doubled quote inside quotes gives one; the line end is dropped.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"", {""}},
        {"name, 1.5 ,2", {"name", " 1.5 ", "2"}},
        {"a,,c,", {"a", "", "c", ""}},
        {"\"x,y\",2", {"x,y", "2"}},
        {"\"say \"\"hi\"\"\",3", {"say \"hi\"", "3"}},
        {"p1,10,20\r\n", {"p1", "10", "20"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fields, StringSupport::parseCSVLine(c.line)) << c.line;
    }
}

TEST(LastIODirectory, RemembersFolderOfFile)
{
    LastIODirectory::set("/some/folder");
    EXPECT_EQ(QString("/some/folder"), LastIODirectory::get());
    // Only the folder part is remembered; the file need not exist for that.
    LastIODirectory::setFromAbsoluteFileName("/data/survey/points.csv");
    EXPECT_EQ(QString("/data/survey"), LastIODirectory::get());
}

TEST(TmpFileCopyerToAscii, CopiesUnderAsciiNameWithCompanions)
{
    QTemporaryDir tmp;
    QString srcDir = tmp.filePath(QString::fromUtf8("\xe7\x94\xbb\xe5\x83\x8f"));
    QDir().mkpath(srcDir);
    QString src = srcDir + QString::fromUtf8("/\xe5\x86\x99\xe7\x9c\x9f.png");
    writeFile(src, "pixels");
    writeFile(srcDir + QString::fromUtf8("/\xe5\x86\x99\xe7\x9c\x9f.pgw"), "world");
    // This file has the companion's extension but another base name. If it were copied too, the
    // count of three below would be four.
    writeFile(srcDir + "/other.pgw", "not mine");
    QString work = tmp.filePath("work");
    QDir().mkpath(work);

    // Declared outside the block, because the name is needed after the copy has been destroyed.
    std::string copyName;
    {
        TmpFileCopyerToAscii plain(src, work, false);
        EXPECT_TRUE(StringSupport::isAscii(plain.qfilename()));
        EXPECT_TRUE(plain.qfilename().endsWith(".png"));
        EXPECT_EQ(QByteArray("pixels"), readFile(plain.qfilename()));
        EXPECT_EQ(1u, QDir(work).entryList(QDir::Files).size());

        // The first copy is still alive, so this one must find a free name for the same source:
        // one file from before plus an image and its companion make three.
        TmpFileCopyerToAscii withWorld(src, work, true);
        copyName = withWorld.filename();
        QFileInfo info(withWorld.qfilename());
        // The companion has to carry the base name of the copy, not of the source, or a reader
        // that looks beside the image would not find it.
        QString world = info.absolutePath() + "/" + info.completeBaseName() + ".pgw";
        EXPECT_EQ(QByteArray("world"), readFile(world));
        EXPECT_EQ(3u, QDir(work).entryList(QDir::Files).size());
    }
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copyName)));
}

TEST(TmpFileCopyerToAscii, FailuresThrow)
{
    QTemporaryDir tmp;
    EXPECT_THROW(TmpFileCopyerToAscii(tmp.filePath("missing.stl"), tmp.path(), false), exception::QStringRuntimeError);
    QString src = tmp.filePath("a.stl");
    writeFile(src, "x");
    // The source is valid here, so the throw can come only from the missing work folder.
    EXPECT_THROW(TmpFileCopyerToAscii(src, tmp.filePath("no-folder"), false), exception::QStringRuntimeError);
    // Whatever name the copy gets, its full path could not be ASCII inside this folder, so the
    // constructor has to refuse it.
    QString nonAscii = tmp.filePath(QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    QDir().mkpath(nonAscii);
    EXPECT_THROW(TmpFileCopyerToAscii(src, nonAscii, false), exception::QStringRuntimeError);
}

TEST(TmpFileCopyerFromAscii, CopiesToTargetAndCleansUp)
{
    QTemporaryDir tmp;
    QString target = tmp.filePath(QString::fromUtf8("\xe5\x87\xba\xe5\x8a\x9b.stl"));
    writeFile(target, "old");
    QString work = tmp.filePath("work");
    QDir().mkpath(work);
    {
        // The constructor only chooses a name; the file appears when the caller writes to it, and
        // copy() then carries it to the non-ASCII target.
        TmpFileCopyerFromAscii c(target, work);
        EXPECT_TRUE(StringSupport::isAscii(c.qfilename()));
        EXPECT_FALSE(QFile::exists(c.qfilename()));
        // nothing written yet: the old target stays
        EXPECT_THROW(c.copy(), exception::QStringRuntimeError);
        EXPECT_EQ(QByteArray("old"), readFile(target));

        writeFile(c.qfilename(), "new content");
        // The target already exists, and QFile::copy() alone refuses to overwrite, so replacing it
        // is part of what is checked.
        c.copy();
        EXPECT_EQ(QByteArray("new content"), readFile(target));
    }
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
}

TEST(Restorers, PainterStateComesBack)
{
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setPen(QPen(Qt::blue));
    p.setBrush(QBrush(Qt::yellow));
    QFont f = p.font();
    f.setPointSize(9);
    p.setFont(f);
    {
        // The four changers are destroyed in reverse order, so the rotation is undone before the
        // translation beneath it.
        restorer::QPainterPenBrushChanger pb(&p, QPen(Qt::red), QBrush(Qt::green));
        restorer::QPainterFontChanger fc(&p, 21);
        restorer::QPainterTranslateChanger tc(&p, QPointF(3, 4));
        restorer::QPainterRotateChanger rc(&p, 90);
        EXPECT_EQ(QColor(Qt::red), p.pen().color());
        EXPECT_EQ(QColor(Qt::green), p.brush().color());
        EXPECT_EQ(21, p.font().pointSize());
        // The painter applies the latest change first: rotating (1, 0) by 90 degrees gives (0, 1),
        // and moving that by (3, 4) gives (3, 5). In the other order the result would be (-4, 4).
        QPointF mapped = p.transform().map(QPointF(1, 0));
        EXPECT_NEAR(3.0, mapped.x(), 1e-12);
        EXPECT_NEAR(5.0, mapped.y(), 1e-12);
    }
    EXPECT_EQ(QColor(Qt::blue), p.pen().color());
    EXPECT_EQ(QColor(Qt::yellow), p.brush().color());
    EXPECT_EQ(9, p.font().pointSize());
    EXPECT_TRUE(p.transform().isIdentity());
    p.end();
}

TEST(Restorers, CursorComesBack)
{
    ensureApp();
    QWidget parent;
    QWidget w(&parent);
    // A child without a cursor of its own shows its parent's, so the shape alone cannot tell
    // whether one was set; the attribute can.
    EXPECT_FALSE(w.testAttribute(Qt::WA_SetCursor));
    {
        restorer::CursorChanger c(&w, QCursor(Qt::WaitCursor));
        EXPECT_EQ(Qt::WaitCursor, w.cursor().shape());
    }
    // Setting the old shape again would not be enough: the widget would then own a cursor and stop
    // following its parent.
    EXPECT_FALSE(w.testAttribute(Qt::WA_SetCursor));
    w.setCursor(Qt::CrossCursor);
    {
        restorer::CursorChanger c(&w, QCursor(Qt::WaitCursor));
    }
    EXPECT_EQ(Qt::CrossCursor, w.cursor().shape());

    // Both are on the heap so that the widget can die before its changer, which must then not
    // touch it.
    auto* doomed = new QWidget();
    auto* changer = new restorer::CursorChanger(doomed, QCursor(Qt::WaitCursor));
    delete doomed;
    delete changer; // widget already gone: no crash
}

TEST(ElevationColorMapper, RangeWaterAndMap)
{
    colormapper::ElevationColorMapper m;
    m.setRange(-10, 50);
    m.setWaterSurfaceValue(0);
    // This refers to the mapper's own map, so it is used only until the range changes further
    // down.
    const auto& map = m.colorMapper().colorMap();
    ASSERT_GE(map.size(), 2u);
    EXPECT_EQ(-10.0, map.begin()->first);
    EXPECT_EQ(50.0, map.rbegin()->first);
    // ends and beyond take the end colours
    EXPECT_EQ(map.begin()->second, m.color(-10));
    EXPECT_EQ(map.begin()->second, m.color(-1e9));
    EXPECT_EQ(map.rbegin()->second, m.color(1e9));
    // under water is blue, land is not
    QColor under = m.color(-5);
    EXPECT_GT(under.blue(), under.red());
    QColor land = m.color(10);
    EXPECT_GT(land.green(), land.blue());
    // every entry's colour is what color() gives there
    for (const auto& e : map) {
        EXPECT_EQ(e.second, m.color(e.first)) << e.first;
    }
    // NaN compares false with every bound, so it passes range checks unnoticed and still needs a
    // valid colour.
    EXPECT_TRUE(m.color(std::numeric_limits<double>::quiet_NaN()).isValid());

    m.setRange(50, -10); // reversed
    EXPECT_EQ(-10.0, m.minValue());
    EXPECT_EQ(50.0, m.maxValue());
    // A NaN bound leaves the earlier range in force, so the minimum is still -10.
    m.setRange(std::nan(""), 3);
    EXPECT_EQ(-10.0, m.minValue());

    // With the water below the whole range, even the lowest value counts as land.
    m.setWaterSurfaceValue(-100); // all land
    EXPECT_GT(m.color(-10).green(), m.color(-10).blue());
    m.setWaterSurfaceValue(100); // all water
    EXPECT_GT(m.color(50).blue(), m.color(50).red());
    // The range has no width, so a position computed by dividing by the width would divide by
    // zero.
    m.setRange(5, 5);
    EXPECT_TRUE(m.color(5).isValid());
}

TEST(QUndoCommandSupport, StableDistinctIds)
{
    int a = QUndoCommandSupport::generateCommandId("GeoDataPolygonMove");
    int b = QUndoCommandSupport::generateCommandId("GeoDataPolygonAdd");
    EXPECT_EQ(a, QUndoCommandSupport::generateCommandId("GeoDataPolygonMove"));
    EXPECT_NE(a, b);
    // QUndoCommand::id() returns -1 for commands that never merge, so a generated id must not take
    // that value, not even for an empty name.
    EXPECT_NE(-1, a);
    EXPECT_NE(-1, b);
    EXPECT_NE(-1, QUndoCommandSupport::generateCommandId(""));
}

TEST(MouseAndKeyboardSupport, NearAndEnter)
{
    EXPECT_GT(MouseSupport::nearRadius(), 0);
    // The distance is exactly 5, since 9 + 16 = 25, and the radius itself still counts as near;
    // with 4.01 it is about 5.008 and no longer does.
    EXPECT_TRUE(MouseSupport::isNear(QPointF(0, 0), QPointF(3, 4), 5));
    EXPECT_FALSE(MouseSupport::isNear(QPointF(0, 0), QPointF(3, 4.01), 5));
    EXPECT_TRUE(MouseSupport::isNear(QPoint(10, 10), QPoint(10 + MouseSupport::nearRadius(), 10)));
    EXPECT_FALSE(MouseSupport::isNear(QPoint(10, 10), QPoint(11 + MouseSupport::nearRadius(), 10)));
    EXPECT_TRUE(KeyboardSupport::isEnterKey(Qt::Key_Return));
    EXPECT_TRUE(KeyboardSupport::isEnterKey(Qt::Key_Enter));
    EXPECT_FALSE(KeyboardSupport::isEnterKey(Qt::Key_Space));
}

// A write the system refuses tells the system's reason: a device that is
// always full gives the text of ENOSPC, where Qt's own buffered write tells
// no reason.
TEST(FileSupport, WriteAllTellsTheSystemsReason)
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly)) {
        GTEST_SKIP() << "no /dev/full";
    }
    const QByteArray bytes(1 << 16, 'x');
    QString reason;
    EXPECT_FALSE(FileSupport::writeAll(&full, bytes.constData(), bytes.size(), &reason));
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));

    // The sync of what was written: a file that cannot be synced (a pipe:
    // EINVAL) has nothing waiting to fail; a descriptor that is no open
    // file tells so.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    EXPECT_EQ(FileSupport::sync(pipe[1]), 0);
    ::close(pipe[0]);
    ::close(pipe[1]);
    // Nothing was opened since the close, so the number still names no open file. The error comes
    // back as the return value.
    EXPECT_EQ(FileSupport::sync(pipe[1]), EBADF);
}

// A replacement takes the target's place only when every byte is on disk:
// onto a disk that fills during the write, into a folder where no file can be
// made, onto a file marked read-only and onto a device that is always full,
// it fails with the system's reason, naming the file (and the folder when that
// is the cause), and the earlier file stays byte for byte, alone.
TEST(ReplacingFile, FailureKeepsTheEarlierFileAndTellsTheReason)
{
    QTemporaryDir dir;
    // The small disk lies inside dir and is declared after it, so it is destroyed first.
    testsupport::SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), "256k");
    SKIP_WITHOUT_SMALL_FILE_SYSTEM(disk);
    // 64 KiB cannot fit into the 16 KiB left free in the first case, but does fit once the filler
    // is removed.
    const QByteArray bytes(64 * 1024, 'n');
    struct Case {
        QString target;
        std::function<void()> prepare;
        QString failure;
    };
    const QString full = disk.path(QStringLiteral("full.dat"));
    const QString readOnly = dir.filePath(QStringLiteral("readonly.dat"));
    const QString missing = dir.filePath(QStringLiteral("missing/new.dat"));
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    const auto reason = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    const Case cases[] = {
        {full, [&] { ASSERT_TRUE(disk.leaveFree(16 * 1024)); },
         QStringLiteral("Could not overwrite %1: %2").arg(native(full), reason(ENOSPC))},
        {readOnly, [&] { QFile::setPermissions(readOnly, QFileDevice::ReadOwner); },
         QStringLiteral("Could not overwrite %1: %2").arg(native(readOnly), reason(EACCES))},
        {missing, [] {},
         QStringLiteral("Could not write %1: no file can be made in its folder %2: %3")
             .arg(native(missing), native(dir.filePath(QStringLiteral("missing"))), reason(ENOENT))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // The last case has no folder, so no earlier file is written, its entry list stays empty
        // and the checks on the earlier file are passed over.
        if (QFileInfo(c.target).absoluteDir().exists()) writeFile(c.target, "earlier");
        // Hidden files are listed too, so a leftover temporary file with a dot name would show.
        // The list is taken before prepare(), which is why the filler is removed from the later
        // one.
        const QStringList entries = QFileInfo(c.target).absoluteDir().entryList(QDir::Files | QDir::Hidden);
        c.prepare();
        ReplacingFile file(c.target);
        // The chain stops at the first step that fails, so commit() is reached only after a
        // complete write.
        const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        EXPECT_FALSE(written);
        EXPECT_EQ(file.failure(), c.failure);
        if (!entries.isEmpty()) {
            EXPECT_EQ(readFile(c.target), "earlier");
            QStringList now = QFileInfo(c.target).absoluteDir().entryList(QDir::Files | QDir::Hidden);
            now.removeAll(QStringLiteral("filler"));
            EXPECT_EQ(now, entries);
        }
    }
    // A device is written in place.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        ReplacingFile device(QStringLiteral("/dev/full"));
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        EXPECT_NE(device.write(bytes), bytes.size());
        EXPECT_FALSE(device.commit());
        EXPECT_EQ(device.reason(), reason(ENOSPC));
    }
    // With room, the target is replaced; nothing else stays.
    ASSERT_TRUE(QFile::remove(disk.path(QStringLiteral("filler"))));
    ReplacingFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    EXPECT_TRUE(file.commit()) << file.reason().toStdString();
    EXPECT_EQ(readFile(full), bytes);
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("full.dat")});
}

// Long work runs beside the GUI thread, whose timers go on firing; what the
// work throws reaches the caller; work that ends at once sees no event.
TEST(BackgroundWork, TimersRunMeanwhileAndFailuresPassOn)
{
    ensureApp();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // Atomic because the work sets it on another thread while this one reads it.
    std::atomic<bool> elsewhere{false};
    const QThread* gui = QThread::currentThread();
    runWhileResponsive([&] {
        elsewhere = QThread::currentThread() != gui;
        QThread::msleep(600);
    });
    EXPECT_TRUE(elsewhere);
    // A 10 ms timer could fire about 60 times in 600 ms; asking for 5 leaves room for a busy
    // machine.
    EXPECT_GE(ticks, 5);

    ticks = 0;
    // The timer is still running, so a count of zero shows that no events were handled for work
    // that was already done.
    runWhileResponsive([] {});
    EXPECT_EQ(ticks, 0);

    // An exception that left a thread's function would end the program, so it has to be caught
    // there and thrown again in the caller.
    EXPECT_THROW(runWhileResponsive([] { throw std::runtime_error("unreadable"); }), std::runtime_error);
}
