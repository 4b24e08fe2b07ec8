/*
 * Drives one main window through opening a terrain, saving, closing, reopening, exporting and
 * saving again. The triangles that the STL importer reads directly serve as the reference for both
 * TINs of the window, after the first opening and after the reopening. The saved archive, its XML
 * and the exported STL are read by unzip, xmllint and admesh, not by the editor. The steps depend
 * on their order, since each works on the file, window or recent list left by those before it.
 * Dialog answers are scripted before the action that needs them is triggered.
 */
#include "EditorTestSupport.h"
#include "TestSupport.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"

#include "tin/io/StlTinImporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

using namespace landforgetest;

namespace {

// The result is null both without a project and when the project's window is of another type, so a
// non-null result also proves the mode.
landforge::EditModeMainWindow* editWindow(landforge::MainWindow& w)
{
    return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

landforge::CreateModeMainWindow* createWindow(landforge::MainWindow& w)
{
    return w.project() ? dynamic_cast<landforge::CreateModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

// An item without a TIN gives an empty set, so a comparison with a real terrain fails instead of
// dereferencing null.
std::set<Triple> itemTriangles(const landforge::ReadOnlyTinItem* item)
{
    return item->tin() ? triangleSet(*item->tin()) : std::set<Triple>();
}

// The result is trimmed because xmllint ends its output with a newline, while callers compare with
// bare strings such as "7".
QString xpath(const QString& file, const QString& expression)
{
    return runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file}).trimmed();
}

// Canonical XML settles attribute order and quoting, so two files that differ only in those
// compare equal as text.
QString canonical(const QString& file) { return runTool(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), file}); }

// "project.xml" of a project file, unpacked next to it.
QString extractProjectXml(const QString& projectFile, const QString& target)
{
    // With -p unzip writes the entry to standard output, so the caller picks the file name and can
    // keep the XML of two saves side by side.
    const QByteArray xml =
        runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), projectFile, QStringLiteral("project.xml")}).toUtf8();
    // The file is flushed and closed when f goes out of scope at the return, so xmllint can read
    // the path at once.
    QFile f(target);
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    return target;
}

} // namespace

