// The grid exports of the plug-ins onto the targets a user's file is: a
// read-only file, a symbolic link, a file of mode 0664 in a shared group and
// a file of two names (the full disk is told by each saver's own test).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "GridExporterI.h"
#include "GridioTestSupport.h"
#include "v4InputGrid.h"

namespace {

const QByteArray EARLIER("EARLIER");
// A group that no user of the machine has: root gives it to the files.
const gid_t SHARED_GROUP = 54321;

// 3 x 2 nodes of a structured grid.
std::unique_ptr<v4InputGrid> landXmlGrid()
{
    auto grid = std::make_unique<v4Structured2dGrid>();
    grid->setDimensions(3, 2);
    vtkStructuredGrid* data = grid->vtkConcreteData()->concreteData();
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 3; ++i) data->GetPoints()->SetPoint(j * 3 + i, 5.0 * i, 4.0 * j, 0);
    }
    return std::make_unique<v4InputGrid>(std::move(grid));
}

// Two cross sections of two points, one roughness group each.
std::unique_ptr<v4InputGrid> hecRasGrid()
{
    auto grid = std::make_unique<v4Structured15dGridWithCrossSection>();
    grid->setNodes({{0, 0}, {0, 100}});
    auto attribute = std::make_unique<GridComplexAttributeContainer>("Crosssection");
    for (int k = 0; k < 2; ++k) {
        grid->crossSections()[k].altitudeInfo() = {{0, 1.0 + k}, {5, 2.0 + k}};
        GridComplexConditionGroup g;
        InputConditionContainerSet& set = g.containerSet();
        set.integers()["n_type"] = InputConditionContainerInteger(0);
        set.reals()["n_simple"] = InputConditionContainerReal(0.03);
        set.functionals()["n_h"].setParam({0, 1});
        set.functionals()["n_h"].setValue("NVAL", {0.1, 0.1});
        set.functionals()["n_h_v"].setParam({0, 1});
        set.functionals()["n_h_v"].setValue("BOTN", {0.1, 0.1});
        attribute->groups().push_back(g);
    }
    auto input = std::make_unique<v4InputGrid>(std::move(grid));
    input->addAttribute(std::move(attribute));
    return input;
}

struct Saver {
    const char* name;
    const char* library;
    const char* file;
    std::unique_ptr<v4InputGrid> (*grid)();
    // Whether a file that cannot be written is told in a box.
    bool tellsRefusal;
};

void PrintTo(const Saver& c, std::ostream* os) { *os << c.name; }

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct stat statOf(const QString& path, bool link = false)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((link ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info)) != 0) info.st_ino = 0;
    return info;
}

bool putEarlier(const QString& path)
{
    QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(EARLIER) == EARLIER.size();
}

QString realOf(const QString& path) { return QFileInfo(path).absolutePath() + "/real/" + QFileInfo(path).fileName(); }

struct Target {
    const char* name;
    // Makes the earlier file at path; false when the case cannot be made here.
    bool (*prepare)(const QString& path);
    // Judges the file after the export: its result and the boxes' texts.
    void (*check)(const Saver& saver, const QString& path, bool ok, const QStringList& boxes);
    // The entries of the folder afterwards, for the file's name.
    QStringList (*entries)(const QString& name);
};

void PrintTo(const Target& c, std::ostream* os) { *os << c.name; }

