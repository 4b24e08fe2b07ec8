// A storm of random two-point path edits stacked on a 100 m plane through
// the real main window: each edit picks one of the browser's ten molds at
// random and a random path, and must apply. The storm of one seed runs in
// two processes, the second with a different pattern of allocations, and
// both must leave the same TINs after every edit: the merge must not depend
// on where its objects happen to lie in memory.

#include "EditsTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>
#include <random>

using namespace landforgetest;

namespace {

constexpr int kEdits = 64;

// The TIN's triangles as sorted coordinate triples, digested.
QByteArray digest(const Tin& tin)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const Triple& t : triangleSet(tin)) {
        hash.addData(reinterpret_cast<const char*>(t.data()), static_cast<int>(sizeof(double) * t.size()));
    }
    return hash.result().toHex();
}

// The plane area the TIN's triangles cover, counting overlaps twice: the
// plane's own 100 m x 100 m while the edited TIN is one sheet.
double planeArea(const Tin& tin)
{
    std::vector<double> areas;
    for (const auto& t : tin.allTriangles()) {
        areas.push_back(t->area());
    }
    std::sort(areas.begin(), areas.end());
    double sum = 0;
    for (double a : areas) {
        sum += a;
    }
    return sum;
}

// Blocks of random sizes held and freed in a random order, so that the
// objects the editor makes next land at other addresses, in another order.
class AllocationNoise {
public:
    explicit AllocationNoise(unsigned seed) : m_random(seed) {}
    void stir()
    {
        std::uniform_int_distribution<int> size(8, 600);
        for (int i = 0; i < 400; ++i) {
            m_blocks.emplace_back(static_cast<std::size_t>(size(m_random)));
        }
        std::shuffle(m_blocks.begin(), m_blocks.end(), m_random);
        m_blocks.resize(m_blocks.size() / 2);
    }

private:
    std::mt19937 m_random;
    std::vector<std::vector<char>> m_blocks;
};

// The storm's driver: runs only when STORM_OUT names the file for its log.
// One line per edit: its mold, path, outcome and the digests of the edited
// TIN and of the edit's added and removed TINs.
TEST(PathEditStormDriver, DISABLED_Run)
{
    const QString out = qEnvironmentVariable("STORM_OUT");
    ASSERT_FALSE(out.isEmpty());
    const unsigned seed = qEnvironmentVariableIntValue("STORM_SEED");
    const int noise = qEnvironmentVariableIntValue("STORM_NOISE");
    AllocationNoise allocations(seed * 7919u + static_cast<unsigned>(noise));

    EditorSandbox sandbox;
    landforge::MainWindow w;
    Editor ed{w};
    w.show();
    const QString stl = sandbox.path(QStringLiteral("plane.stl"));
    writeFlatStl(stl, 10, 10.0);
    w.openProject(stl);
    ASSERT_TRUE(ed.window());
    ed.window()->showMaximized();
    QApplication::processEvents();
    ed.wholeMetrePixels();

    QFile log(out);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&log);
    auto browser = ed.window()->findChild<landforge::MoldsContainerBrowser*>()->moldsContainerWidget();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(5, 95);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    std::uniform_real_distribution<double> length(5, 20);
    std::uniform_int_distribution<int> groupOf(0, 1);
    for (int i = 0; i < kEdits; ++i) {
        if (noise) allocations.stir();
        const int type = groupOf(random);
        browser->tabWidget()->setCurrentIndex(type);
        const auto icons = browser->groupWidget(type)->icons();
        std::uniform_int_distribution<int> iconOf(0, static_cast<int>(icons.size()) - 1);
        QTest::mouseClick(icons[iconOf(random)], Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        const landforge::MoldItem* mold = ed.controller()->selectedMoldItem();
        ASSERT_TRUE(mold);
        // A path of 5 to 20 m on whole metres inside the plane.
        QPointF a, b;
        do {
            a = QPointF(coordinate(random), coordinate(random));
            const double t = angle(random);
            const double l = length(random);
            b = QPointF(std::round(a.x() + l * std::cos(t)), std::round(a.y() + l * std::sin(t)));
        } while (b.x() < 5 || b.x() > 95 || b.y() < 5 || b.y() > 95 || std::hypot(a.x() - b.x(), a.y() - b.y()) < 5);
        QElapsedTimer clock;
        clock.start();
        const std::size_t before = ed.group()->edits().size();
        DialogScript script;
        ed.drawPath({a, b});
        const bool applied = ed.group()->edits().size() == before + 1;
        QString outcome = applied ? QStringLiteral("applied") : script.texts.join(QLatin1Char('|'));
        if (outcome.isEmpty()) outcome = QStringLiteral("nothing");
        text << i << ' ' << mold->name() << " (" << a.x() << ' ' << a.y() << ")-(" << b.x() << ' ' << b.y() << ") "
             << outcome << ' ' << QString::number(planeArea(ed.edited()), 'f', 6) << ' ' << digest(ed.edited());
        if (applied) {
            GeoEditSurfaceItemI* e = ed.group()->edits()[0];
            text << ' ' << digest(*e->addedTin()) << ' ' << digest(*e->removedTin());
        }
        text << '\n';
        text.flush();
        std::fprintf(stderr, "edit %d: %lld ms\n", i, static_cast<long long>(clock.elapsed()));
    }
}

struct StormRun {
    QStringList lines;
    QString errors;
};

StormRun runStorm(int seed, int noise, const QString& out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STORM_OUT"), out);
    env.insert(QStringLiteral("STORM_SEED"), QString::number(seed));
    env.insert(QStringLiteral("STORM_NOISE"), QString::number(noise));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PathEditStormDriver.DISABLED_Run"),
                                                      QStringLiteral("--gtest_also_run_disabled_tests")});
    StormRun run;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        run.errors = QStringLiteral("the storm did not end");
        return run;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        run.errors = QString::fromLocal8Bit(p.readAll()).right(2000);
    }
    QFile f(out);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        run.lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return run;
}

class PathEditStorm : public ::testing::TestWithParam<int> {};

// Every edit of the storm applies and leaves the edited TIN one sheet over
// the plane, and a second process with other allocations gives the same
// TINs after every edit.
TEST_P(PathEditStorm, EveryEditAppliesAndTheTinsDoNotDependOnAddresses)
{
    QTemporaryDir dir;
    const int seed = GetParam();
    const StormRun first = runStorm(seed, 0, dir.filePath(QStringLiteral("first.txt")));
    ASSERT_TRUE(first.errors.isEmpty()) << first.errors.toStdString();
    ASSERT_EQ(first.lines.size(), kEdits);
    int applied = 0;
    for (const QString& line : first.lines) {
        if (line.contains(QStringLiteral(" applied "))) {
            ++applied;
            // The edited TIN still covers the plane once: nothing overlaps.
            const QStringList fields = line.split(QLatin1Char(' '));
            EXPECT_NEAR(fields[fields.size() - 4].toDouble(), 10000.0, 1e-6) << line.toStdString();
        } else {
            ADD_FAILURE() << "seed " << seed << ": " << line.toStdString();
        }
    }
    EXPECT_EQ(applied, kEdits);
    const StormRun second = runStorm(seed, 1, dir.filePath(QStringLiteral("second.txt")));
    ASSERT_TRUE(second.errors.isEmpty()) << second.errors.toStdString();
    ASSERT_EQ(second.lines.size(), kEdits);
    for (int i = 0; i < kEdits; ++i) {
        EXPECT_EQ(first.lines[i], second.lines[i]) << "seed " << seed << ", edit " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PathEditStorm, ::testing::Values(1, 2, 3, 4, 5));

} // namespace
