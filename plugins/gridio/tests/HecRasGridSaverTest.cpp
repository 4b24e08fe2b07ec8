#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <limits>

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

namespace {

v4Structured15dGridWithCrossSection* sectionsOf(v4InputGrid* grid)
{
    return static_cast<v4Structured15dGridWithCrossSection*>(grid->grid());
}

} // namespace

// A node or an altitude point that is not finite, in two sections: refused
// before the file is opened, naming the first in the grid's order with its
// value; a roughness that is not finite is named too.
TEST_F(HecRasGridSaverTest, NonFiniteNodesAltitudesAndRoughnessesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::function<void(v4InputGrid*)> damage;
        const char* why;
    } cases[] = {
        {"height nan",
         [&](v4InputGrid* g) {
             sectionsOf(g)->crossSections()[1].altitudeInfo()[3].setY(nan);
             sectionsOf(g)->crossSections()[2].altitudeInfo()[0].setY(nan);
         },
         "The altitude point 4 of cross section 2 is not finite: position 15, height nan."},
        {"height -inf", [&](v4InputGrid* g) { sectionsOf(g)->crossSections()[2].altitudeInfo()[5].setY(-inf); },
         "The altitude point 6 of cross section 3 is not finite: position 12, height -inf."},
        {"position inf",
         [&](v4InputGrid* g) {
             sectionsOf(g)->crossSections()[0].altitudeInfo()[1].setX(inf);
             sectionsOf(g)->crossSections()[1].altitudeInfo()[0].setX(nan);
         },
         "The altitude point 2 of cross section 1 is not finite: position inf, height 2.5."},
        {"node nan", [&](v4InputGrid* g) { sectionsOf(g)->vtkData()->data()->GetPoints()->SetPoint(1, nan, 40, 0); },
         "The node of cross section 2 is not finite: x nan, y 40."},
        {"roughness nan",
         [&](v4InputGrid* g) {
             static_cast<GridComplexAttributeContainer*>(g->attribute("Crosssection"))
                 ->groups()[2]
                 .containerSet()
                 .reals()["n_simple"] = InputConditionContainerReal(nan);
         },
         "The roughness nan of cross section 1 is not a finite number."},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (earlier ? " over an earlier file" : ""));
            auto grid = threeSections();
            c.damage(grid.get());
            expectRefused(m_saver, grid.get(), m_path, earlier, c.why);
        }
    }
}

namespace {

// One number of a card field and the decimals it was written with.
struct Field {
    double value;
    int decimals;
};

// Reads a card as a HEC-2 reader does, independently of the writer: the
// record name in columns 1-2, then ten fields of 8 columns (the first holding
// columns 3-8), each blank or one number; fails on anything else.
std::vector<Field> readCard(const QString& line)
{
    std::vector<Field> fields;
    EXPECT_LE(line.size(), 80) << line.toStdString();
    for (int k = 0; k * 8 < line.size(); ++k) {
        const QString text = (k == 0 ? line.mid(2, 6) : line.mid(k * 8, 8)).trimmed();
        if (text.isEmpty()) continue;
        bool ok = false;
        const double value = text.toDouble(&ok);
        EXPECT_TRUE(ok) << "field " << k << " of " << line.toStdString();
        const int point = text.indexOf('.');
        fields.push_back({value, point < 0 ? 0 : static_cast<int>(text.size()) - point - 1});
    }
    return fields;
}

// The values of the cards of one record name from the line at, in order.
std::vector<Field> record(const QStringList& file, int* at, const char* name)
{
    std::vector<Field> values;
    while (*at < file.size() && file[*at].startsWith(name)) {
        for (const Field& f : readCard(file[*at])) values.push_back(f);
        ++*at;
    }
    return values;
}

void expectWithinDecimals(const std::vector<Field>& read, const std::vector<double>& written)
{
    ASSERT_EQ(written.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_LE(std::abs(read[i].value - written[i]), 0.5 * std::pow(10.0, -read[i].decimals) * (1 + 1e-12))
            << "value " << i << ": " << written[i] << " read as " << read[i].value;
    }
}

} // namespace

