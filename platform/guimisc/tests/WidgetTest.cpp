/*
 * Drives the dialogs and widgets through their public calls and, where a user would act, through
 * simulated clicks, key presses and timers. Each test first calls ensureApp(), since widgets need
 * a running application object, and then builds its own objects on the stack. Signals are counted
 * by spies attached before the action. Calls that open a modal dialog block, so a timer armed
 * beforehand has to answer the dialog from inside its event loop.
 */
#include "guimisc/dialog/WaitDialog.h"

#include "TestApp.h"

#include <QPushButton>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using guimisc::dialog::WaitDialog;

TEST(WaitDialog, ProgressAndCancel)
{
    ensureApp();
    WaitDialog d(nullptr);
    d.showProgressBar();
    d.setRange(0, 100);
    // While this mode is on, the tests pin only the bounds of the shown value, not the value
    // itself.
    d.setUnknownLimitMode(300);
    d.setProgress(10);
    d.setMessage("Saving project file...");
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(QString("Saving project file..."), d.message());
    EXPECT_GE(d.shownProgress(), 0);
    EXPECT_LE(d.shownProgress(), 100);

    // past the maximum is allowed and stays within the bar
    for (int p = 10; p < 1000; p += 37) {
        // p runs 10, 47, 84, 121 and so on up to 972, so the fourth step already passes the
        // maximum of 100.
        d.setProgress(p);
        EXPECT_GE(d.shownProgress(), 0) << p;
        EXPECT_LE(d.shownProgress(), 100) << p;
    }
    // With the mode at 0 the shown value is cut to the maximum, while progress() still returns the
    // 5000 that was set.
    d.setUnknownLimitMode(0);
    d.setProgress(5000);
    EXPECT_EQ(100, d.shownProgress());
    EXPECT_EQ(5000, d.progress());

    QSignalSpy spy(&d, SIGNAL(canceled()));
    auto button = d.findChild<QPushButton*>("cancelButton");
    // An ASSERT, because the click below needs a real button. It is looked up by object name, so
    // renaming the button in the dialog ends the test here.
    ASSERT_NE(nullptr, button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(1, spy.count());
    EXPECT_TRUE(d.isCanceled());
    d.hide();
}

TEST(WaitDialog, CloseCountsAsCancel)
{
    ensureApp();
    WaitDialog d;
    QSignalSpy spy(&d, SIGNAL(canceled()));
    d.show();
    d.close();
    // Exactly one signal: closing must not report the cancel a second time while the window goes
    // away.
    EXPECT_EQ(1, spy.count());
}

#include "guimisc/MultiCellOperableTableView.h"
#include "guimisc/WindowConfigurationManager.h"
#include "guimisc/dialog/InformationDialog.h"
#include "guimisc/widget/ColorEditWidget.h"
#include "guimisc/widget/DirnameEditWidget.h"
#include "guimisc/widget/FilenameEditWidget.h"
#include "guimisc/widget/MousePositionWidget.h"
#include "guimisc/widget/RealNumberEditWidget.h"
#include "guimisc/widget/TransparencyWidget.h"
#include "guimisc/widget/WidgetContainerWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

using namespace guimisc::widget;

TEST(Widgets, EditOneValue)
{
    ensureApp();
    ColorEditWidget color;
    QSignalSpy colorSpy(&color, SIGNAL(colorChanged(QColor)));
    color.setColor(QColor(Qt::red));
    // Empty text names no colour, so the widget must keep red and the signal count must stay at
    // one.
    color.setText("");
    EXPECT_EQ(QColor(Qt::red), color.color());
    EXPECT_EQ(1, colorSpy.count());

    RealNumberEditWidget real;
    real.setValue(2.5);
    EXPECT_EQ(2.5, real.value());
    real.clear();
    QTest::keyClicks(&real, "-1.25e3");
    EXPECT_EQ(-1250.0, real.value());
    EXPECT_TRUE(real.hasValidValue());
    // The text is now "-1.25e3x". It is reported as invalid, yet value() goes on returning the
    // last number that could be read.
    QTest::keyClicks(&real, "x");
    EXPECT_FALSE(real.hasValidValue());
    EXPECT_EQ(-1250.0, real.value());

    TransparencyWidget t;
    t.setOpacity(35);
    EXPECT_EQ(35, t.opacity());
    // Opacity is a percentage, and values above 100 are cut to 100.
    t.setOpacity(500);
    EXPECT_EQ(100, t.opacity());

    DirnameEditWidget dir;
    dir.setDirname("/tmp/work dir");
    EXPECT_EQ(QString("/tmp/work dir"), dir.dirname());

    FilenameEditWidget file;
    file.setFilter("CSV (*.csv)");
    // The name does not match the CSV filter on purpose: setFilename() must neither reject it nor
    // change its suffix.
    file.setFilename("/tmp/out.xml");
    EXPECT_EQ(QString("/tmp/out.xml"), file.filename());
}

// A name the save dialog gave (the dialog asked before an existing file was
// chosen) is told apart from a name typed or changed since.
TEST(Widgets, FileNameTellsWhetherTheSaveDialogGaveIt)
{
    ensureApp();
    QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen.xml");
    FilenameEditWidget file;
    file.setSaveMode(true);
    file.setFilename(chosen);
    EXPECT_FALSE(file.replacementConfirmed());
    QTimer answer;
    // Runs inside the event loop of the save dialog that click() opens. Ticks that come before the
    // dialog is up find no modal file dialog and do nothing, which is why the timer repeats.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            d->setOption(QFileDialog::DontConfirmOverwrite);
            d->selectFile(chosen);
            // accept() is protected in QFileDialog, so it is called by name. Queuing it lets this
            // handler return before the dialog closes.
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        }
    });
    answer.start(20);
    file.findChild<QPushButton*>()->click();
    answer.stop();
    EXPECT_EQ(file.filename(), chosen);
    EXPECT_TRUE(file.replacementConfirmed());
    file.findChild<QLineEdit*>()->setText(dir.filePath("typed.xml"));
    EXPECT_FALSE(file.replacementConfirmed());
}

