#include "TestSupport.h"

#include "guimisc/ErrorMessage.h"
#include "guimisc/Termination.h"
#include "guimisc/dialog/WaitDialog.h"
#include "guimisc/xml/XmlSupport.h"
#include "mvc/proj/ProjectWorkspace.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QPushButton>
#include <QSettings>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <thread>

using namespace testsupport;
using mvc::proj::Project;
using mvc::proj::ProjectFile;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A main file that saves one model of items after its version.
class ModelFile : public ProjectFile {
public:
    explicit ModelFile(Project* project) : ProjectFile(project) {}
    TestModel* model = nullptr;
    std::vector<std::string> containedFiles() const override
    {
        std::vector<std::string> files = ProjectFile::containedFiles();
        const std::vector<std::string> more = model->containedFiles();
        files.insert(files.end(), more.begin(), more.end());
        return files;
    }

private:
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override
    {
        ProjectFile::doSaveToProjectMainFile(writer);
        writer->writeStartElement("Model");
        model->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
    void doLoadFromProjectMainFile(const QDomElement& element) override
    {
        ProjectFile::doLoadFromProjectMainFile(element);
        model->loadFromProjectMainFile(element.firstChildElement("Model"));
    }
};

class ModelProject : public Project {
public:
    ModelProject(const QString& workFolder, mvc::proj::ProjectMainWindowI* window)
        : Project(new ModelFile(this), workFolder, window)
    {
        file()->model = new TestModel(nullptr, nullptr, window, file());
    }
    QUndoStack* undoStack() override { return &stack; }
    ModelFile* file() const { return static_cast<ModelFile*>(mainfile()); }
    TestModel* model() const { return file()->model; }
    QUndoStack stack;
};

// Three items: one with a data file, one with a data file in a sub-folder,
// one without data.
struct ThreeItems {
    TestItem* file;
    TestItem* sub;
    TestItem* none;
    explicit ThreeItems(ModelProject* p)
    {
        auto root = p->model()->rootItem();
        file = new TestItem("file", root);
        root->attachChildAtBack(file);
        file->setFilename("a.dat");
        sub = new TestItem("sub", root);
        root->attachChildAtBack(sub);
        sub->setSubPath("points");
        sub->setFilename("b.dat");
        none = new TestItem("none", root);
        root->attachChildAtBack(none);
    }
};

struct ProjectEnv {
    QTemporaryDir dir;
    QString workspace;
    std::unique_ptr<TestMainWindow> window;
    QByteArray oldPath = qgetenv("PATH");

    ProjectEnv()
    {
        QSettings().remove("general/workspace");
        workspace = dir.filePath("workspace");
        window.reset(new TestMainWindow(workspace));
    }
    ~ProjectEnv() { qputenv("PATH", oldPath); }

    ModelProject* newProject() { return new ModelProject(Project::newWorkfolderName(workspace), window.get()); }