const Target TARGETS[] = {
    {"ReadOnlyFile",
     [](const QString& path) { return putEarlier(path) && ::chmod(QFile::encodeName(path).constData(), 0444) == 0; },
     [](const Saver& saver, const QString& path, bool ok, const QStringList& boxes) {
         EXPECT_FALSE(ok);
         EXPECT_EQ(bytesOf(path), EARLIER);
         EXPECT_EQ(statOf(path).st_mode & 07777, 0444u);
         if (saver.tellsRefusal) {
             ASSERT_EQ(boxes.size(), 1);
             EXPECT_EQ(boxes[0], "Error: Error occured while exporting to " + QDir::toNativeSeparators(path) + "\n" +
                                     QString::fromLocal8Bit(std::strerror(EACCES)));
         } else {
             EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
         }
     },
     [](const QString& name) { return QStringList{name}; }},
    {"SymbolicLink",
     [](const QString& path) {
         QDir().mkpath(QFileInfo(realOf(path)).absolutePath());
         QFile::remove(path);
         return putEarlier(realOf(path)) &&
                ::symlink(QFile::encodeName("real/" + QFileInfo(path).fileName()).constData(),
                          QFile::encodeName(path).constData()) == 0;
     },
     [](const Saver&, const QString& path, bool ok, const QStringList&) {
         EXPECT_TRUE(ok);
         EXPECT_TRUE(S_ISLNK(statOf(path, true).st_mode));
         EXPECT_NE(bytesOf(realOf(path)), EARLIER);
         EXPECT_GT(bytesOf(realOf(path)).size(), 0);
         EXPECT_EQ(QDir(QFileInfo(realOf(path)).absolutePath())
                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                   QStringList{QFileInfo(path).fileName()});
     },
     [](const QString& name) {
         return QStringList{name, "real"};
     }},
    {"SharedGroupFile",
     [](const QString& path) {
         const QByteArray name = QFile::encodeName(path);
         return putEarlier(path) && ::chown(name.constData(), static_cast<uid_t>(-1), SHARED_GROUP) == 0 &&
                ::chmod(name.constData(), 0664) == 0;
     },
     [](const Saver&, const QString& path, bool ok, const QStringList& boxes) {
         EXPECT_TRUE(ok);
         EXPECT_NE(bytesOf(path), EARLIER);
         EXPECT_EQ(statOf(path).st_mode & 07777, 0664u);
         EXPECT_EQ(statOf(path).st_gid, SHARED_GROUP);
         EXPECT_FALSE(boxes.join('|').contains("could not be kept")) << boxes.join('|').toStdString();
     },
     [](const QString& name) { return QStringList{name}; }},
    {"FileOfTwoNames",
     [](const QString& path) {
         return putEarlier(path) &&
                ::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".2").constData()) == 0;
     },
     [](const Saver&, const QString& path, bool ok, const QStringList&) {
         EXPECT_TRUE(ok);
         EXPECT_NE(bytesOf(path), EARLIER);
         EXPECT_EQ(bytesOf(path + ".2"), bytesOf(path));
         EXPECT_EQ(statOf(path).st_ino, statOf(path + ".2").st_ino);
     },
     [](const QString& name) {
         return QStringList{name, name + ".2"};
     }},
};

const Saver SAVERS[] = {
    {"LandXml", "landxmlgridsaver", "grid.xml", &landXmlGrid, true},
    {"HecRas", "hecrasgridsaver", "geometry.dat", &hecRasGrid, false},
};

class GridExportTargets : public ::testing::TestWithParam<std::tuple<Saver, Target>> {};

// A read-only file is refused (told in a box where the saver tells a file
// that cannot be opened) and kept; a link stays a link and the file it names
// gets the new bytes; a shared group's file keeps its mode and group; the
// other name of a file sees the new bytes; nothing else is left beside.
TEST_P(GridExportTargets, AreKeptAsTheUserExpects)
{
    const Saver& saver = std::get<0>(GetParam());
    const Target& target = std::get<1>(GetParam());
    QPluginLoader loader;
    auto* exporter = loadPlugin<GridExporterI>(saver.library, &loader);
    ASSERT_NE(nullptr, exporter);
    const QString folder = testFolder().filePath(QString("targets-%1-%2").arg(saver.name, target.name));
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/" + saver.file;
    if (!target.prepare(path)) GTEST_SKIP() << "the case cannot be made here";
    const auto grid = saver.grid();
    bool ok = false;
    const QStringList boxes =
        withBoxesAnswered([&] { ok = exporter->exportGrid(grid.get(), path, "", nullptr, nullptr); });
    target.check(saver, path, ok, boxes);
    QStringList expected = target.entries(saver.file);
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
}

INSTANTIATE_TEST_SUITE_P(Exports, GridExportTargets,
                         ::testing::Combine(::testing::ValuesIn(SAVERS), ::testing::ValuesIn(TARGETS)),
                         [](const ::testing::TestParamInfo<std::tuple<Saver, Target>>& p) {
                             return std::string(std::get<0>(p.param).name) + "Onto" + std::get<1>(p.param).name;
                         });

} // namespace
