#pragma once

// The edit-mode project of a main window opened on a flat STL terrain, with
// the steps the surface-edit tests take on it: molds added through the
// browser, paths clicked on the main view, the soil volume dialog.

#include "EditorTestSupport.h"

#include "edits/CalculateSoilVolumeDialog.h"
#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"
#include "edits/GeoEditSurfaceItem.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowActionManager.h"
#include "modelroots/EditModeMainWindowModelRootItem.h"
#include "modewindows/EditModeMainWindow.h"
#include "molds/MoldItem.h"
#include "molds/MoldsContainer.h"
#include "molds/MoldsContainerBrowser.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"

#include "mvc/core/View.h"
#include "tin/util/TinModifier.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace landforgetest {

using landforge::GeoEditSurfaceGroupItem;
using landforge::GeoEditSurfaceGroupItemController;
using landforge::GeoEditSurfaceItemI;
using tin::core::Tin;

// A flat ASCII STL terrain of n x n cells of size h from the origin at z.
inline void writeFlatStl(const QString& path, int n, double h, double z = 0.0)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    auto vertex = [&](int i, int j) { out << "      vertex " << h * i << ' ' << h * j << ' ' << z << '\n'; };
    auto facet = [&](int ai, int aj, int bi, int bj, int ci, int cj) {
        out << "  facet normal 0 0 1\n    outer loop\n";
        vertex(ai, aj);
        vertex(bi, bj);
        vertex(ci, cj);
        out << "    endloop\n  endfacet\n";
    };
    out << "solid flat\n";
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            facet(i, j, i + 1, j, i + 1, j + 1);
            facet(i, j, i + 1, j + 1, i, j + 1);
        }
    }
    out << "endsolid flat\n";
}

// A mouse move with no button held, as the window system delivers it.
inline void move(QWidget* target, const QPoint& pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct Volumes {
    double cut = 0;
    double fill = 0;
};

inline Volumes volumes(const Tin& base, const Tin& edited)
{
    Volumes v;
    bool ok = false;
    tin::util::TinModifier::calculateDifferences(base, edited, &ok, &v.cut, &v.fill);
    EXPECT_TRUE(ok);
    return v;
}

inline std::set<const tin::core::Triangle*> objects(const Tin& tin)
{
    std::set<const tin::core::Triangle*> s;
    for (const auto& t : tin.allTriangles()) {
        s.insert(t.get());
    }
    return s;
}

// The edit-mode project of a main window with its parts.
struct Editor {
    landforge::MainWindow& w;
    landforge::EditModeMainWindow* window() const
    {
        return w.project() ? dynamic_cast<landforge::EditModeMainWindow*>(w.project()->projectWindow()) : nullptr;
    }
    landforge::EditModeMainWindowModelRootItem* root() const { return landforge::editModeRootItem(window()->model()); }
    GeoEditSurfaceGroupItem* group() const { return root()->geoEditSurfaceGroupItem(); }
    GeoEditSurfaceGroupItemController* controller() const { return group()->groupController(); }
    const Tin& edited() const { return *root()->tinItem()->tin(); }
    const Tin& base() const { return *root()->baseTinItem()->tin(); }
    mvc::core::View* view() const { return window()->view(); }
    QStringList captions() const
    {
        QStringList list;
        for (GeoEditSurfaceItemI* e : group()->edits()) {
            list << e->caption();
        }
        return list;
    }
    Volumes vol() const { return volumes(base(), edited()); }

    // Adds the mold to its group through the browser and selects it.
    landforge::MoldItem* addMold(const QString& name, const mold::core::Mold& mold) const
    {
        const int type = mold.editType() == mold::core::Mold::Add ? 0 : 1;
        auto browser = window()->findChild<landforge::MoldsContainerBrowser*>()->moldsContainerWidget();
        browser->tabWidget()->setCurrentIndex(type);
        landforge::MoldGroupItem* g = window()->moldsContainer()->moldGroupItem(type);
        auto item = new landforge::MoldItem(name, mold, g);
        browser->groupWidget(type)->addNewMold(item);
        QTest::mouseClick(browser->groupWidget(type)->icons()[0], Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(controller()->selectedMoldItem(), item);
        return item;
    }

    QPoint pixel(double x, double y) const { return view()->conv(QPointF(x, y)).toPoint(); }

    // Four (or scale) pixels a metre, centred near (50, 50) so that every
    // whole metre falls on a whole pixel: clicks then land on the exact world
    // points.
    void wholeMetrePixels(double scale = 4.0) const
    {
        mvc::core::View* v = view();
        v->setScale(scale);
        v->setCenterPoint(QPointF(50.0 + (v->width() % 2) / (2 * scale), 50.0 + (v->height() % 2) / (2 * scale)));
        v->updateView();
        for (const QPointF p : {QPointF(30, 50), QPointF(70, 50), QPointF(20, 40), QPointF(80, 60)}) {
            EXPECT_EQ(v->rconv(pixel(p.x(), p.y())), p);
        }
    }

    // The soil volume dialog of Tool ▸ "Calculate Soil Volume" executed over
    // the whole area, or over the region drawn through the points.
    Volumes soilVolume(const std::vector<QPointF>& region = {}) const
    {
        w.actionManager()->actions().soilVolume->trigger();
        auto dialog = window()->findChild<landforge::CalculateSoilVolumeDialog*>();
        EXPECT_TRUE(dialog);
        Volumes v;
        if (!dialog) {
            return v;
        }
        if (!region.empty()) {
            dialog->selectedRegionRadioButton()->click();
            EXPECT_TRUE(dialog->selectRegionButton()->isEnabled());
            dialog->selectRegionButton()->click();
            EXPECT_FALSE(dialog->isVisible());
            for (const QPointF& p : region) {
                move(view(), pixel(p.x(), p.y()));
                QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, pixel(p.x(), p.y()));
            }
            QTest::keyClick(view(), Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible());
        }
        dialog->executeButton()->click();
        v.cut = dialog->tableWidget()->item(0, 1)->text().toDouble();
        v.fill = dialog->tableWidget()->item(1, 1)->text().toDouble();
        EXPECT_EQ(dialog->tableWidget()->item(0, 0)->text(), QStringLiteral("Cut"));
        EXPECT_EQ(dialog->tableWidget()->item(1, 0)->text(), QStringLiteral("Fill"));
        dialog->reject();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window()->findChild<landforge::CalculateSoilVolumeDialog*>());
        EXPECT_FALSE(view()->selectionHelper());
        return v;
    }

    // "Add" on the group, clicks at the world points, Return.
    void drawPath(const std::vector<QPointF>& points) const
    {
        controller()->addAction()->trigger();
        QWidget* target = view();
        for (const QPointF& p : points) {
            move(target, pixel(p.x(), p.y()));
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, pixel(p.x(), p.y()));
        }
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Escape);
    }
};