    // Puts a program of this name with the given shell body first on PATH.
    void fakeProgram(const QString& name, const QByteArray& body)
    {
        const QString bin = dir.filePath("bin");
        QDir().mkpath(bin);
        const QString path = QDir(bin).filePath(name);
        writeFile(path, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
    }

    QStringList workspaceEntries() const
    {
        return QDir(workspace).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

QStringList zipListing(const QString& archive)
{
    QProcess p;
    p.start("unzip", {"-Z1", archive});
    p.waitForFinished();
    QStringList names = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

} // namespace

TEST(Project, SavesZipsAndReopensThreeItems)
{
    ProjectEnv env;
    const QString target = env.dir.filePath("river.cklp");
    QByteArray savedXml;
    {
        std::unique_ptr<ModelProject> p(env.newProject());
        ThreeItems items(p.get());
        items.file->data = "alpha";
        items.sub->data = "beta";
        items.none->setUnchecked();
        p->file()->setProjectVersion(mvc::proj::VersionNumber(0, 1, 0, 0));
        ASSERT_TRUE(p->save());
        EXPECT_TRUE(QFileInfo(QDir(p->workFolder()).filePath("points")).isDir());
        ASSERT_TRUE(p->zipTo(target));
        EXPECT_EQ(p->filename(), target);
        EXPECT_EQ(env.window->modeDepth, 0);
        savedXml = fileBytes(p->mainfile()->absoluteFilename());
    }
    EXPECT_EQ(zipListing(target), (QStringList{"a.dat", "points/b.dat", "project.xml"}));
    EXPECT_TRUE(savedXml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(savedXml.contains("<Project version=\"0.1\">"));

    std::unique_ptr<ModelProject> q(env.newProject());
    ThreeItems items(q.get());
    ASSERT_TRUE(q->unzipFrom(target));
    q->load();
    EXPECT_EQ(fileBytes(q->mainfile()->absoluteFilename()), savedXml);
    EXPECT_EQ(items.file->loadedData, "alpha");
    EXPECT_EQ(items.sub->loadedData, "beta");
    EXPECT_FALSE(items.none->isChecked());
    EXPECT_EQ(q->file()->projectVersion(), mvc::proj::VersionNumber(0, 1, 0, 0));
    EXPECT_EQ(q->filename(), target);
    EXPECT_EQ(env.window->modeDepth, 0);
}

TEST(Project, FailedPackerKeepsTheOldFile)
{
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"fails", "exit 3"},
        {"is killed", "kill -9 $$"},
        {"writes no archive", "echo garbage > \"$4\"; exit 0"},
    };
    for (const Case& c : cases) {
        ProjectEnv env;
        const QString target = env.dir.filePath("river.cklp");
        writeFile(target, "OLD");
        std::unique_ptr<ModelProject> p(env.newProject());
        ThreeItems items(p.get());
        ASSERT_TRUE(p->save());
        env.fakeProgram("zip", c.body);
        BoxAnswerer answer(QMessageBox::Ok);
        EXPECT_FALSE(p->zipTo(target)) << c.name;
        ASSERT_EQ(answer.texts.size(), 1) << c.name;
        EXPECT_TRUE(answer.texts[0].startsWith("Could not save")) << c.name;
        EXPECT_EQ(fileBytes(target), "OLD") << c.name;
        EXPECT_TRUE(p->filename().isEmpty()) << c.name;
        EXPECT_EQ(env.workspaceEntries(), QStringList{QFileInfo(p->workFolder()).fileName()}) << c.name;
    }
}

// A target the system refuses: one box naming the file and the reason, with
// "overwrite" only for a file that exists; what was there stays.
TEST(Project, RefusedTargetIsReportedWithTheReasonAndKept)
{
    ProjectEnv env;
    const QString readOnly = env.dir.filePath("river.cklp");
    writeFile(readOnly, "OLD");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString folder = env.dir.filePath("folder.cklp");
    QDir().mkpath(folder);
    writeFile(env.dir.filePath("plain"), "PLAIN");
    const QString underFile = env.dir.filePath("plain/river.cklp");
    struct Case {
        QString target;
        QString message;
    };
    const Case cases[] = {
        {readOnly, QString("Could not overwrite %1: Permission denied").arg(QDir::toNativeSeparators(readOnly))},
        {folder, QString("Could not overwrite %1: Is a directory").arg(QDir::toNativeSeparators(folder))},
        // The folder is the cause, and named.
        {underFile, QString("Could not write %1: no file can be made in its folder %2: Not a directory")
                        .arg(QDir::toNativeSeparators(underFile), QDir::toNativeSeparators(env.dir.filePath("plain")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        std::unique_ptr<ModelProject> p(env.newProject());
        ThreeItems items(p.get());
        ASSERT_TRUE(p->save());
        BoxAnswerer answer(QMessageBox::Ok);
        EXPECT_FALSE(p->zipTo(c.target));
        EXPECT_EQ(answer.texts, QStringList{c.message});
        EXPECT_EQ(answer.titles, QStringList{"Error"});
        EXPECT_TRUE(p->filename().isEmpty());
        EXPECT_EQ(env.workspaceEntries(), QStringList{QFileInfo(p->workFolder()).fileName()});
    }
    EXPECT_EQ(fileBytes(readOnly), "OLD");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(fileBytes(env.dir.filePath("plain")), "PLAIN");
}

TEST(Project, CancelledSaveRemovesOnlyItsOwnFiles)
{
    ProjectEnv env;
    const QString target = env.dir.filePath("river.cklp");
    writeFile(target, "OLD");
    std::unique_ptr<ModelProject> p(env.newProject());
    ThreeItems items(p.get());
    ASSERT_TRUE(p->save());
    writeFile(QDir(env.workspace).filePath("zia_other"), "keep");
    env.fakeProgram("zip", "exec sleep 30");
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto dialog = qobject_cast<guimisc::dialog::WaitDialog*>(w);
            if (dialog && dialog->isVisible()) {
                emit dialog->canceled();
            }
        }
    });
    timer.start();
    EXPECT_FALSE(p->zipTo(target));
    EXPECT_EQ(fileBytes(target), "OLD");
    EXPECT_TRUE(p->filename().isEmpty());
    QStringList expected{QFileInfo(p->workFolder()).fileName(), "zia_other"};
    expected.sort();
    EXPECT_EQ(env.workspaceEntries(), expected);
}

TEST(Project, OpeningRejectsFilesThatAreNoProject)
{
    ProjectEnv env;
    const QString text = env.dir.filePath("notes.cklp");
    writeFile(text, "just text");
    const QString other = env.dir.filePath("other.zip");
    writeFile(env.dir.filePath("x.txt"), "x");
    QProcess::execute("zip", {"-q", "-j", other, env.dir.filePath("x.txt")});
    const QString evil = env.dir.filePath("evil.cklp");
    {
        QDir().mkpath(env.dir.filePath("nest/inner"));
        writeFile(env.dir.filePath("nest/project.xml"), "<Project/>");
        writeFile(env.dir.filePath("nest/escape.txt"), "bad");
        QProcess zip;
        zip.setWorkingDirectory(env.dir.filePath("nest/inner"));
        zip.start("zip", {"-q", evil, "../project.xml", "../escape.txt"});
        zip.waitForFinished();
    }
    // A file that is no archive at all gets the message alone, without what
    // unzip said of it.
    struct Case {
        QString file;
        QString message;
        QString diagnostics;
    };
    const Case cases[] = {
        {text, QString("%1 is not a project file.").arg(text), QString()},
        {other, QString("%1 is not a project file.").arg(other), QString()},
        {env.dir.filePath("missing.cklp"), QString("%1 is not a project file.").arg(env.dir.filePath("missing.cklp")),
         QString()},
        {evil, QString(), QString()},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ModelProject> p(env.newProject());
        BoxAnswerer answer(QMessageBox::Ok);
        EXPECT_FALSE(p->unzipFrom(c.file)) << c.file.toStdString();
        ASSERT_EQ(answer.texts.size(), 1) << c.file.toStdString();
        if (c.diagnostics.isEmpty() && !c.message.isEmpty()) {
            EXPECT_EQ(answer.texts[0], c.message);
        } else if (!c.message.isEmpty()) {
            // The tool's own words follow the message on the next lines.
            EXPECT_TRUE(answer.texts[0].startsWith(c.message + "\n")) << answer.texts[0].toStdString();
            EXPECT_TRUE(answer.texts[0].contains(c.diagnostics)) << answer.texts[0].toStdString();
        }
        EXPECT_TRUE(p->filename().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(p->mainfile()->absoluteFilename()));
        EXPECT_EQ(env.window->modeDepth, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(env.workspace).filePath("escape.txt")));
}

namespace {

// A project file of "project.xml" and "tin.tin" (stored or deflated, without
// extra fields), with one byte of the member's data flipped, or cut short.
struct DamagedZip {
    const char* name;
    const char* method; // zip's option: "-0" stored, "-6" deflated
    int offset;         // of the flipped byte in the member's data
    bool cut;           // cut in half instead
    const char* words;  // what the message says of the archive
};

void PrintTo(const DamagedZip& c, std::ostream* os) { *os << c.name; }

class DamagedProjectFile : public ::testing::TestWithParam<DamagedZip> {};

} // namespace

// A damaged project file is named with what is wrong in words, never with
// unzip's own lines or the work folder's path.
TEST_P(DamagedProjectFile, IsNamedWithTheDamageInWords)
{
    const DamagedZip& c = GetParam();
    ProjectEnv env;
    const QString file = env.dir.filePath("damaged.cklp");
    QDir().mkpath(env.dir.filePath("cz"));
    writeFile(env.dir.filePath("cz/project.xml"), "<Project/>");
    QByteArray body;
    for (int i = 0; i < 2000; ++i) {
        body += QByteArray::number(i * 7919 % 10007) + ' ';
    }
    writeFile(env.dir.filePath("cz/tin.tin"), body);
    QProcess zip;
    zip.setWorkingDirectory(env.dir.filePath("cz"));
    zip.start("zip", {"-q", "-X", c.method, file, "project.xml", "tin.tin"});
    ASSERT_TRUE(zip.waitForFinished());
    QByteArray bytes = fileBytes(file);
    if (c.cut) {
        bytes.truncate(bytes.size() / 2);
    } else {
        // The member's data follows its name in the local header.
        const int data = bytes.indexOf("tin.tin") + 7 + c.offset;
        bytes[data] = static_cast<char>(bytes[data] ^ 0x5a);
    }
    writeFile(file, bytes);

    std::unique_ptr<ModelProject> p(env.newProject());
    BoxAnswerer answer(QMessageBox::Ok);
    EXPECT_FALSE(p->unzipFrom(file));
    ASSERT_EQ(answer.texts.size(), 1);
    EXPECT_TRUE(answer.texts[0].contains(file)) << answer.texts[0].toStdString();
    EXPECT_TRUE(answer.texts[0].endsWith(QString::fromLatin1(c.words))) << answer.texts[0].toStdString();
    EXPECT_FALSE(answer.texts[0].contains(env.workspace)) << answer.texts[0].toStdString();
    EXPECT_FALSE(answer.texts[0].contains("CRC")) << answer.texts[0].toStdString();
    EXPECT_FALSE(answer.texts[0].contains('\n')) << answer.texts[0].toStdString();
    EXPECT_TRUE(p->filename().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Project, DamagedProjectFile,
    ::testing::Values(
        DamagedZip{"StoredMember", "-0", 40, false, "the archive is damaged: member tin.tin fails its check."},
        DamagedZip{"DeflatedData", "-6", 40, false, "the archive is damaged: member tin.tin fails its check."},
        DamagedZip{"DeflatedStream", "-6", 4, false, "the archive is damaged: member tin.tin cannot be unpacked."},
        DamagedZip{"CutShort", "-6", 0, true, "the archive is damaged: its table of contents is missing or broken."}),
    [](const ::testing::TestParamInfo<DamagedZip>& param) { return std::string(param.param.name); });

// One project at a time holds a project file's lock; who holds it is told;
// the lock goes with the project or to the file it is saved as next.
TEST(Project, ProjectFileLockIsHeldByOneProjectAtATime)
{
    ProjectEnv env;
    const QString file = env.dir.filePath("p.cklp");
    const QString other = env.dir.filePath("q.cklp");
    std::unique_ptr<ModelProject> a(env.newProject());
    std::unique_ptr<ModelProject> b(env.newProject());
    EXPECT_EQ(a->lockProjectFile(file), Project::LockResult::Taken);
    EXPECT_EQ(a->lockedFile(), file);
    EXPECT_TRUE(QFileInfo(Project::lockFileName(file)).isFile());
    mvc::proj::ProjectLockHolder holder;
    EXPECT_EQ(b->lockProjectFile(file, &holder), Project::LockResult::HeldElsewhere);
    EXPECT_EQ(holder.pid, QCoreApplication::applicationPid());
    EXPECT_FALSE(holder.application.isEmpty());
    EXPECT_LE(std::abs(holder.since.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_TRUE(b->lockedFile().isEmpty());

    // A's lock moves to the other file: the first is free for B.
    EXPECT_EQ(a->lockProjectFile(other), Project::LockResult::Taken);
    EXPECT_EQ(b->lockProjectFile(file), Project::LockResult::Taken);
    EXPECT_EQ(b->lockProjectFile(other), Project::LockResult::HeldElsewhere);
    EXPECT_EQ(b->lockedFile(), file);
    a.reset();
    EXPECT_FALSE(QFileInfo::exists(Project::lockFileName(other)));
    EXPECT_EQ(b->lockProjectFile(other), Project::LockResult::Taken);

    // No lock where no file can be made.
    const QString closed = env.dir.filePath("closed");
    QDir().mkpath(closed);
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(closed).isWritable()) {
        EXPECT_EQ(b->lockProjectFile(closed + "/p.cklp"), Project::LockResult::Impossible);
        EXPECT_EQ(b->lockedFile(), other);
    }
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The lock of the file a save writes is taken beside the project's own: both
// are held until the save ends; a saved file keeps its lock and the earlier
// one goes, a failed save leaves the earlier one held alone.
TEST(Project, SaveTargetLockIsHeldBesideTheProjectsOwnUntilTheSaveEnds)
{
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "failed");
        ProjectEnv env;
        const QString file = env.dir.filePath("p.cklp");
        const QString target = env.dir.filePath("q.cklp");
        std::unique_ptr<ModelProject> a(env.newProject());
        std::unique_ptr<ModelProject> b(env.newProject());
        ASSERT_EQ(a->lockProjectFile(file), Project::LockResult::Taken);
        // The file already held is no new lock.
        EXPECT_EQ(a->lockSaveTarget(file), Project::LockResult::Taken);
        ASSERT_EQ(a->lockSaveTarget(target), Project::LockResult::Taken);
        EXPECT_EQ(b->lockProjectFile(file), Project::LockResult::HeldElsewhere);
        EXPECT_EQ(b->lockSaveTarget(target), Project::LockResult::HeldElsewhere);
        EXPECT_EQ(a->lockedFile(), file);
        a->endSaveLock(saved);
        EXPECT_EQ(a->lockedFile(), saved ? target : file);
        EXPECT_EQ(b->lockProjectFile(saved ? target : file), Project::LockResult::HeldElsewhere);
        EXPECT_EQ(b->lockProjectFile(saved ? file : target), Project::LockResult::Taken);
        EXPECT_EQ(QFileInfo::exists(Project::lockFileName(file)), true);
    }
}

// Whether another open file holds the system's advisory lock on the file.
static bool heldElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The work folders that editors left behind when they ended without
// removing them (their "lock" held by no process) go; those of live projects,
// here and in another process, stay.
TEST(Project, WorkFoldersLeftByEndedEditorsAreRemoved)
{
    ProjectEnv env;
    std::unique_ptr<ModelProject> live(env.newProject());
    ThreeItems items(live.get());
    ASSERT_TRUE(live->save());
    const QDir workspace(env.workspace);
    // Another editor's, held by a process of its own, and one whose process
    // has ended.
    const QString other = workspace.absoluteFilePath(QString(32, 'a'));
    const QString ended = workspace.absoluteFilePath(QString(32, 'b'));
    // Not a work folder: another name, or no lock.
    const QString foreign = workspace.absoluteFilePath("notes");
    const QString unlocked = workspace.absoluteFilePath(QString(32, 'c'));
    for (const QString& folder : {other, ended, foreign, unlocked}) {
        ASSERT_TRUE(QDir().mkpath(folder + "/points"));
        writeFile(folder + "/project.xml", "<Project/>");
    }
    for (const QString& folder : {other, ended, foreign}) {
        writeFile(folder + "/" + Project::LOCKFILENAME, QByteArray());
    }
    QProcess holder;
    holder.start("flock", {"-x", "--no-fork", other + "/" + Project::LOCKFILENAME, "sleep", "60"});
    ASSERT_TRUE(holder.waitForStarted(5000));
    // Held once flock has taken the lock and runs its command.
    for (int i = 0; i < 250 && !heldElsewhere(other + "/" + Project::LOCKFILENAME); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(heldElsewhere(other + "/" + Project::LOCKFILENAME));

    mvc::proj::ProjectWorkspace* space = env.window->projectWorkspace();
    EXPECT_EQ(space->removeStaleWorkFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(ended));
    for (const QString& folder : {live->workFolder(), other, foreign, unlocked}) {
        EXPECT_TRUE(QFileInfo::exists(folder)) << folder.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(live->absoluteFileName("points/b.dat")));

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_EQ(space->removeStaleWorkFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(live->workFolder()));
    // The live project works on.
    ASSERT_TRUE(live->save());
    ASSERT_TRUE(live->zipTo(env.dir.filePath("live.cklp")));
}

// A project file replaced while it unpacks is another file than the one
// read: the next save asks before it overwrites that one.
TEST(Project, FileReplacedWhileItUnpacksIsChangedOnDisk)
{
    ProjectEnv env;
    const QString file = env.dir.filePath("p.cklp");
    const QString other = env.dir.filePath("other.cklp");
    {
        std::unique_ptr<ModelProject> p(env.newProject());
        ThreeItems items(p.get());
        ASSERT_TRUE(p->save());
        ASSERT_TRUE(p->zipTo(file));
        p->model()->rootItem()->attachChildAtBack(new TestItem("more", p->model()->rootItem()));
        ASSERT_TRUE(p->save());
        ASSERT_TRUE(p->zipTo(other));
    }
    const QDateTime time = QFileInfo(file).lastModified();
    std::unique_ptr<ModelProject> q(env.newProject());
    // Another program's project, put in its place at once (renamed over it)
    // with the same time.
    const QString next = env.dir.filePath("next.cklp");
    ASSERT_TRUE(QFile::copy(other, next));
    {
        QFile f(next);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    bool replaced = false;
    q->setInterruption([&] {
        if (!replaced) {
            replaced = ::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()) == 0;
        }
        return false;
    });
    BoxAnswerer answer(QMessageBox::Ok);
    ASSERT_TRUE(q->unzipFrom(file)) << answer.texts.join('|').toStdString();
    q->setInterruption({});
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(q->changedOnDisk(file));
}

// The file a project read or wrote is known again by its size, time and
// bytes: a change of any is seen, also one that keeps size and time.
TEST(Project, ChangeOnDiskOfTheReadOrWrittenFileIsSeen)
{
    ProjectEnv env;
    const QString file = env.dir.filePath("p.cklp");
    std::unique_ptr<ModelProject> p(env.newProject());
    ThreeItems items(p.get());
    ASSERT_TRUE(p->save());
    ASSERT_TRUE(p->zipTo(file));
    EXPECT_FALSE(p->changedOnDisk(file));
    EXPECT_FALSE(p->changedOnDisk(env.dir.filePath("never.cklp")));

    std::unique_ptr<ModelProject> q(env.newProject());
    ASSERT_TRUE(q->unzipFrom(file));
    EXPECT_FALSE(q->changedOnDisk(file));

    // Same size and time, one byte else.
    const QDateTime time = QFileInfo(file).lastModified();
    QByteArray bytes = fileBytes(file);
    bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 1);
    writeFile(file, bytes);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(file).lastModified(), time);
    EXPECT_TRUE(p->changedOnDisk(file));
    EXPECT_TRUE(q->changedOnDisk(file));
    // Written again, it is the project's own file.
    ASSERT_TRUE(q->zipTo(file));
    EXPECT_FALSE(q->changedOnDisk(file));
    EXPECT_TRUE(p->changedOnDisk(file));
}

TEST(Project, LoadingWithoutMainFileThrows)
{
    ProjectEnv env;
    std::unique_ptr<ModelProject> p(env.newProject());
    EXPECT_ANY_THROW(p->load());
    writeFile(p->mainfile()->absoluteFilename(), "<Project version=\"1.2\"><broken");
    EXPECT_ANY_THROW(p->load());
}

namespace {

// A project file whose "project.xml" holds the bytes.
QString projectFileWith(ProjectEnv& env, const QString& name, const QByteArray& xml)
{
    const QString folder = env.dir.filePath("folder-" + name);
    QDir().mkpath(folder);
    writeFile(QDir(folder).filePath("project.xml"), xml);
    const QString file = env.dir.filePath(name);
    QProcess zip;
    zip.setWorkingDirectory(folder);
    zip.start("zip", {"-q", file, "project.xml"});
    zip.waitForFinished();
    return file;
}

// The elements opened by open and closed by close, levels deep, inside the
// root.
QByteArray nestedProject(const QByteArray& open, const QByteArray& close, int levels)
{
    return "<Project version=\"1.0\">" + open.repeated(levels) + close.repeated(levels) + "</Project>";
}

// A project file whose "project.xml" nests elements levels deep below its
// root; small, since the nesting packs well.
QString nestedProjectFile(ProjectEnv& env, const QString& name, int levels)
{
    return projectFileWith(env, name, "<?xml version=\"1.0\"?>" + nestedProject("<a>", "</a>", levels));
}

} // namespace

// Qt's DOM parser overflows the stack on a document nested some ten thousand
// levels deep: "project.xml" nested deeper than the editor ever writes is
// refused before the parse, naming the file that the user opened.
TEST(Project, NestingFarDeeperThanTheEditorWritesIsRefused)
{
    ProjectEnv env;
    const QString deep = nestedProjectFile(env, "deep.cklp", 200000);
    EXPECT_LT(QFileInfo(deep).size(), 4000);
    std::unique_ptr<ModelProject> p(env.newProject());
    ASSERT_TRUE(p->unzipFrom(deep));
    try {
        p->load();
        ADD_FAILURE() << "no error";
    } catch (const guimisc::ErrorMessage& e) {
        EXPECT_EQ(e.message(), QString("%1 is not a project file: its elements nest more than 1000 levels deep.")
                                   .arg(QDir::toNativeSeparators(deep)));
    }
    const QString work = p->workFolder();
    p.reset();
    EXPECT_FALSE(QFileInfo::exists(work));

    // A thousand levels below the root still load.
    std::unique_ptr<ModelProject> q(env.newProject());
    ASSERT_TRUE(q->unzipFrom(nestedProjectFile(env, "thousand.cklp", 999)));
    EXPECT_NO_THROW(q->load());
}

// The nesting is told from the markup alone: markup inside comments, CDATA
// sections, processing instructions and attribute values is no element, a
// tag that closes itself opens no level. Documents with a type declaration or
// in UTF-16 are judged all the same.
TEST(Project, NestingIsCountedOverElementsOnly)
{
    const QByteArray head = "<?xml version=\"1.0\"?>";
    const QByteArray five = QByteArray("<a>").repeated(5000);
    const QByteArray deep = nestedProject("<a>", "</a>", 1000);
    const QString utf16 = QString::fromLatin1("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + deep);
    const QByteArray bytes16 = "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    const struct {
        const char* name;
        QByteArray xml;
        bool refused;
    } cases[] = {
        {"a thousand levels below the root", head + deep, true},
        {"quoted ends of tags", head + nestedProject("<a v=\"/>\" w='x/' >", "</a >", 1000), true},
        {"empty comment and CDATA before", head + "<!----><?pi ?>" + nestedProject("<a><![CDATA[]]]]>", "</a>", 1000),
         true},
        {"type declaration", head + "<!DOCTYPE Project [<!ENTITY e \"]>\">]>" + deep, true},
        {"UTF-16", bytes16, true},
        {"tags that close themselves", head + nestedProject("<a/><b v='1' />", "<c></c>", 5000), false},
        {"markup in a comment", head + "<!--" + five + "-->" + nestedProject("<a>", "</a>", 999), false},
        {"markup in CDATA",
         head + nestedProject("<a>", "</a>", 999).replace("</Project>", "<![CDATA[" + five + "]]></Project>"), false},
        {"markup in a processing instruction", head + "<?pi " + five + "?>" + nestedProject("<a>", "</a>", 999), false},
    };
    ProjectEnv env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ModelProject> p(env.newProject());
        ASSERT_TRUE(p->unzipFrom(projectFileWith(env, QString(c.name).replace(' ', '_') + ".cklp", c.xml)));
        QString message;
        try {
            p->load();
        } catch (const guimisc::ErrorMessage& e) {
            message = e.message();
        }
        EXPECT_EQ(c.refused, message.contains("nest more than 1000 levels deep")) << message.toStdString();
        if (!c.refused) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        }
    }
}

// A request to end the program (as SIGTERM makes it) cancels the wait for
// the unpacking process, which is killed, and stops the parse of
// "project.xml" at its next read. Run in a child process of its own, since
// the request stays for the rest of the process.
TEST(Project, TerminationRequestCancelsTheUnpackingAndStopsTheParse)
{
    EXPECT_EXIT(
        {
            ProjectEnv env;
            std::unique_ptr<ModelProject> p(env.newProject());
            ThreeItems items(p.get());
            p->save();
            const QString file = env.dir.filePath("slow.cklp");
            p->zipTo(file);
            const QString mainFile = p->mainfile()->absoluteFilename();
            // Listing passes through; unpacking takes half a minute.
            env.fakeProgram("unzip", "case \"$1\" in -Z*) exec /usr/bin/unzip \"$@\";; esac\nexec sleep 30");
            std::unique_ptr<ModelProject> q(env.newProject());
            BoxAnswerer answer(QMessageBox::Ok);
            std::thread signal([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                guimisc::Termination::request();
            });
            QElapsedTimer clock;
            clock.start();
            const bool unzipped = q->unzipFrom(file);
            signal.join();
            if (unzipped || clock.elapsed() > 15000 || !answer.texts.isEmpty()) std::_Exit(1);
            QDomDocument doc;
            try {
                guimisc::xml::XmlSupport::loadDom(mainFile, &doc);
                std::_Exit(2);
            } catch (const guimisc::ErrorMessage&) {}
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// An unpacking with an interruption delivers the user's input meanwhile (a
// click on the caller's Cancel) and ends quietly when it asks, the file's
// name unset; without it the input waits.
TEST(Project, InterruptedUnpackingEndsQuietlyAndTakesInputMeanwhile)
{
    ProjectEnv env;
    std::unique_ptr<ModelProject> p(env.newProject());
    ThreeItems items(p.get());
    ASSERT_TRUE(p->save());
    const QString file = env.dir.filePath("slow.cklp");
    ASSERT_TRUE(p->zipTo(file));
    // Listing passes through; unpacking takes half a minute.
    env.fakeProgram("unzip", "case \"$1\" in -Z*) exec /usr/bin/unzip \"$@\";; esac\nexec sleep 30");
    std::unique_ptr<ModelProject> q(env.newProject());
    QPushButton cancel("Cancel");
    cancel.show();
    bool canceled = false;
    QObject::connect(&cancel, &QPushButton::clicked, [&] { canceled = true; });
    QTimer::singleShot(300, [&] {
        const QPoint centre = cancel.rect().center();
        QApplication::postEvent(
            &cancel, new QMouseEvent(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QApplication::postEvent(
            &cancel, new QMouseEvent(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });
    q->setInterruption([&] { return canceled; });
    BoxAnswerer answer(QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(q->unzipFrom(file));
    EXPECT_TRUE(canceled);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(answer.texts.isEmpty());
    EXPECT_TRUE(q->filename().isEmpty());
    EXPECT_EQ(env.window->modeDepth, 0);
}

TEST(Project, DestroyingRemovesTheWorkFolderOnly)
{
    ProjectEnv env;
    writeFile(QDir(env.workspace).filePath("neighbour.txt"), "keep");
    std::unique_ptr<ModelProject> other(env.newProject());
    std::unique_ptr<ModelProject> p(env.newProject());
    const QString work = p->workFolder();
    EXPECT_NE(work, other->workFolder());
    EXPECT_TRUE(QFileInfo(QDir(work).filePath("lock")).isFile());
    ThreeItems items(p.get());
    items.sub->data = "beta";
    ASSERT_TRUE(p->save());
    ASSERT_TRUE(QFileInfo(QDir(work).filePath("points/b.dat")).isFile());
    p.reset();
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(QFileInfo(other->workFolder()).isDir());
    EXPECT_EQ(fileBytes(QDir(env.workspace).filePath("neighbour.txt")), "keep");
}

TEST(Project, NewWorkFoldersAreCreatedAndDistinct)
{
    ProjectEnv env;
    const QString first = Project::newWorkfolderName(env.workspace);
    const QString second = Project::newWorkfolderName(env.workspace);
    EXPECT_TRUE(QFileInfo(first).isDir());
    EXPECT_TRUE(QFileInfo(second).isDir());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName().size(), 32);
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(env.workspace).absolutePath());
}

TEST(ProjectItem, PathsFollowTheParentChain)
{
    ProjectEnv env;
    std::unique_ptr<ModelProject> p(env.newProject());
    auto root = p->model()->rootItem();
    auto points = new TestItem("points", root);
    root->attachChildAtBack(points);
    points->setSubPath("points");
    auto a = new TestItem("a", points);
    points->attachChildAtBack(a);
    a->setSubPath("a");
    a->setFilename("tin.tin");
    auto top = new TestItem("top", root);
    root->attachChildAtBack(top);
    top->setFilename("tin.tin");
    EXPECT_EQ(a->relativeFilename(), "points/a/tin.tin");
    EXPECT_EQ(top->relativeFilename(), "./tin.tin");
    EXPECT_EQ(a->absoluteFilename(), QDir(p->workFolder()).filePath("points/a/tin.tin").toStdString());
    ASSERT_TRUE(p->save());
    EXPECT_TRUE(QFileInfo(QDir(p->workFolder()).filePath("points/a")).isDir());
    EXPECT_TRUE(QFileInfo(QDir(p->workFolder()).filePath("points/a/tin.tin")).isFile());
    EXPECT_FALSE(p->mainfile()->isModified());
}

TEST(ProjectWorkspace, DefaultsToAFolderInHome)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    QSettings().remove("general/workspace");
    {
        mvc::proj::ProjectWorkspace ws(".kelpa_workspace", nullptr);
        EXPECT_EQ(ws.workspace().absolutePath(), QDir(home.path()).filePath(".kelpa_workspace"));
        EXPECT_TRUE(ws.workspace().exists());
        const QString tmp = ws.tmpFileName();
        EXPECT_FALSE(QFileInfo::exists(tmp));
        EXPECT_EQ(QFileInfo(tmp).absolutePath(), ws.workspace().absolutePath());
    }
    // A cleared setting falls back to the default, never the current folder.
    for (const QString& blank : {QString(""), QString("  ")}) {
        QSettings().setValue("general/workspace", blank);
        mvc::proj::ProjectWorkspace ws(".kelpa_workspace", nullptr);
        EXPECT_EQ(ws.workspace().absolutePath(), QDir(home.path()).filePath(".kelpa_workspace"));
    }
    QSettings().remove("general/workspace");
    qputenv("HOME", oldHome);
}

TEST(Project, FailingItemSaveIsReportedAndKeepsTheMainFile)
{
    ProjectEnv env;
    std::unique_ptr<ModelProject> p(env.newProject());
    ThreeItems items(p.get());
    ASSERT_TRUE(p->save());
    const QByteArray old = fileBytes(p->mainfile()->absoluteFilename());
    items.none->setUnchecked();
    p->mainfile()->setModified(true);
    items.sub->onSave = [] { throw std::runtime_error("disk full"); };
    BoxAnswerer answer(QMessageBox::Ok);
    EXPECT_FALSE(p->save());
    EXPECT_EQ(answer.texts, QStringList{"disk full"});
    EXPECT_EQ(fileBytes(p->mainfile()->absoluteFilename()), old);
    EXPECT_TRUE(p->mainfile()->isModified());
    EXPECT_EQ(env.window->modeDepth, 0);
}

// An item may list a data file that it did not write (a TIN item without a
// TIN), and two items may list one file; neither may block saving.
TEST(Project, SavesWhenListedFilesAreAbsentOrRepeated)
{
    struct Case {
        const char* name;
        const char* secondFile; // file name of the item "none", or null
        bool removeFirst;       // the item "file" writes nothing
        QStringList listing;
    };
    const Case cases[] = {
        {"file not written", nullptr, true, {"points/b.dat", "project.xml"}},
        {"same file twice", "a.dat", false, {"a.dat", "points/b.dat", "project.xml"}},
    };
    for (const Case& c : cases) {
        ProjectEnv env;
        const QString target = env.dir.filePath("river.cklp");
        std::unique_ptr<ModelProject> p(env.newProject());
        ThreeItems items(p.get());
        if (c.secondFile) {
            items.none->setFilename(c.secondFile);
        }
        ASSERT_TRUE(p->save()) << c.name;
        if (c.removeFirst) {
            ASSERT_TRUE(QFile::remove(QString::fromLocal8Bit(items.file->absoluteFilename().c_str()))) << c.name;
        }
        BoxAnswerer answer(QMessageBox::Ok);
        EXPECT_TRUE(p->zipTo(target)) << c.name;
        EXPECT_TRUE(answer.texts.isEmpty()) << c.name;
        EXPECT_EQ(zipListing(target), c.listing) << c.name;
        EXPECT_EQ(p->filename(), target) << c.name;
    }
}
