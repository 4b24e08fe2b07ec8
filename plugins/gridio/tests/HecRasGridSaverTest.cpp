#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <functional>

#include "GridExporterI.h"
#include "GridioTestSupport.h"
#include "v4InputGrid.h"

namespace {

GridComplexConditionGroup group(int type, double simple, const std::vector<double>& param,
                                const std::vector<double>& nval, const std::vector<double>& botnParam,
                                const std::vector<double>& botn)
{
    GridComplexConditionGroup g;
    InputConditionContainerSet& set = g.containerSet();
    set.integers()["n_type"] = InputConditionContainerInteger(type);
    set.reals()["n_simple"] = InputConditionContainerReal(simple);
    set.functionals()["n_h"].setParam(param);
    set.functionals()["n_h"].setValue("NVAL", nval);
    set.functionals()["n_h_v"].setParam(botnParam);
    set.functionals()["n_h_v"].setValue("BOTN", botn);
    return g;
}

// Three sections (2, 5 and 6 altitude points) on nodes 50 and 1250 m apart;
// the first group (for the last section) holds a table of fifteen pairs after
// its runs of equal values are joined.
std::unique_ptr<v4InputGrid> threeSections()
{
    auto grid = std::make_unique<v4Structured15dGridWithCrossSection>();
    grid->setNodes({{0, 0}, {30, 40}, {30, 1290}});
    grid->crossSections()[0].altitudeInfo() = {{-5, 2.0}, {5, 2.5}};
    grid->crossSections()[1].altitudeInfo() = {{0, 3.0}, {5, 1.5}, {10, -0.5}, {15, 1.2}, {20, 3.3}};
    grid->crossSections()[2].altitudeInfo() = {{0, 10.5}, {2, 8.0}, {4.5, 5.4}, {7, 6.1}, {9.3, 8.9}, {12, 11.2}};
    auto input = std::make_unique<v4InputGrid>(std::move(grid));
    auto attribute = std::make_unique<GridComplexAttributeContainer>("Crosssection");
    const std::vector<double> param = {100, 105, 107, 110,   115.5, 120, 125.25, 160,  180,
                                       200, 250, 300, 350.5, 500,   700, 900,    1099, 1350};
    const std::vector<double> nval = {0,    0.03,  0.035, 0.035, 0.04, 0.045, 0.05, 0.03,  0.035,
                                      0.04, 0.045, 0.045, 0.05,  0.03, 0.035, 0.04, 0.045, 0.05};
    attribute->groups().push_back(group(1, 0.02, param, nval, {0, 1}, {0.1, 0.1}));
    attribute->groups().push_back(group(2, 0.02, {0, 1}, {0.1, 0.1}, {0, 10, 20, 30}, {0.05, 0.03, 0.03, 0.04}));
    attribute->groups().push_back(group(0, 0.025, {0, 1}, {0.1, 0.1}, {0, 1}, {0.1, 0.1}));
    input->addAttribute(std::move(attribute));
    return input;
}

QStringList lines(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList result;
    QTextStream in(&file);
    while (!in.atEnd()) result << in.readLine();
    return result;
}

// Card layout: at most 80 columns; X1, NH and GR lines are 8-column slots,
// the first holding the record name in columns 1-2 and a number, the others
// a right-aligned number each; a NH or GR line continued by the next is full.
void checkCardLayout(const QStringList& file)
{
    for (int i = 0; i < file.size(); ++i) {
        const QString& line = file[i];
        SCOPED_TRACE(line.toStdString());
        EXPECT_LE(line.size(), 80);
        const QString id = line.left(2);
        if (id != "X1" && id != "NH" && id != "GR") continue;
        for (int slot = 0; slot * 8 < line.size(); ++slot) {
            const QString field = line.mid(slot * 8, 8).mid(slot == 0 ? 2 : 0);
            bool ok = false;
            field.trimmed().toDouble(&ok);
            EXPECT_TRUE(ok) << "slot " << slot;
            EXPECT_FALSE(field.endsWith(' ')) << "slot " << slot;
        }
        if (i + 1 < file.size() && file[i + 1].startsWith(id) && id != "X1") {
            EXPECT_EQ(80, line.size());
        }
    }
}

class HecRasGridSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saver = loadPlugin<GridExporterI>("hecrasgridsaver", &m_loader);
        ASSERT_NE(nullptr, m_saver);
        m_path = testFolder().filePath("geometry.dat");
        QFile::remove(m_path);
    }

    QPluginLoader m_loader;
    GridExporterI* m_saver = nullptr;
    QString m_path;
};

} // namespace

