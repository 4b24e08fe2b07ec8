// The editor as it shows on a real screen (the virtual X server of 1280 x
// 1024): the main window after opening a terrain, the project reopened by a
// window of another size, the bird's-eye window opened from the main window,
// the icons of the main tool bar. Pixels are read back from what is shown.

#include "BirdEyeFrame.h"
#include "EditorTestSupport.h"

#include "birdeye/BirdEyeMainWindow.h"
#include "birdeye/BirdEyeView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MiscDialogs.h"
#include "modewindows/EditModeMainWindow.h"
#include "mvc/core/View.h"
#include "mvc/window/ProjectMdiArea.h"
#include "project/Project.h"

#include "guimisc/widget/ColorEditWidget.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include <gtest/gtest.h>

using namespace landforgetest;

namespace {

landforge::EditModeMainWindow* editWindow(landforge::MainWindow& w)
{
    return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
}

// The share of the view's pixels that show the terrain (anything but the
// view's dark gray ground).
double terrainShare(mvc::core::View* view)
{
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = QColor(Qt::darkGray).rgb();
    long long terrain = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            terrain += line[x] != ground;
        }
    }
    return image.isNull() ? 0 : double(terrain) / (double(image.width()) * image.height());
}

// The main window shown as the program shows it, with an STL terrain of 60 x
// 40 cells opened.
struct OpenedTerrain {
    EditorSandbox sandbox;
    landforge::MainWindow w;
    QString stl = sandbox.path(QStringLiteral("terrain.stl"));

    OpenedTerrain()
    {
        writeStlTerrain(stl, 60, 40);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.openProject(stl);
        settleEvents();
    }
};

} // namespace

// On the first screen after File > Open of an STL file the main view takes at
// least half the window's width and shows the terrain; the window takes
// most of the screen.
TEST(MainWindowScreen, OpenedTerrainFillsTheFirstScreen)
{
    OpenedTerrain t;
    landforge::EditModeMainWindow* e = editWindow(t.w);
    ASSERT_TRUE(e);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(t.w.width(), screen.width() * 3 / 4);
    EXPECT_GE(t.w.height(), screen.height() * 3 / 4);
    mvc::core::View* view = e->view();
    EXPECT_GE(view->width(), t.w.width() / 2) << view->width() << " of " << t.w.width();
    EXPECT_GT(view->height(), t.w.height() / 3);
    EXPECT_GT(terrainShare(view), 0.3);
    keepScreenshot(t.w.grab().toImage(), QStringLiteral("mainwindow.png"));
}

// Every icon of the main tool bar is drawn and differs from every other.
TEST(MainWindowScreen, MainToolBarIconsAreAllDifferent)
{
    EditorSandbox sandbox;
    landforge::MainWindow w;
    QToolBar* bar = w.actionManager()->mainToolBar();
    std::vector<std::pair<QString, QImage>> icons;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            continue;
        }
        const QImage image = a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_FALSE(image.isNull()) << a->text().toStdString();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                opaque += qAlpha(image.pixel(x, y)) > 128;
            }
        }
        EXPECT_GT(opaque, 20) << a->text().toStdString();
        icons.emplace_back(a->text(), image);
    }
    EXPECT_EQ(icons.size(), 23u);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        for (std::size_t j = i + 1; j < icons.size(); ++j) {
            EXPECT_NE(icons[i].second, icons[j].second)
                << icons[i].first.toStdString() << " and " << icons[j].first.toStdString();
        }
    }
}

// A project saved by a main window of one size and reopened by one of
// another shows its terrain in a view that takes a good part of the area
// (the mold browser keeps its own width in a small window).
TEST(MainWindowScreen, ReopenedProjectShowsTheTerrainWhateverSizeSavedIt)
{
    struct Case {
        QSize saving;
        QSize opening;
    };
    const Case cases[] = {{QSize(1250, 980), QSize(700, 520)}, {QSize(640, 480), QSize(1250, 980)}};
    EditorSandbox sandbox;
    const QString stl = sandbox.path(QStringLiteral("terrain.stl"));
    writeStlTerrain(stl, 30, 20);
    int n = 0;
    for (const Case& c : cases) {
        const QString file = sandbox.path(QStringLiteral("p%1.eklp").arg(++n));
        {
            landforge::MainWindow w;
            w.resize(c.saving);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            w.openProject(stl);
            settleEvents();
            ASSERT_TRUE(w.saveProjectTo(w.project(), file));
            ASSERT_TRUE(w.closeProject());
        }
        landforge::MainWindow w;
        w.resize(c.opening);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.openProject(file);
        settleEvents();
        landforge::EditModeMainWindow* e = editWindow(w);
        ASSERT_TRUE(e);
        mvc::core::View* view = e->view();
        const QRect area = w.mdiArea()->viewport()->rect();
        const QRect shown = QRect(view->mapTo(w.mdiArea()->viewport(), QPoint(0, 0)), view->size()).intersected(area);
        EXPECT_GE(shown.width(), area.width() / 4) << n << ": " << shown.width() << " of " << area.width();
        EXPECT_GT(terrainShare(view), 0.3) << n;
        keepScreenshot(w.grab().toImage(), QStringLiteral("reopened%1.png").arg(n));
    }
}

