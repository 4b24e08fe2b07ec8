// The editor's examples as scripts/run-example prepares them, opened in the
// real main window on the virtual X server: the survey project (survey
// points with the two river banks as breaklines) opens and Create TIN
// triangulates it with the banks as edges; the relief STL opens as an
// edit-mode project.

#include "EditorTestSupport.h"
#include "PointsTestSupport.h"

#include "mainwindow/MainWindow.h"
#include "modelroots/CreateModeMainWindowModelRootItem.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "points/CoordinatePointsForTinItem.h"
#include "points/CoordinatePointsForTinItemController.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"

#include "tin/core/Tin.h"

#include <QDialog>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace landforgetest;

namespace {

const QString kTerrain = QStringLiteral(KELPA_SOURCE_DIR "/examples/terrain/");

// Runs scripts/run-example on the editor's example into `work`.
void prepare(const QString& work)
{
    int code = -1;
    const QString out = runTool(QStringLiteral("bash"),
                                {QStringLiteral(KELPA_SOURCE_DIR "/scripts/run-example"),
                                 QStringLiteral(KELPA_BINARY_DIR), QStringLiteral("landforge"), work},
                                &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Create TIN"))) << out.toStdString();
}

int lineCount(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll().count('\n');
}

} // namespace

TEST(EditorExamples, SurveyProjectOpensAndCreateTinKeepsTheBanks)
{
    EditorSandbox sandbox;
    ASSERT_NO_FATAL_FAILURE(prepare(sandbox.path(QStringLiteral("work"))));
    landforge::MainWindow w;
    w.resize(1200, 900);
    w.show();
    {
        DialogScript script;
        w.openProject(sandbox.path(QStringLiteral("work/survey.cklp")));
        EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
    }
    auto create = w.project() ? dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow()) : nullptr;
    ASSERT_TRUE(create);
    landforge::CreateModeMainWindowModelRootItem* root = landforge::createModeRootItem(create->model());
    landforge::CoordinatePointsForTinItem* forTin = root->coordinatePointsForTinItem();

    // Every survey point, and both banks with every point of their files.
    const int points = lineCount(kTerrain + "survey.tpo");
    EXPECT_EQ(points, 900);
    EXPECT_EQ(static_cast<int>(forTin->pointSet()->allPoints().size()), points);
    const std::vector<landforge::BreaklineItem*> banks = forTin->breaklineItems();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[0]->caption(), QStringLiteral("Left bank"));
    EXPECT_EQ(banks[1]->caption(), QStringLiteral("Right bank"));
    EXPECT_EQ(static_cast<int>(banks[0]->points().size()), lineCount(kTerrain + "left-bank.bln"));
    EXPECT_EQ(static_cast<int>(banks[1]->points().size()), lineCount(kTerrain + "right-bank.bln"));

    // Create TIN with the settings as they are: every point is a vertex, the
    // triangle count is 2n - 2 - b (b: the 68 points of the survey's frame,
    // its convex hull), and each bank segment is an edge.
    {
        DialogScript script;
        script.dialog([](QDialog* d) { d->accept(); });
        dynamic_cast<landforge::CoordinatePointsForTinItemController*>(forTin->controller())
            ->createTinAction()
            ->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
    }
    const tin::core::Tin* tin = root->tinItem()->tin();
    ASSERT_TRUE(tin);
    EXPECT_EQ(tin->pointCount(), points);
    EXPECT_EQ(static_cast<int>(tin->allTriangles().size()), 2 * points - 2 - 68);
    EXPECT_EQ(static_cast<int>(tin->allTriangles().size()), 1730);
    EXPECT_EQ(eulerCharacteristic(*tin), 1);
    for (const landforge::BreaklineItem* bank : banks) {
        const auto& chain = bank->points();
        for (std::size_t k = 1; k < chain.size(); ++k) EXPECT_TRUE(hasEdge(*tin, chain[k - 1], chain[k])) << k;
    }
}

TEST(EditorExamples, ReliefStlOpensInEditMode)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.resize(1200, 900);
    w.show();
    {
        DialogScript script;
        w.openProject(kTerrain + "relief.stl");
        EXPECT_EQ(script.unexpected, 0) << script.texts.join('|').toStdString();
    }
    auto edit = w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
    ASSERT_TRUE(edit);
    // The STL's 14,000 facets (its header count) on the 101 x 71 grid points.
    QFile stl(kTerrain + "relief.stl");
    ASSERT_TRUE(stl.open(QIODevice::ReadOnly));
    const QByteArray head = stl.read(84);
    ASSERT_EQ(head.size(), 84);
    const quint32 facets = qFromLittleEndian<quint32>(head.constData() + 80);
    EXPECT_EQ(facets, 14000u);
    for (const landforge::ReadOnlyTinItem* item :
         {edit->baseTinItem(), static_cast<landforge::ReadOnlyTinItem*>(edit->tinItem())}) {
        ASSERT_TRUE(item->tin());
        EXPECT_EQ(item->tin()->allTriangles().size(), facets);
        EXPECT_EQ(item->tin()->pointCount(), 101 * 71);
    }
}
