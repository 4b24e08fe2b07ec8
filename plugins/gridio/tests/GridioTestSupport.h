#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPluginLoader>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "GridExporterI.h"
#include "SmallFileSystem.h"

// The application of the test program, with its settings and its temporary
// folder (TMPDIR) in a folder of its own.
inline QTemporaryDir& testFolder()
{
    static QTemporaryDir folder;
    return folder;
}

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "gridio_tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    qputenv("TMPDIR", QDir(testFolder().path()).filePath("tmp").toLocal8Bit());
    QDir(testFolder().path()).mkpath("tmp");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, testFolder().filePath("settings"));
    new QApplication(argc, argv);
    QCoreApplication::setOrganizationName("KelpaTests");
    QCoreApplication::setApplicationName("gridio_tests");
}

// The plug-in object of the library, as the host loads it.
template <class Interface>
Interface* loadPlugin(const char* library, QPluginLoader* loader)
{
    ensureApp();
    loader->setFileName(QString(KELPA_BINARY_DIR "/lib/lib%1.so").arg(library));
    return qobject_cast<Interface*>(loader->instance());
}

// Runs work while a timer presses OK on every message box it opens; returns
// the box texts in order.
inline QStringList withBoxesAnswered(const std::function<void()>& work)
{
    QStringList texts;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&texts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->windowTitle() + ": " + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    timer.start();
    work();
    return texts;
}

inline int runCommand(const std::string& command) { return std::system(command.c_str()); }

// Exports the grid onto a disk that fills during the write, over an earlier
// file of that name: false, the last box names the file and the system's
// reason, and the earlier file stays byte for byte, alone beside the filler.
inline void expectFullDiskKeepsTheEarlierFile(GridExporterI* saver, v4InputGrid* grid, const QString& name)
{
    testsupport::SmallFileSystem disk(testFolder().filePath("disk-" + name), "1m");
    SKIP_WITHOUT_SMALL_FILE_SYSTEM(disk);
    const QString path = disk.path(name);
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("EARLIER");
    }
    ASSERT_TRUE(disk.leaveFree(16 * 1024));
    bool ok = true;
    const QStringList boxes = withBoxesAnswered([&] { ok = saver->exportGrid(grid, path, "", nullptr, nullptr); });
    EXPECT_FALSE(ok);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.back(), "Error: Error occured while exporting to " + QDir::toNativeSeparators(path) + "\n" +
                                QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("EARLIER"));
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", name}));
}

// The box of a refused export and what lies beside the target after it: the
// earlier file byte for byte when there was one, else nothing.
inline void expectRefused(GridExporterI* saver, v4InputGrid* grid, const QString& path, bool earlier,
                          const QString& why)
{
    QFile::remove(path);
    if (earlier) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("EARLIER");
    }
    bool ok = true;
    const QStringList boxes = withBoxesAnswered([&] { ok = saver->exportGrid(grid, path, "", nullptr, nullptr); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(1, boxes.size());
    EXPECT_EQ(("Error: Error occured while exporting to " + QDir::toNativeSeparators(path) + "\n" + why).toStdString(),
              boxes[0].toStdString());
    const QString name = QFileInfo(path).fileName();
    EXPECT_EQ(QFileInfo(path).dir().entryList({name + "*"}, QDir::Files | QDir::Hidden),
              earlier ? QStringList{name} : QStringList());
    if (earlier) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("EARLIER"));
    }
}

// A refused export over targets that users keep: a name with blanks and
// non-ASCII letters, a symbolic link to the earlier file, a read-only earlier
// file. Each keeps its bytes, the link stays a link, and nothing is left
// beside them.
inline void expectRefusalLeavesTargetsAlone(GridExporterI* saver, v4InputGrid* grid, const QString& why)
{
    QDir folder(testFolder().filePath(QString::fromUtf8("targets ä")));
    folder.removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QString plain = folder.filePath(QString::fromUtf8("Fluss ß 1.out"));
    const QString real = folder.filePath("real.out");
    const QString link = folder.filePath("link.out");
    const QString locked = folder.filePath("locked.out");
    for (const QString& path : {plain, real, locked}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("EARLIER");
    }
    ASSERT_TRUE(QFile::link("real.out", link));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& path : {plain, link, locked}) {
        SCOPED_TRACE(path.toStdString());
        bool ok = true;
        const QStringList boxes = withBoxesAnswered([&] { ok = saver->exportGrid(grid, path, "", nullptr, nullptr); });
        EXPECT_FALSE(ok);
        ASSERT_EQ(1, boxes.size());
        EXPECT_EQ(
            ("Error: Error occured while exporting to " + QDir::toNativeSeparators(path) + "\n" + why).toStdString(),
            boxes[0].toStdString());
    }
    EXPECT_EQ(before, folder.entryList(QDir::Files | QDir::Hidden | QDir::System));
    EXPECT_EQ("real.out", QFileInfo(link).symLinkTarget().section('/', -1).toStdString());
    for (const QString& path : {plain, real, locked}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QByteArray("EARLIER"), file.readAll());
    }
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::ReadGroup,
              QFile::permissions(locked) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
}