// Heights, positions and roughness stations from -99999 to 1e20: written
// with fewer decimals where the field asks for too many, every card within
// its columns and every value read back within the decimals written, or the
// export refused naming the value.
TEST_F(HecRasGridSaverTest, LargeValuesKeepTheirFieldsOrAreRefused)
{
    enum Place { Height, Position, Station };
    // Where the value goes: heights in the 6 columns of a line's first pair and
    // the 7 of another pair, positions in 7 columns, roughness stations in 7
    // columns and in the 5 of a continued line.
    // Per place the columns of the field that refuses the value, 0 where it
    // fits (a station too wide for 7 columns is refused there, before the 5).
    const struct {
        double value;
        int refusedBy[3];
    } cases[] = {
        {-99999, {0, 0, 5}},  {-1000, {0, 0, 0}},   {-999.9, {0, 0, 0}},    {-999.96, {0, 0, 0}}, {99.996, {0, 0, 0}},
        {9999.9, {0, 0, 0}},  {9999.96, {0, 0, 0}}, {10000, {0, 0, 0}},     {99999, {0, 0, 0}},   {99999.6, {0, 0, 5}},
        {100000, {0, 0, 5}},  {-100000, {6, 0, 5}}, {-999999.4, {6, 0, 5}}, {1e6, {6, 0, 5}},     {-1e6, {6, 7, 7}},
        {9999999, {6, 0, 5}}, {1e7, {6, 7, 7}},     {1e20, {6, 7, 7}},
    };
    const char* const names[] = {"height", "position", "roughness station"};
    for (const auto& c : cases) {
        for (const Place place : {Height, Position, Station}) {
            SCOPED_TRACE(std::string(names[place]) + " " + QString::number(c.value, 'g', 15).toStdString());
            // Section 1 (written last): seven points, the value at points 1, 2
            // and 6 (heights) or 2 and 6 (positions); section 2: two points.
            auto sections = std::make_unique<v4Structured15dGridWithCrossSection>();
            sections->setNodes({{0, 0}, {0, 25}});
            std::vector<QPointF>& points = sections->crossSections()[0].altitudeInfo();
            for (int i = 0; i < 7; ++i) points.emplace_back(i, 1.5);
            if (place == Height) {
                for (int i : {0, 1, 5}) points[i].setY(c.value);
            } else if (place == Position) {
                for (int i : {1, 5}) points[i].setX(c.value);
            }
            sections->crossSections()[1].altitudeInfo() = {{0, 2}, {4, 3}};
            // The table's stations 1, value, 3, 4, value, 6, 7 (the second
            // value starting the continued line), n alternating.
            std::vector<double> stations = {0, 1, 2, 3, 4, 5, 6, 7};
            if (place == Station) stations[2] = stations[5] = c.value;
            const std::vector<double> n = {0, 0.03, 0.04, 0.03, 0.04, 0.03, 0.04, 0.03};
            auto attribute = std::make_unique<GridComplexAttributeContainer>("Crosssection");
            attribute->groups().push_back(group(0, 0.025, {0, 1}, {0.1, 0.1}, {0, 1}, {0.1, 0.1}));
            attribute->groups().push_back(group(1, 0.02, stations, n, {0, 1}, {0.1, 0.1}));
            v4InputGrid grid(std::move(sections));
            grid.addAttribute(std::move(attribute));

            if (c.refusedBy[place] > 0) {
                expectRefused(m_saver, &grid, m_path, true,
                              QString("The %1 %2 of cross section 1 does not fit in the %3 columns of its field.")
                                  .arg(names[place])
                                  .arg(QString::number(c.value, 'g', 15))
                                  .arg(c.refusedBy[place]));
                continue;
            }
            bool ok = false;
            EXPECT_EQ(QStringList(),
                      withBoxesAnswered([&] { ok = m_saver->exportGrid(&grid, m_path, "", nullptr, nullptr); }));
            ASSERT_TRUE(ok);
            const QStringList file = lines(m_path);
            for (const QString& line : file) EXPECT_LE(line.size(), 80) << line.toStdString();
            // Section 2 first, then section 1.
            int at = 0;
            while (at < file.size() && !file[at].startsWith("X1     1 ")) ++at;
            ASSERT_LT(at, file.size());
            const double width = points.back().x() - points.front().x();
            expectWithinDecimals(record(file, &at, "X1"), {1, 7, 0, width, 25, 25, 25});
            std::vector<double> nh = {7};
            for (int j = 1; j < 8; ++j) nh.insert(nh.end(), {n[j], stations[j]});
            expectWithinDecimals(record(file, &at, "NH"), nh);
            std::vector<double> gr;
            for (const QPointF& p : points) gr.insert(gr.end(), {p.y(), p.x()});
            expectWithinDecimals(record(file, &at, "GR"), gr);
            EXPECT_EQ(file.size(), at);
        }
    }
}

TEST_F(HecRasGridSaverTest, RefusalLeavesEveryKindOfTargetAlone)
{
    auto grid = threeSections();
    sectionsOf(grid.get())->crossSections()[0].altitudeInfo()[0].setY(std::numeric_limits<double>::infinity());
    expectRefusalLeavesTargetsAlone(m_saver, grid.get(),
                                    "The altitude point 1 of cross section 1 is not finite: position -5, height inf.");
}