namespace {

// The project's window as the user sees it in the MDI area: no scroll bar
// of the area, the window inside the area and the view whole inside it.
void expectFitsTheArea(landforge::MainWindow& w, const char* when, bool filled = true)
{
    landforge::EditModeMainWindow* e = editWindow(w);
    ASSERT_TRUE(e) << when;
    QMdiArea* area = w.mdiArea();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << when;
    EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << when;
    const QRect viewport = area->viewport()->rect();
    const QRect sub = e->parentWidget()->geometry();
    EXPECT_TRUE(viewport.contains(sub)) << when << ": window " << sub.width() << " x " << sub.height() << " at "
                                        << sub.x() << ", " << sub.y() << " in " << viewport.width() << " x "
                                        << viewport.height();
    mvc::core::View* view = e->view();
    const QRect shown = QRect(view->mapTo(area->viewport(), QPoint(0, 0)), view->size());
    EXPECT_TRUE(viewport.contains(shown)) << when;
    if (filled) {
        EXPECT_GE(view->width(), viewport.width() / 2) << when;
        EXPECT_GE(sub.height(), viewport.height() - 1) << when;
    }
}

} // namespace

// The project's window opened in the main window, at the default size, in a
// main window made as large as the screen and maximized in the area, never
// makes the area scroll.
TEST(MainWindowScreen, ProjectWindowFitsTheAreaWithoutScrollBars)
{
    OpenedTerrain t;
    expectFitsTheArea(t.w, "opened");
    const QSize opened = editWindow(t.w)->view()->size();

    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    t.w.setGeometry(screen);
    settleEvents();
    expectFitsTheArea(t.w, "main window as large as the screen", false);

    auto sub = qobject_cast<QMdiSubWindow*>(editWindow(t.w)->parentWidget());
    ASSERT_TRUE(sub);
    sub->showMaximized();
    settleEvents();
    expectFitsTheArea(t.w, "maximized in the area");
    EXPECT_GE(editWindow(t.w)->view()->height(), opened.height());
    keepScreenshot(t.w.grab().toImage(), QStringLiteral("maximized.png"));
}

namespace {

// The share of the bird's-eye frame that is not background.
double surfaceShare(landforge::BirdEyeView* view) { return renderedFrame(view).surface; }

} // namespace

// "Bird's Eye Window" of the main window shows the TIN at once, without any
// key; "Fit" frames it again after the camera was moved away.
TEST(BirdEyeScreen, OpenedFromTheMainWindowShowsTheTin)
{
    OpenedTerrain t;
    const landforge::MainWindowActionManager::Actions& a = t.w.actionManager()->actions();
    a.birdEyeWindow->trigger();
    settleEvents();
    auto windows = t.w.findChildren<landforge::BirdEyeMainWindow*>();
    ASSERT_EQ(windows.size(), 1);
    landforge::BirdEyeView* view = windows[0]->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    settleEvents();
    const double shown = surfaceShare(view);
    EXPECT_GT(shown, 0.1);
    keepScreenshot(t.w.grab().toImage(), QStringLiteral("birdeye.png"));

    vtkCamera* camera = view->renderer()->GetActiveCamera();
    camera->SetPosition(1e7, 1e7, 1e7);
    camera->SetFocalPoint(2e7, 2e7, 2e7);
    EXPECT_LT(surfaceShare(view), 0.01);
    // Framed again, seen from where the camera now stands.
    a.fit->trigger();
    EXPECT_GT(surfaceShare(view), 0.1);
}

// The bird's-eye tool bar fits its window and its colour swatches can be
// seen and hit.
TEST(BirdEyeScreen, ToolBarFitsAndSwatchesAreWide)
{
    OpenedTerrain t;
    t.w.actionManager()->actions().birdEyeWindow->trigger();
    settleEvents();
    auto window = t.w.findChild<landforge::BirdEyeMainWindow*>();
    ASSERT_TRUE(window);
    const landforge::BirdEyeMainWindow::ToolBarWidgets& widgets = window->toolBarWidgets();
    for (guimisc::widget::ColorEditWidget* swatch : {widgets.backgroundColorWidget, widgets.singleColorWidget}) {
        EXPECT_GE(swatch->width(), 24);
        EXPECT_GE(swatch->height(), 14);
    }
    auto bar = widgets.zScaleSpinBox->parentWidget();
    ASSERT_TRUE(bar);
    // An overflowing tool bar shows its extension button.
    for (QToolButton* b : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        EXPECT_FALSE(b->isVisible());
    }
    EXPECT_TRUE(widgets.colorMapSettingButton->isVisible());
    EXPECT_LE(bar->mapTo(window, QPoint(bar->width(), 0)).x(), window->width());
}