// The trapezoid's cross-section (4 square metres) times the length of the
// newest edit's path. The merged surface is the extended sweep, whose end
// section lies e = 1 / tan 80 degrees beyond the path, flat 2 m below the
// top of the path's own end section (at 1 m). The merge keeps every region
// of it above the ground that meets the swept outline, so each end adds the
// part of that end strip above the ground, out to e / 3: 9/27 e under the
// mold's top, and 5/27 e and 3/27 e under its two sides (their diagonals
// run differently), 17/27 e in all.
constexpr double kEndWedge = 17.0 / 27.0 * 0.17632698070846498;
inline double trapezoidVolume(const Editor& ed)
{
    auto edit = dynamic_cast<landforge::GeoEditSurfaceItem*>(ed.group()->edits()[0]);
    const auto& path = edit->path();
    EXPECT_EQ(path.size(), 2u);
    return 4.0 * std::hypot(path[1].x() - path[0].x(), path[1].y() - path[0].y());
}

inline mold::core::Mold trapezoid(bool add)
{
    const double s = add ? 1.0 : -1.0;
    return mold::core::Mold(add ? mold::core::Mold::Add : mold::core::Mold::Sub, {-3, -1, 1, 3}, {0, s, s, 0}, 0, 0);
}

// The main window with the edit-mode project of a flat terrain of 10 x 10
// cells of 10 m, maximised so that the view shows it at a known scale.
class FlatTerrainEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.show();
        stl = sandbox.path(QStringLiteral("flat.stl"));
        writeFlatStl(stl, 10, 10.0);
        w.openProject(stl);
        ASSERT_TRUE(ed.window());
        ed.window()->showMaximized();
        QApplication::processEvents();
        ASSERT_GT(ed.view()->width(), 100);
    }

    EditorSandbox sandbox;
    landforge::MainWindow w;
    Editor ed{w};
    QString stl;
};

// The flat terrain with whole-metre pixels and the trapezoid Add mold picked,
// ready for a path to be drawn.
class TrapezoidMoldEditor : public FlatTerrainEditor {
protected:
    void SetUp() override
    {
        FlatTerrainEditor::SetUp();
        if (HasFatalFailure()) return;
        ed.wholeMetrePixels();
        ed.addMold(QStringLiteral("Trapezoid"), trapezoid(true));
    }
};

} // namespace landforgetest