TEST_F(HecRasGridSaverTest, WritesTheCardsOfEverySectionLastFirst)
{
    const auto grid = threeSections();
    bool ok = false;
    EXPECT_TRUE(
        withBoxesAnswered([&] { ok = m_saver->exportGrid(grid.get(), m_path, "", nullptr, nullptr); }).isEmpty());
    EXPECT_TRUE(ok);
    const QStringList written = lines(m_path);
    EXPECT_EQ(lines(KELPA_TEST_DATA_DIR "/hecras-three-sections.dat"), written);
    checkCardLayout(written);
}

TEST_F(HecRasGridSaverTest, GridWithoutSectionsGivesTheHeaderOnly)
{
    auto grid = std::make_unique<v4Structured15dGridWithCrossSection>();
    v4InputGrid input(std::move(grid));
    ASSERT_TRUE(m_saver->exportGrid(&input, m_path, "", nullptr, nullptr));
    EXPECT_EQ(lines(KELPA_TEST_DATA_DIR "/hecras-three-sections.dat").mid(0, 8), lines(m_path));
}

TEST_F(HecRasGridSaverTest, UnusableGridsGiveAnErrorBoxAndKeepTheEarlierFile)
{
    const struct {
        const char* name;
        std::function<void(v4InputGrid*)> damage;
    } cases[] = {
        {"no attribute", nullptr},
        {"fewer groups",
         [](v4InputGrid* g) {
             static_cast<GridComplexAttributeContainer*>(g->attribute("Crosssection"))->groups().pop_back();
         }},
        {"short value list",
         [](v4InputGrid* g) {
             auto& f = static_cast<GridComplexAttributeContainer*>(g->attribute("Crosssection"))
                           ->groups()[0]
                           .containerSet()
                           .functionals()["n_h"];
             std::vector<double> values = f.value("NVAL");
             values.pop_back();
             f.setValue("NVAL", values);
         }},
        {"section without points",
         [](v4InputGrid* g) {
             static_cast<v4Structured15dGridWithCrossSection*>(g->grid())->crossSections()[1].altitudeInfo().clear();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = threeSections();
        if (!c.damage) {
            auto bare = std::make_unique<v4Structured15dGridWithCrossSection>();
            bare->setNodes({{0, 0}});
            bare->crossSections()[0].altitudeInfo() = {{0, 1}};
            grid = std::make_unique<v4InputGrid>(std::move(bare));
        } else {
            c.damage(grid.get());
        }
        {
            QFile earlier(m_path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("EARLIER");
        }
        bool ok = true;
        const QStringList boxes =
            withBoxesAnswered([&] { ok = m_saver->exportGrid(grid.get(), m_path, "", nullptr, nullptr); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(1, boxes.size());
        // The earlier file stays as it was, alone.
        QFile earlier(m_path);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("EARLIER"));
        EXPECT_EQ(QFileInfo(m_path).dir().entryList({"geometry.dat*"}, QDir::Files | QDir::Hidden),
                  QStringList{"geometry.dat"});
    }
}

TEST_F(HecRasGridSaverTest, FileThatCannotBeOpenedGivesFalseSilently)
{
    const auto grid = threeSections();
    bool ok = true;
    const QStringList boxes = withBoxesAnswered([&] {
        ok = m_saver->exportGrid(grid.get(), testFolder().filePath("no/such/folder.dat"), "", nullptr, nullptr);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes.isEmpty());
}

// Two hundred sections of fifty points: some hundred kilobytes of cards.
TEST_F(HecRasGridSaverTest, FullDiskKeepsTheEarlierFileAndNamesTheReason)
{
    auto grid = std::make_unique<v4Structured15dGridWithCrossSection>();
    std::vector<QPointF> nodes;
    for (int k = 0; k < 200; ++k) nodes.emplace_back(0, 10.0 * k);
    grid->setNodes(nodes);
    auto attribute = std::make_unique<GridComplexAttributeContainer>("Crosssection");
    for (int k = 0; k < 200; ++k) {
        for (int i = 0; i < 50; ++i) grid->crossSections()[k].altitudeInfo().emplace_back(i, 0.1 * ((i * k) % 37));
        attribute->groups().push_back(group(0, 0.03, {0, 1}, {0.1, 0.1}, {0, 1}, {0.1, 0.1}));
    }
    v4InputGrid input(std::move(grid));
    input.addAttribute(std::move(attribute));
    expectFullDiskKeepsTheEarlierFile(m_saver, &input, "geometry.dat");
}
