/*
 * Drives the selection dialog as a user would and checks its rows, its width and the pair it
 * reports. Each test gets a fresh builder and dialog from the fixture, which finds the search box
 * and the list by object name. The tests then type, move the current row or press OK, and compare
 * the outcome with the builder's own pairs. Row 0 stands for no selection, so it corresponds to a
 * null pair.
 */
#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "guiproj/EllipseToPlaneProjectionPairSelectDialog.h"
#include "proj/ProjectionPair.h"

#include <QApplication>
#include <algorithm>

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using guiproj::EllipseToPlaneProjectionPairBuilder;
using guiproj::EllipseToPlaneProjectionPairSelectDialog;

namespace {

// Qt needs an application object before any widget exists and allows one per process, so it is
// created on first use and then reused. QApplication keeps referring to argc and argv, which is
// why they are static.
QApplication* ensureApp()
{
    static int argc = 1;
    static char arg0[] = "guiproj_tests";
    static char* argv[] = {arg0, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    return qApp;
}

// Members are initialised in declaration order: the application comes before the dialog, which is
// a widget, and the builder is destroyed after the dialog that was given its address.
struct DialogFixture : ::testing::Test {
    DialogFixture() : app(ensureApp()), builder(nullptr), dialog(nullptr)
    {
        dialog.setBuilder(&builder);
        // findChild returns null when no child has this name and type; the first test asserts both
        // pointers.
        search = dialog.findChild<QLineEdit*>("searchEdit");
        list = dialog.findChild<QListWidget*>("listWidget");
    }

    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
        return r;
    }

    QApplication* app;
    EllipseToPlaneProjectionPairBuilder builder;
    EllipseToPlaneProjectionPairSelectDialog dialog;
    QLineEdit* search;
    QListWidget* list;
};

} // namespace

TEST_F(DialogFixture, FormAndFullList)
{
    ASSERT_NE(nullptr, search);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ("Select Coordinate System", dialog.windowTitle());
    // 400 x 472, widened for the longest caption.
    EXPECT_GE(dialog.width(), 400);
    EXPECT_EQ(472, dialog.height());
    // One row for each of the 3854 pairs, plus the row for no selection.
    EXPECT_EQ(3855, list->count());
    EXPECT_EQ("(Not Specified)", list->item(0)->text());
    EXPECT_EQ(0, list->currentRow());
    EXPECT_EQ(nullptr, dialog.projectionPair());
}

// Every caption is shown whole: the dialog is as wide as the longest one
// needs, within most of the screen; each row carries its caption as a tool tip.
TEST_F(DialogFixture, CaptionsAreNotCut)
{
    dialog.show();
    QApplication::processEvents();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
        if (i > 0) {
            ASSERT_EQ(list->item(i)->text(), list->item(i)->toolTip()) << i;
        }
    }
    ASSERT_GT(widest, 400);
    // Nine tenths of the usable screen width in integer arithmetic: 1920 gives 1728.
    const int limit = dialog.screen()->availableGeometry().width() * 9 / 10;
    // Below the limit the longest caption must fit without scrolling. Otherwise the dialog must
    // stop exactly at the limit, and captions may then need scrolling.
    if (dialog.width() < limit) {
        EXPECT_GE(list->viewport()->width(), widest);
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    } else {
        EXPECT_EQ(dialog.width(), limit);
    }
}

TEST_F(DialogFixture, CurrentPairIsSelected)
{
    proj::ProjectionPair* jgd = builder.projectionPair("EPSG:2443");
    dialog.setProjectionPair(jgd);
    EXPECT_EQ(jgd, dialog.projectionPair());
    ASSERT_GE(list->currentRow(), 1);
    EXPECT_EQ(QString::fromStdString(jgd->caption()), list->currentItem()->text());
}

TEST_F(DialogFixture, TypedTextFiltersWithoutRegardToCase)
{
    dialog.setProjectionPair(builder.projectionPair("EPSG:2443"));
    // Sends key events instead of calling setText, since the dialog is expected to filter on
    // typing and not on text set by the program.
    QTest::keyClicks(search, "utm ZONE 54n");

    // Built in the builder's order, so the comparison with the rows checks their order as well as
    // their contents.
    QStringList expected("(Not Specified)");
    for (const proj::ProjectionPair* p : builder.projectionPairs()) {
        const QString caption = QString::fromStdString(p->caption());
        if (caption.contains("utm zone 54n", Qt::CaseInsensitive)) expected << caption;
    }
    EXPECT_GT(expected.size(), 5);
    EXPECT_EQ(expected, rows());
    EXPECT_TRUE(rows().contains("EPSG:32654: WGS 84 / UTM zone 54N"));
    EXPECT_EQ(0, list->currentRow());
    EXPECT_EQ(nullptr, dialog.projectionPair()) << "the hidden current pair is given up";

    // Emptied first so that the typed digits do not extend the earlier phrase.
    search->clear();
    QTest::keyClicks(search, "2443");
    const QStringList found = rows();
    // Starts at 1 because row 0 stays in the list whatever the filter is.
    for (int i = 1; i < found.size(); ++i) EXPECT_TRUE(found[i].contains("2443")) << found[i].toStdString();
    const int row = found.indexOf("EPSG:2443: JGD2000 / Japan Plane Rectangular CS I");
    ASSERT_GE(row, 1);
    list->setCurrentRow(row);
    EXPECT_EQ(builder.projectionPair("EPSG:2443"), dialog.projectionPair());
}

TEST_F(DialogFixture, TextSetByProgramDoesNotFilter)
{
    search->setText("2443");
    EXPECT_EQ(3855, list->count());
}

TEST_F(DialogFixture, AcceptingNotSpecifiedGivesNull)
{
    dialog.setProjectionPair(builder.projectionPair("EPSG:4326"));
    dialog.show();
    list->setCurrentRow(0);
    // Presses the real button, so the path from OK to the dialog result is tested too.
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    EXPECT_EQ(nullptr, dialog.projectionPair());
}
