/*
 * These tests drive the shapefile import wizard and dialog through their real widgets, looked up
 * by object name, and check what the import would then read from them: settings, column indices,
 * cell values and target shapes. Each test first writes a small shapefile with its table into the
 * scratch folder and opens a window on it. Where a window has to run modally, the user's actions
 * are queued before exec() and run inside its event loop, since exec() returns only when those
 * actions close the window. Warnings opened on the way are closed by a polling timer, which has to
 * be armed before the click that raises them.
 */
#include "ShpTestSupport.h"

#include "tinshp/ShpImportSettingDialog.h"
#include "tinshp/ShpImportSettingWizard.h"
#include "tinshp/ShpPolygonWriter.h"

#include "guimisc/widget/RealNumberEditWidget.h"
#include "guimisc/widget/WidgetContainerWidget.h"
#include "tin/core/Polygon.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <cmath>
#include <functional>
#include <random>

using namespace shptest;
using guimisc::widget::RealNumberEditWidget;
using tin::core::Polygon;
using tin::core::Polyline;
using tinshp::ShpImportSettingDialog;
using tinshp::ShpImportSettingWizard;
using tinshp::ShpPolygonWriter;

namespace {

// A shape that is neither polygon nor polyline.
class OtherGeometry : public tin::core::Geometry {
public:
    // There is no geos geometry to hand out, so the region test can't take a bounding box from
    // this shape.
    const geos::geom::Geometry* geosGeometry() const override { return nullptr; }
};

// (x, y) is the lower left corner, so the bounding box runs from x to x + size and from y to y +
// size: square(20, 0, 10) covers x 20 to 30 and y 0 to 10. The first corner isn't repeated at the
// end of the list.
Polygon square(double x, double y, double size)
{
    return Polygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

// Finds a widget by object name at any depth below the parent, which keeps owning it. EXPECT_NE
// records a missing name but doesn't end the test, so the caller still gets the null pointer.
template <class T>
T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(nullptr, w) << name;
    return w;
}

QStringList comboTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// Needs a header item set for each column, since QTableWidget returns null for a column without
// one.
QStringList headerLabels(QTableWidget* table)
{
    QStringList labels;
    for (int c = 0; c < table->columnCount(); ++c) labels << table->horizontalHeaderItem(c)->text();
    return labels;
}

// A click on the button's indicator, where the user aims.
void clickRadio(QRadioButton* button)
{
    // Without a position QTest clicks the centre of the widget, which in a stretched radio button
    // can lie beyond the part that reacts to the mouse.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Runs f once the event loop of a modal window is running.
void whenModal(std::function<void()> f) { QTimer::singleShot(0, f); }

// Closes the next message box with its default button; its title and text
// are kept. The polling stops with the closer.
struct MessageBoxCloser {
    QString title;
    QString text;
    int seen = 0;
    QTimer timer;

    MessageBoxCloser()
    {
        // A message box runs its own event loop, so this timer goes on firing while the click that
        // opened the box is still waiting to return.
        timer.setInterval(10);
        // The lambda holds the address of this object, so the closer has to stay where it was
        // constructed.
        QObject::connect(&timer, &QTimer::timeout, [this]() {
            auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No window is modal yet, or the modal one is the wizard or dialog itself: keep
            // polling.
            if (box == nullptr) return;
            // Stopped before the click, so that one arm() answers exactly one box. A second box
            // needs a new arm().
            timer.stop();
            title = box->windowTitle();
            text = box->text();
            ++seen;
            box->button(QMessageBox::Ok)->click();
        });
    }
    void arm() { timer.start(); }
};

class ShpImport : public ScratchTest {
protected:
    // Three squares: at the origin, right of it and above it; a table with a
    // string, an integer, a double, a logical and a date field.
    std::string writeFixture(const QString& name, const QByteArray& dbf)
    {
        // The shapes are the same for every test, and only the table differs. Its number of
        // records isn't tied to the three shapes, which lets a test pass a table that is too
        // short.
        ShpPolygonWriter w;
        EXPECT_TRUE(w.open(spath(name + ".shp")));
        for (int i = 0; i < 3; ++i) {
            // i = 0 gives the corner (0, 0), i = 1 gives (20, 0) and i = 2 gives (0, 20), so
            // neighbours lie 10 apart and a region can pick one of them alone.
            Polygon p = square(i == 1 ? 20 : 0, i == 2 ? 20 : 0, 10);
            w.writePolygon(i, &p);
        }
        w.close();
        // Written after close(), so that these bytes replace whatever stands under that name by
        // then.
        writeFile(path(name + ".dbf"), dbf);
        return spath(name + ".shp");
    }

    std::string mixedFixture()
    {
        // The tests count on these positions: row 1, column 1 is -4 and row 0, column 4 is the
        // date. Each record takes 1 + 10 + 5 + 10 + 1 + 8 = 35 bytes, the first being the deletion
        // mark.
        return writeFixture("mixed", dbfBytes({{"NAME", 'C', 10, 0},
                                               {"COUNT", 'N', 5, 0},
                                               {"LEVEL", 'N', 10, 3},
                                               {"FLAG", 'L', 1, 0},
                                               {"DAY", 'D', 8, 0}},
                                              {{"river", "12", "3.500", "T", "20240105"},
                                               {"bank", "-4", "-0.250", "F", "20231231"},
                                               {"pond", "0", "10.125", "?", "19991231"}}));
    }
};

} // namespace

TEST_F(ShpImport, WizardJourneyPicksColumnsAndRegion)
{
    ShpImportSettingWizard wizard(mixedFixture(), nullptr);
    EXPECT_EQ("Shape file import wizard", wizard.windowTitle());
    auto valueEdit = new RealNumberEditWidget();
    wizard.setValueSpecifyWidget(valueEdit);
    wizard.setDefaultRegion(-5, 15, -5, 15);

    QComboBox* nameBox = child<QComboBox>(&wizard, "nameComboBox");
    QComboBox* valueBox = child<QComboBox>(&wizard, "valueComboBox");
    QTableWidget* table = child<QTableWidget>(&wizard, "tableWidget");
    const QStringList labels = {"NAME", "COUNT", "LEVEL", "FLAG", "DAY"};
    EXPECT_EQ(labels, comboTexts(nameBox));
    EXPECT_EQ(labels, comboTexts(valueBox));
    EXPECT_EQ(labels, headerLabels(table));
    ASSERT_EQ(3, table->rowCount());
    // Cells show the converted values and not the text in the file: "3.500" loses its trailing
    // zeros and the date gains its dashes.
    const QStringList row0 = {"river", "12", "3.5", "T", "2024-01-05"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(row0[c], table->item(0, c)->text()) << c;
    QTableWidget* items = child<QTableWidget>(&wizard, "itemsTableWidget");
    EXPECT_EQ(labels, headerLabels(items));
    EXPECT_EQ("pond", items->item(2, 0)->text());

    // Queued now, run once exec() below has started its loop. Checks in here may fail without
    // ending the test, but the lambda has to reach Finish or exec() won't return.
    whenModal([&]() {
        EXPECT_EQ(0, nameBox->currentIndex());
        nameBox->setCurrentIndex(0);
        valueBox->setCurrentIndex(2);
        wizard.next();
        EXPECT_FALSE(child<QGroupBox>(&wizard, "regionGroupBox")->isEnabled());
        clickRadio(child<QRadioButton>(&wizard, "regionRadioButton"));
        EXPECT_TRUE(child<QGroupBox>(&wizard, "regionGroupBox")->isEnabled());
        // The user narrows the view's rectangle to the right of the origin.
        auto xMin = child<RealNumberEditWidget>(&wizard, "xMinLineEdit");
        // The field already shows the default bound -5. With the text selected, typing replaces
        // it; otherwise the digits would be added to it.
        xMin->selectAll();
        QTest::keyClicks(xMin, "10");
        wizard.button(QWizard::FinishButton)->click();
    });
    ASSERT_EQ(QDialog::Accepted, wizard.exec());

    EXPECT_EQ(ShpImportSettingWizard::NameLoad, wizard.nameSetting());
    EXPECT_EQ(0, wizard.nameIndex());
    EXPECT_EQ(ShpImportSettingWizard::ValueLoad, wizard.valueSetting());
    EXPECT_EQ(2, wizard.valueIndex());
    EXPECT_EQ(QVariant(3.5), wizard.getValue(0, 2));
    EXPECT_EQ(QVariant(-4), wizard.getValue(1, 1));
    EXPECT_EQ(QVariant(QString("pond")), wizard.getValue(2, 0));
    // A logical field comes back as its letter, not as a bool.
    EXPECT_EQ(QVariant(QString("F")), wizard.getValue(1, 3));
    EXPECT_EQ(QVariant(QDate(2024, 1, 5)), wizard.getValue(0, 4));
    // Region x from 10 to 15: the square at the origin touches it, the one
    // right of it lies beyond, the one above lies out in y.
    std::vector<Polygon> shapes = {square(0, 0, 10), square(20, 0, 10), square(0, 20, 10)};
    // The square ends at x = 10, just where the region now begins. A shared edge is enough to be a
    // target.
    EXPECT_TRUE(wizard.isTarget(0, &shapes[0]));
    EXPECT_FALSE(wizard.isTarget(1, &shapes[1]));
    EXPECT_FALSE(wizard.isTarget(2, &shapes[2]));
}

TEST_F(ShpImport, WizardStartsWithLoadingEverythingFromTheFile)
{
    ShpImportSettingWizard wizard(mixedFixture(), nullptr);
    EXPECT_EQ(ShpImportSettingWizard::NameLoad, wizard.nameSetting());
    EXPECT_EQ(ShpImportSettingWizard::ValueLoad, wizard.valueSetting());
    EXPECT_EQ(0, wizard.nameIndex());
    EXPECT_EQ(0, wizard.valueIndex());
    // The encoding starts as that of the locale, so the expected name is asked from Qt and not
    // written out here.
    EXPECT_EQ(QString::fromLatin1(QTextCodec::codecForLocale()->name()), wizard.codecName());
    EXPECT_FALSE(child<QTableWidget>(&wizard, "itemsTableWidget")->isEnabled());
    auto container = child<QWidget>(&wizard, "valueEditWidgetContainer");
    EXPECT_TRUE(container->isEnabled());

    // Shown without exec(): the clicks are sent straight to the buttons, so no modal loop is
    // needed.
    wizard.show();
    clickRadio(child<QRadioButton>(&wizard, "nameAutoRadioButton"));
    clickRadio(child<QRadioButton>(&wizard, "valueSpecifyRadioButton"));
    EXPECT_EQ(ShpImportSettingWizard::NameAuto, wizard.nameSetting());
    EXPECT_EQ(ShpImportSettingWizard::ValueSpecify, wizard.valueSetting());
    EXPECT_FALSE(child<QComboBox>(&wizard, "nameComboBox")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(&wizard, "valueComboBox")->isEnabled());
    clickRadio(child<QRadioButton>(&wizard, "valueLoadRadioButton"));
    // Going back to loading the value disables the container of the edit widget, the counterpart
    // of the combo box being disabled above.
    EXPECT_FALSE(container->isEnabled());
    wizard.hide();
}

TEST_F(ShpImport, RegionTargetsShapesWhoseBoxMeetsIt)
{
    ShpImportSettingWizard wizard(mixedFixture(), nullptr);
    wizard.setDefaultRegion(0, 10, 0, 10);
    // The window is never shown here, so the button is set directly instead of being clicked.
    child<QRadioButton>(&wizard, "regionRadioButton")->setChecked(true);
    struct Case {
        const char* what;
        tin::core::Geometry* shape;
        bool target;
    };
    Polygon touchingRight = square(10, 3, 4); // its xMin is the region's X max
    // Reaches from -4 to 0 on both axes and shares just the point (0, 0) with the region.
    Polygon touchingCorner = square(-4, -4, 4);
    Polygon overlapping = square(5, 5, 20);
    // No corner of it lies inside the region, so a test of the vertices alone would miss it.
    Polygon enclosing = square(-50, -50, 100);
    Polygon above = square(2, 10.5, 3);
    // Ends at x = -6 + 5.5 = -0.5, half a unit short of the region.
    Polygon left = square(-6, 2, 5.5);
    // Both end points lie outside in x, yet the box from -5 to 15 spans the region.
    Polyline crossing({{-5, 5}, {15, 5}});
    Polyline below({{0, -1}, {10, -1}});
    OtherGeometry other; // counts as the point (0, 0)
    const std::vector<Case> cases = {
        {"touching right", &touchingRight, true},
        {"touching corner", &touchingCorner, true},
        {"overlapping", &overlapping, true},
        {"enclosing", &enclosing, true},
        {"above", &above, false},
        {"left", &left, false},
        {"line crossing", &crossing, true},
        {"line below", &below, false},
        {"other at origin", &other, true},
    };
    // Every case passes index 0, so only the shape can make the difference.
    for (const Case& c : cases) EXPECT_EQ(c.target, wizard.isTarget(0, c.shape)) << c.what;

    // The new rectangle counts although isTarget() has been called before: unlike picked rows, the
    // region isn't frozen by the first call. The point (0, 0) now lies outside.
    wizard.setDefaultRegion(1, 10, 1, 10);
    EXPECT_FALSE(wizard.isTarget(0, &other));
}

TEST_F(ShpImport, PickedRowsAreTakenAtTheFirstCall)
{
    // The same shape goes with every index, so the answers below depend on the row number alone.
    Polygon any = square(0, 0, 1);
    {
        ShpImportSettingWizard wizard(mixedFixture(), nullptr);
        QTableWidget* items = child<QTableWidget>(&wizard, "itemsTableWidget");
        child<QRadioButton>(&wizard, "itemsRadioButton")->setChecked(true);
        EXPECT_TRUE(items->isEnabled());
        items->selectRow(1);
        // Only some cells of row 2.
        items->selectionModel()->select(items->model()->index(2, 0), QItemSelectionModel::Select);
        // Select adds to the selection without clearing it. Row 2 now has two of its five cells
        // selected, which doesn't make it a picked row.
        items->selectionModel()->select(items->model()->index(2, 3), QItemSelectionModel::Select);
        EXPECT_FALSE(wizard.isTarget(0, &any));
        EXPECT_TRUE(wizard.isTarget(1, &any));
        EXPECT_FALSE(wizard.isTarget(2, &any));
        // Row 0 replaces row 1 in the table, but the rows were already taken by the first
        // isTarget() call above.
        items->selectRow(0);
        EXPECT_FALSE(wizard.isTarget(0, &any));
    }
    {
        // First asked while "All Items" holds: a later pick does not count.
        ShpImportSettingWizard wizard(mixedFixture(), nullptr);
        EXPECT_TRUE(wizard.isTarget(0, &any));
        child<QTableWidget>(&wizard, "itemsTableWidget")->selectRow(0);
        child<QRadioButton>(&wizard, "itemsRadioButton")->setChecked(true);
        // The choice of "All Items" or picked items is read anew, which turns the answer from true
        // to false. The rows are those of the first call, when none was picked.
        EXPECT_FALSE(wizard.isTarget(0, &any));
    }
}

TEST_F(ShpImport, ValuesOutsideTheLoadedTableAreNull)
{
    {
        // A table without fields.
        ShpImportSettingWizard wizard(writeFixture("nofields", dbfBytes({}, {{}, {}, {}})), nullptr);
        // With no fields the combo boxes stay empty, and an empty combo box has the index -1.
        EXPECT_EQ(-1, wizard.nameIndex());
        EXPECT_EQ(-1, wizard.valueIndex());
        EXPECT_EQ(0, child<QTableWidget>(&wizard, "tableWidget")->columnCount());
        EXPECT_EQ(0, child<QTableWidget>(&wizard, "itemsTableWidget")->columnCount());
        // An index of -1 can thus be passed on to getValue() without a check and gives a null
        // value.
        EXPECT_TRUE(wizard.getValue(0, wizard.valueIndex()).isNull());
    }
    {
        // One record in the table for three shapes.
        ShpImportSettingWizard wizard(writeFixture("short", dbfBytes({{"N", 'N', 4, 0}}, {{"7"}})), nullptr);
        EXPECT_EQ(QVariant(7), wizard.getValue(0, 0));
        // Rows 1 and 2 have a shape but no record. Column 1 and row -1 below lie outside the table
        // altogether.
        EXPECT_TRUE(wizard.getValue(1, 0).isNull());
        EXPECT_TRUE(wizard.getValue(2, 0).isNull());
        EXPECT_TRUE(wizard.getValue(0, 1).isNull());
        EXPECT_TRUE(wizard.getValue(-1, 0).isNull());
    }
    {
        // No table at all.
        const std::string shp = writeFixture("notable", QByteArray());
        // writeFixture() has left an empty table file. It is removed to test a missing file and
        // not an unreadable one.
        QFile::remove(path("notable.dbf"));
        ShpImportSettingWizard wizard(shp, nullptr);
        EXPECT_EQ(-1, wizard.nameIndex());
        EXPECT_TRUE(wizard.getValue(0, 0).isNull());
    }
}

TEST_F(ShpImport, DialogRedecodesTheTableInTheChosenEncoding)
{
    QTextCodec* sjis = QTextCodec::codecForName("CP932");
    // The test can't go on where Qt was built without this codec, since the fixture below is
    // encoded with it.
    ASSERT_NE(nullptr, sjis);
    const QString name = QString::fromUtf8("名前");
    const QString river = QString::fromUtf8("北の川");
    const std::string shp =
        writeFixture("jp", dbfBytes({{sjis->fromUnicode(name), 'C', 20, 0}, {"COUNT", 'N', 5, 0}, {"FLAG", 'L', 1, 0}},
                                    {{sjis->fromUnicode(river), "5", "T"}}));

    ShpImportSettingDialog dialog(shp, nullptr);
    QComboBox* encoding = child<QComboBox>(&dialog, "encodingComboBox");
    const QStringList encodings = comboTexts(encoding);
    // One entry for each codec Qt knows. The sizes have to agree before the loop compares
    // neighbours.
    ASSERT_EQ(QTextCodec::availableCodecs().size(), encodings.size());
    for (int i = 1; i < encodings.size(); ++i) {
        EXPECT_LE(qstrcmp(encodings[i - 1].toLatin1(), encodings[i].toLatin1()), 0) << i;
    }
    EXPECT_EQ(QString::fromLatin1(QTextCodec::codecForLocale()->name()), encoding->currentText());

    QTableWidget* table = child<QTableWidget>(&dialog, "tableWidget");
    QComboBox* nameBox = child<QComboBox>(&dialog, "nameComboBox");
    QComboBox* valueBox = child<QComboBox>(&dialog, "valueComboBox");
    // Holds only where the codec of the locale reads these bytes differently from CP932.
    EXPECT_NE(name, nameBox->itemText(0));
    EXPECT_NE(river, table->item(0, 0)->text());
    // Both boxes are moved off the first column, so that the checks at the end can tell a reset
    // from an index that never changed.
    nameBox->setCurrentIndex(2);
    valueBox->setCurrentIndex(1);

    // Looked up by the codec's own name, which may differ from the alias it was asked for by.
    const int sjisIndex = encodings.indexOf(QString::fromLatin1(sjis->name()));
    ASSERT_GE(sjisIndex, 0);
    encoding->setCurrentIndex(sjisIndex);
    EXPECT_EQ(name, nameBox->itemText(0));
    EXPECT_EQ(name, valueBox->itemText(0));
    EXPECT_EQ(name, table->horizontalHeaderItem(0)->text());
    EXPECT_EQ(river, table->item(0, 0)->text());
    // Digits and plain letters have the same bytes in both encodings, so these cells have to
    // survive the change.
    EXPECT_EQ("5", table->item(0, 1)->text());
    EXPECT_EQ("T", table->item(0, 2)->text());
    // Changing the encoding refills the boxes and puts both back on the first column: earlier
    // picks of 2 and 1 are lost.
    EXPECT_EQ(0, dialog.nameIndex());
    EXPECT_EQ(0, dialog.valueIndex());
}

TEST_F(ShpImport, DialogRefusesTheSameColumnForNameAndValue)
{
    ShpImportSettingDialog dialog(mixedFixture(), nullptr);
    // The dialog isn't shown yet, so isVisible() would be false for every child. isVisibleTo()
    // tells whether the group would appear with the dialog.
    EXPECT_FALSE(child<QGroupBox>(&dialog, "valueGroupBox")->isVisibleTo(&dialog));
    // With the group hidden, the value comes from the file only when its
    // hidden "Load from Shape file" is selected.
    EXPECT_EQ(ShpImportSettingDialog::ValueSpecify, dialog.valueSetting());
    EXPECT_EQ(ShpImportSettingDialog::NameAuto, dialog.nameSetting());
    dialog.setValueSpecifyWidget(new RealNumberEditWidget());
    EXPECT_TRUE(child<QGroupBox>(&dialog, "valueGroupBox")->isVisibleTo(&dialog));

    auto ok = child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    MessageBoxCloser closer;
    whenModal([&]() {
        // Nothing selected: name and value both stand at the first column.
        closer.arm();
        // click() returns only after the warning has been closed, so closer.seen is up to date on
        // the next line.
        ok->click();
        EXPECT_EQ(1, closer.seen);
        // A refusal leaves the dialog open and exec() running, so the user can correct the choice.
        EXPECT_TRUE(dialog.isVisible());
        clickRadio(child<QRadioButton>(&dialog, "nameLoadRadioButton"));
        clickRadio(child<QRadioButton>(&dialog, "valueLoadRadioButton"));
        closer.arm();
        ok->click();
        EXPECT_EQ(2, closer.seen);
        child<QComboBox>(&dialog, "valueComboBox")->setCurrentIndex(1);
        // The columns now differ and no box is expected, so the closer isn't armed.
        ok->click();
    });
    EXPECT_EQ(QDialog::Accepted, dialog.exec());
    EXPECT_EQ("Warning", closer.title);
    EXPECT_EQ("You can not specify the same column for both Name and Value.", closer.text);
    EXPECT_EQ(ShpImportSettingDialog::NameLoad, dialog.nameSetting());
    EXPECT_EQ(ShpImportSettingDialog::ValueLoad, dialog.valueSetting());
    EXPECT_EQ(0, dialog.nameIndex());
    EXPECT_EQ(1, dialog.valueIndex());

    // Without a value widget name and value are not compared.
    ShpImportSettingDialog plain(mixedFixture(), nullptr);
    // Name and value both stand at column 0 here too, but this dialog closes at the first click on
    // Ok.
    whenModal([&]() { child<QDialogButtonBox>(&plain, "buttonBox")->button(QDialogButtonBox::Ok)->click(); });
    EXPECT_EQ(QDialog::Accepted, plain.exec());
}

namespace {

// The number of significant digits of a field's text.
int significantDigits(const QString& text)
{
    // For "-0.0250" the sign and the point go, leaving "00250", and the zeros at both ends are
    // stripped to "25": 2 digits. Zeros ending a whole number don't count either, so "5432100" has
    // 5 digits, and "0" has none.
    QString mantissa = text.section(QLatin1Char('e'), 0, 0);
    mantissa.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (mantissa.startsWith(QLatin1Char('0'))) mantissa.remove(0, 1);
    while (mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
    return mantissa.size();
}

} // namespace

// The view's rectangle comes with every digit of a double; the fields show a
// few, rounded outward, so that the region still holds the whole view.
TEST_F(ShpImport, RegionFieldsShowTheViewRoundedOutward)
{
    ShpImportSettingWizard wizard(mixedFixture(), nullptr);
    const char* names[] = {"xMinLineEdit", "xMaxLineEdit", "yMinLineEdit", "yMaxLineEdit"};
    const auto texts = [&] {
        QStringList t;
        for (const char* n : names) t << child<RealNumberEditWidget>(&wizard, n)->text();
        return t;
    };
    wizard.setDefaultRegion(-12.3456789012345, 1222.22222222222, 5432100.123456789, 5432700.987654321);
    // Minima go down and maxima go up to whole units: -12.34... becomes -13 and 1222.22... becomes
    // 1223.
    EXPECT_EQ(texts(), (QStringList{"-13", "1223", "5432100", "5432701"}));
    wizard.setDefaultRegion(0.123456789, 0.623456789, 10.00001, 10.1);
    // For a small view the step is finer, here the fourth decimal: 0.12345... goes down to 0.1234
    // and 0.62345... up to 0.6235. The bound 10.1 is round already and stays.
    EXPECT_EQ(texts(), (QStringList{"0.1234", "0.6235", "10", "10.1"}));
    // A region of no size is kept as given.
    wizard.setDefaultRegion(1.23456789, 1.23456789, 2, 2);
    EXPECT_EQ(texts(), (QStringList{"1.23456789", "1.23456789", "2", "2"}));

    // The fixed seed repeats the same 300 views on each run, so a failing case can be found again
    // by its number.
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < 300; ++k) {
        // Sides range from 0.001 to 1000000 and offsets from 1 to 10000000 on either side of zero,
        // so small views far from the origin come up too, where a bound needs many digits.
        const double side = std::pow(10.0, -3 + 9 * unit(gen));
        const double offset = (unit(gen) < 0.5 ? -1 : 1) * std::pow(10.0, 7 * unit(gen));
        const double x0 = offset + side * unit(gen), y0 = offset - side * unit(gen);
        // In the order of names: even indices are minima, odd ones maxima. The y side is a
        // fraction of the x side, so side is the longer one, and the limits below are measured by
        // it for both axes.
        const double given[] = {x0, x0 + side, y0, y0 + side * unit(gen)};
        wizard.setDefaultRegion(given[0], given[1], given[2], given[3]);
        for (int i = 0; i < 4; ++i) {
            auto field = child<RealNumberEditWidget>(&wizard, names[i]);
            const double v = field->value();
            SCOPED_TRACE(QString("case %1, %2: given %3, shown %4")
                             .arg(k)
                             .arg(names[i], QString::number(given[i], 'g', 17), field->text())
                             .toStdString());
            // The field holds no digits beyond those it shows: what the user reads is what the
            // region uses.
            EXPECT_EQ(v, field->text().toDouble());
            // Outward (but for the last bit of a bound that was round
            // already), by less than a two-hundredth of the side.
            EXPECT_TRUE(i % 2 == 0 ? v <= given[i] + side * 1e-12 : v >= given[i] - side * 1e-12);
            EXPECT_LE(std::abs(v - given[i]), side / 200);
            // The digits that tell the bound apart within the side, and four.
            const double digitsToSide = std::ceil(std::log10(std::max(std::abs(given[i]), side) / side));
            // For a bound of 5432100.12 and a side of 600 the ratio is about 9054, its logarithm
            // 3.96, rounded up to 4, so 8 digits are allowed. A bound smaller than the side gives
            // a ratio of 1 and leaves the four digits alone.
            EXPECT_LE(significantDigits(field->text()), digitsToSide + 4);
        }
    }
}

namespace {

// One row of the test below: a value type, the field picked for the value and the expected
// outcome.
struct ValueFieldCase {
    ShpImportSettingWizard::ValueType type;
    const char* field;
    // The warning the Next button gives; empty when the wizard goes on.
    const char* refusal;
};

// GoogleTest finds this by its argument's namespace and uses it in the trace. Without it a failing
// case would be printed as raw bytes.
void PrintTo(const ValueFieldCase& c, std::ostream* os) { *os << c.type << " " << c.field; }

// Ends every refusal; the leading space joins it to the sentence that names the record.
const char CHOOSE[] = " Choose a field of numbers for the value, or \"Specify value\".";

} // namespace

// A value loaded from a field that holds anything but numbers would become
// 0 on import: the first page refuses it in words and stays; a field of
// numbers (or numbers as text) goes on to Finish.
TEST_F(ShpImport, ValueFieldMustHoldNumbersOfTheValueType)
{
    const std::string shp =
        writeFixture("kinds", dbfBytes({{"NAME", 'C', 10, 0},
                                        {"COUNT", 'N', 5, 0},
                                        {"LEVEL", 'N', 10, 3},
                                        {"FLAG", 'L', 1, 0},
                                        {"DAY", 'D', 8, 0},
                                        {"DIGITS", 'C', 6, 0},
                                        {"DECIMALS", 'C', 8, 0},
                                        {"GAPS", 'C', 6, 0}},
                                       {{"river", "12", "3.500", "T", "20240105", "7", "0.5", "1"},
                                        {"bank", "-4", "-0.250", "F", "20231231", "-2", "1e3", ""},
                                        {"pond", "0", "10.125", "?", "19991231", "12", "-2.25", "3"}}));
    using W = ShpImportSettingWizard;
    // A field of numbers passes for ValueEnumeration even with fractions, as LEVEL does with 3.5,
    // while a text field is judged by its cells: DECIMALS is refused at "0.5", and GAPS, for
    // reals, at its empty second cell. Records are counted from 1 in the message. ValueNone
    // accepts any field.
    const std::vector<ValueFieldCase> cases = {
        {W::ValueReal, "NAME", "Record 1 of the field \"NAME\" holds \"river\", which is not a number."},
        {W::ValueReal, "COUNT", ""},
        {W::ValueReal, "LEVEL", ""},
        {W::ValueReal, "FLAG", "Record 1 of the field \"FLAG\" holds \"T\", which is not a number."},
        {W::ValueReal, "DAY", "Record 1 of the field \"DAY\" holds \"2024-01-05\", which is not a number."},
        {W::ValueReal, "DIGITS", ""},
        {W::ValueReal, "DECIMALS", ""},
        {W::ValueReal, "GAPS", "Record 2 of the field \"GAPS\" holds \"\", which is not a number."},
        {W::ValueEnumeration, "NAME", "Record 1 of the field \"NAME\" holds \"river\", which is not an integer."},
        {W::ValueEnumeration, "COUNT", ""},
        {W::ValueEnumeration, "LEVEL", ""},
        {W::ValueEnumeration, "DIGITS", ""},
        {W::ValueEnumeration, "DECIMALS", "Record 1 of the field \"DECIMALS\" holds \"0.5\", which is not an integer."},
        {W::ValueNone, "NAME", ""},
        {W::ValueNone, "DAY", ""},
    };
    for (const ValueFieldCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // A new wizard for each case, so that no page, choice or value type is carried over from
        // the one before.
        ShpImportSettingWizard wizard(shp, nullptr);
        wizard.setValueSpecifyWidget(new RealNumberEditWidget());
        wizard.setValueType(c.type);
        QComboBox* valueBox = child<QComboBox>(&wizard, "valueComboBox");
        MessageBoxCloser closer;
        bool onFirstPage = false;
        whenModal([&]() {
            valueBox->setCurrentIndex(valueBox->findText(c.field));
            // Armed even where no warning is due, so that an unexpected one fails the count below
            // instead of blocking the test. The wizard itself is no message box and is passed
            // over.
            closer.arm();
            wizard.button(QWizard::NextButton)->click();
            // After a refusal the click returns once the warning is closed, with the wizard still
            // on page 0.
            onFirstPage = wizard.currentId() == 0;
            if (onFirstPage) {
                // Told, the user takes "Specify value" instead.
                clickRadio(child<QRadioButton>(&wizard, "valueSpecifyRadioButton"));
                wizard.button(QWizard::NextButton)->click();
            }
            // Both ways lead to the last page, so exec() ends with Accepted whether or not the
            // field was refused.
            wizard.button(QWizard::FinishButton)->click();
        });
        ASSERT_EQ(QDialog::Accepted, wizard.exec());
        const bool refused = *c.refusal != '\0';
        EXPECT_EQ(refused, onFirstPage);
        EXPECT_EQ(refused ? 1 : 0, closer.seen);
        if (refused) {
            EXPECT_EQ("Warning", closer.title);
            EXPECT_EQ(QString(c.refusal) + CHOOSE, closer.text);
            EXPECT_EQ(ShpImportSettingWizard::ValueSpecify, wizard.valueSetting());
        } else {
            EXPECT_EQ(ShpImportSettingWizard::ValueLoad, wizard.valueSetting());
            // The index is that of the field in the table, still the one picked before Next.
            EXPECT_EQ(valueBox->findText(c.field), wizard.valueIndex());
        }
    }
}