TEST(Widgets, ContainerReplacesAndDeletes)
{
    ensureApp();
    WidgetContainerWidget c;
    // A QPointer turns null when its object is destroyed, which is how the test sees the deletion.
    // No event loop runs in between, so setWidget() has to delete the old widget at once.
    QPointer<QWidget> first = new QLineEdit();
    c.setWidget(first);
    EXPECT_EQ(first.data(), c.widget());
    EXPECT_EQ(&c, first->parentWidget());
    QPointer<QWidget> second = new QLineEdit();
    c.setWidget(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second.data(), c.widget());
}

TEST(Widgets, MousePositionPrecisionAndOffset)
{
    ensureApp();
    MousePositionWidget w;
    w.setPrecision('f', 2);
    w.updatePosition(QPointF(1.23456, -7));
    EXPECT_EQ(QString("1.23"), w.xText());
    EXPECT_EQ(QString("-7.00"), w.yText());
    // The offset is added to the stored position, and the texts change without another
    // updatePosition(): 1.23456 + 1000 shows as 1001.23, and -7 + 0.5 as -6.50.
    w.setOffset(QPointF(1000, 0.5));
    EXPECT_EQ(QString("1001.23"), w.xText());
    EXPECT_EQ(QString("-6.50"), w.yText());
    w.setPrecision('g', 20);
    EXPECT_EQ(QString::number(1001.23456, 'g', 20), w.xText());
    w.clear();
    EXPECT_TRUE(w.xText().isEmpty());
}