// File > Open on an STL terrain, Save As, reopen from the recent list,
// export, save again: every outside reader agrees.
TEST(MainWindowJourney, StlOpenSaveReopenExportAndSaveAgain)
{
    // Declared before the window so that it is destroyed after it: the window's files and settings
    // stay in place until the window is gone.
    EditorSandbox sandbox;
    landforge::MainWindow w;
    w.show();
    const auto& actions = w.actionManager()->actions();

    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    const int facets = writeStlTerrain(stl, 4, 3);
    const std::set<Triple> expected =
        triangleSet(tin::io::StlTinImporter().importTin(QFile::encodeName(stl).constData()));
    // A set drops duplicates, so equal counts show that no facet was lost or merged. Without this
    // check the set comparisons below could pass on a damaged reference.
    ASSERT_EQ(static_cast<int>(expected.size()), facets);

    {
        DialogScript open;
        open.file(stl);
        actions.open->trigger();
        ASSERT_TRUE(open.done());
        EXPECT_EQ(open.unexpected, 0);
    }
    landforge::EditModeMainWindow* window = editWindow(w);
    ASSERT_TRUE(window);
    EXPECT_EQ(w.actionManager()->mode(), landforge::MainWindowActionManager::EditMode);
    EXPECT_EQ(itemTriangles(window->baseTinItem()), expected);
    EXPECT_EQ(itemTriangles(window->tinItem()), expected);
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Untitled - Kelpa ")));
    // Opening a terrain does not enter it in the recent list; the list is checked again at the
    // end, when it holds the saved project.
    EXPECT_TRUE(QSettings().value(QStringLiteral("general/recentprojects")).toStringList().isEmpty());

    const QString eklp = sandbox.path(QStringLiteral("x.eklp"));
    {
        DialogScript saveAs;
        saveAs.file(eklp);
        actions.saveAs->trigger();
        ASSERT_TRUE(QFileInfo(eklp).isFile());
        EXPECT_EQ(saveAs.unexpected, 0);
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("x.eklp - Kelpa 0.1"));
    EXPECT_FALSE(w.project()->projectFile()->isModified());

    const QString listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), eklp});
    for (const char* name : {"project.xml", "readOnlyTin.tin", "tin.tin"}) {
        // The entry name ends its line in the listing, so the pattern asks for white space before
        // it and a line break after it. A longer name that merely ends in "project.xml" does not
        // match.
        EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral("\\s%1\\n").arg(QLatin1String(name)))))
            << name << "\n"
            << listing.toStdString();
    }

    const QString xml1 = extractProjectXml(eklp, sandbox.path(QStringLiteral("project1.xml")));
    const QString dm = QStringLiteral("/Project/Windows/Window[@name='editMainWindow']/DataModel");
    // The loop below looks only at positions 1 to 7, so this count is what rules out an eighth
    // child.
    EXPECT_EQ(xpath(xml1, QStringLiteral("count(%1/*)").arg(dm)), QStringLiteral("7"));
    const QStringList order = {"BaseTin",         "Tin",        "BackgroundImageGroup", "GeoEditSurfaceGroup",
                               "CrossSectionTop", "GeoDataTop", "CommonMPExportSetting"};
    // XPath positions start at 1: order.at(0), "BaseTin", is compared with the child at [1].
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(xpath(xml1, QStringLiteral("name(%1/*[%2])").arg(dm).arg(i + 1)), order.at(i));
    }
    EXPECT_EQ(xpath(xml1, QStringLiteral("count(%1/CrossSectionTop/*)").arg(dm)), QStringLiteral("1"));
    EXPECT_EQ(xpath(xml1, QStringLiteral("name(%1/CrossSectionTop/CrossSectionGroup/@*[1])").arg(dm)),
              QStringLiteral("name"));
    EXPECT_EQ(xpath(xml1, QStringLiteral("string(%1/CrossSectionTop/CrossSectionGroup/@name)").arg(dm)),
              QStringLiteral("cross sections 1"));
    EXPECT_EQ(xpath(xml1, QStringLiteral("count(/Project/Property/@CSR)")), QStringLiteral("0"));

    // Close, then reopen through File > Recent Projects.
    ASSERT_TRUE(w.closeProject());
    EXPECT_FALSE(w.project());
    EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty());
    // A menu that is not popped up does not emit aboutToShow by itself, so the test emits it
    // before reading the entries.
    emit w.actionManager()->recentProjectsMenu()->aboutToShow();
    const QList<QAction*> recent = w.actionManager()->recentProjectsMenu()->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.at(0)->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(eklp));
    recent.at(0)->trigger();
    // The earlier pointer belonged to the closed project, so the window is fetched again before it
    // is used.
    window = editWindow(w);
    ASSERT_TRUE(window);
    EXPECT_EQ(itemTriangles(window->baseTinItem()), expected);
    EXPECT_EQ(itemTriangles(window->tinItem()), expected);
    EXPECT_EQ(workFolders(sandbox.workspace()).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(w.project()->workFolder()).filePath(QStringLiteral("lock"))));

    // Export on the TIN item: admesh reads the facets and extents.
    const QString exported = sandbox.path(QStringLiteral("out.stl"));
    {
        DialogScript exportScript;
        exportScript.file(exported);
        landforge::readOnlyTinItemController(window->tinItem())->exportAction()->trigger();
    }
    ASSERT_TRUE(QFileInfo(exported).isFile());
    const QString report = runTool(QStringLiteral("admesh"), {exported});
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("Number of facets\\s*:\\s*(\\d+)")).match(report);
    ASSERT_TRUE(count.hasMatch()) << report.toStdString();
    EXPECT_EQ(count.captured(1).toInt(), facets);
    // An axis missing from the report gives empty captures, which convert to 0 and fail the checks
    // against 1000 and 2000.
    auto extent = [&](const char* axis) {
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("Min %1 =\\s*([-0-9.e+]+), Max %1 =\\s*([-0-9.e+]+)").arg(QLatin1String(axis)))
                .match(report);
        return std::make_pair(m.captured(1).toDouble(), m.captured(2).toDouble());
    };
    // admesh holds coordinates in single precision, where neighbouring values near 2000 lie about
    // 0.00012 apart, so the tolerance of 0.001 leaves room for rounding.
    EXPECT_NEAR(extent("X").first, 1000.0, 1e-3);
    EXPECT_NEAR(extent("X").second, 1040.0, 1e-3);
    EXPECT_NEAR(extent("Y").first, 2000.0, 1e-3);
    EXPECT_NEAR(extent("Y").second, 2030.0, 1e-3);
    // The export changes nothing of the project.
    EXPECT_FALSE(w.project()->projectFile()->isModified());

    // Saving again gives the same "project.xml" in canonical form.
    actions.save->trigger();
    const QString xml2 = extractProjectXml(eklp, sandbox.path(QStringLiteral("project2.xml")));
    EXPECT_EQ(canonical(xml1), canonical(xml2));
    // Two empty outputs would also compare equal, so the text must not be empty.
    EXPECT_FALSE(canonical(xml1).isEmpty());
    // The same project has been saved, reopened and saved again, yet it must be listed once.
    EXPECT_EQ(QSettings().value(QStringLiteral("general/recentprojects")).toStringList(), QStringList{eklp});

    ASSERT_TRUE(w.closeProject());
    EXPECT_TRUE(workFolders(sandbox.workspace()).isEmpty());
}