TEST(MultiCellOperableTableView, CopyPasteClearAndRows)
{
    ensureApp();
    QStandardItemModel model(3, 2);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            model.setItem(r, c, new QStandardItem(QString("%1%2").arg(r).arg(c)));
        }
    }
    guimisc::MultiCellOperableTableView view;
    view.setModel(&model);
    // Columns are joined by tabs and rows by newlines, with no newline after the last row.
    view.selectionModel()->select(QItemSelection(model.index(0, 0), model.index(1, 1)), QItemSelectionModel::Select);
    EXPECT_EQ(QString("00\t01\n10\t11"), view.selectedText());

    view.setCurrentIndex(model.index(1, 0));
    // Pasting starts at row 1, column 0. The "c" falls outside the two columns, so a, b, d and e
    // make 4 cells; the final newline adds no row.
    EXPECT_EQ(4, view.pasteText("a\tb\tc\nd\te\n"));
    EXPECT_EQ(QString("a"), model.item(1, 0)->text());
    EXPECT_EQ(QString("b"), model.item(1, 1)->text());
    EXPECT_EQ(QString("e"), model.item(2, 1)->text());
    EXPECT_EQ(3, model.rowCount());

    // Setting the current index also changes the selection, so it is emptied before the one cell
    // to clear is picked.
    view.selectionModel()->clearSelection();
    view.selectionModel()->select(model.index(2, 1), QItemSelectionModel::Select);
    view.clearSelectedCells();
    EXPECT_EQ(QString(), model.item(2, 1)->text());

    view.setCurrentIndex(model.index(0, 0));
    view.insertRowAfter();
    EXPECT_EQ(4, model.rowCount());
    EXPECT_EQ(QString("00"), model.item(0, 0)->text());
    EXPECT_EQ(nullptr, model.item(1, 0));

    // The rows now begin with "00", an empty cell, "a" and "d". Rows 0 and 2 are removed together;
    // if removing row 0 shifted the second target, "d" would be lost instead of "a".
    view.selectionModel()->clearSelection();
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    view.removeSelectedRows();
    EXPECT_EQ(2, model.rowCount());
    EXPECT_EQ(QString("d"), model.item(1, 0)->text());
}

TEST(InformationDialog, ShowsUntilSuppressed)
{
    ensureApp();
    QTemporaryDir tmp;
    // Sends the settings to the temporary directory, so that suppressing a message leaves the
    // user's own settings alone. It has to happen before the dialog class first reads or writes
    // them.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.path());
    QCoreApplication::setOrganizationName("guimisc_tests");
    QCoreApplication::setApplicationName("guimisc_tests");
    guimisc::dialog::InformationDialog::setSuppressed("k1", false);

    int shown = 0;
    auto closer = [&shown](bool tick) {
        auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        ++shown;
        if (tick) {
            box->checkBox()->setChecked(true);
        }
        box->accept();
    };
    QTimer::singleShot(50, [&]() { closer(false); });
    guimisc::dialog::InformationDialog::information(nullptr, "Information", "Please define polygon", "k1");
    EXPECT_EQ(1, shown);
    QTimer::singleShot(50, [&]() { closer(true); });
    guimisc::dialog::InformationDialog::information(nullptr, "Information", "Please define polygon", "k1");
    EXPECT_EQ(2, shown);
    EXPECT_TRUE(guimisc::dialog::InformationDialog::isSuppressed("k1"));
    // suppressed: returns at once
    guimisc::dialog::InformationDialog::information(nullptr, "Information", "Please define polygon", "k1");
    // No closer is armed for the last call, so a box that did open would block the test.
    EXPECT_EQ(2, shown);
}

TEST(WindowConfigurationManager, RestoresLayoutPerSubWindow)
{
    ensureApp();
    QMainWindow main;
    auto area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto bar = main.addToolBar("tools");
    // Qt's saved main window states recognise tool bars by object name.
    bar->setObjectName("tools");
    main.show();

    guimisc::WindowConfigurationManager manager(&main);
    auto w1 = area->addSubWindow(new QWidget());
    auto w2 = area->addSubWindow(new QWidget());
    manager.init(w1); // tool bar shown for w1
    bar->hide();
    manager.init(w2); // hidden for w2

    manager.restoreConfiguration(w1);
    EXPECT_FALSE(bar->isHidden());
    manager.restoreConfiguration(w2);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(manager.hasConfiguration(w1));
    delete w1;
    // A deleted sub-window must lose its entry, or a later one at the same address could take over
    // its layout.
    EXPECT_FALSE(manager.hasConfiguration(w1));
    manager.restoreConfiguration(nullptr);
}
