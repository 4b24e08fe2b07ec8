/*
 * Builds the name and value group boxes and the attribute table, and fills them with column labels
 * and cell texts. The widgets are made once by build(), which must run before setLabels() because
 * that uses the combo boxes it creates. For the table, setTableLabels() comes before
 * setTableRows(), since the labels fix the column count that the cells are placed in.
 */
#include "NameValueForm.h"

#include "guimisc/widget/WidgetContainerWidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tinshp {
namespace detail {

namespace {

// widget indented below a radio button, followed by a stretch when asked.
void addIndented(QVBoxLayout* box, QWidget* widget, bool stretch)
{
    auto row = new QHBoxLayout();
    row->addItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(widget);
    // The stretch takes the spare width, so a combo box keeps its natural size; without it the
    // widget fills the row.
    if (stretch) row->addStretch();
    box->addLayout(row);
}

template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

void NameValueGroups::build(QWidget* parent, QVBoxLayout* column, const char* context)
{
    // Texts are looked up under the caller's translation context, so they must exist there to
    // appear translated.
    auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };

    nameGroupBox = named(new QGroupBox(tr("Name"), parent), "nameGroupBox");
    auto nameBox = new QVBoxLayout(nameGroupBox);
    // Radio buttons exclude each other within one parent, so the group box as parent keeps the
    // name choice independent of the value choice.
    nameLoadRadioButton = named(new QRadioButton(tr("Load from Shape file"), nameGroupBox), "nameLoadRadioButton");
    nameComboBox = named(new QComboBox(nameGroupBox), "nameComboBox");
    nameAutoRadioButton = named(new QRadioButton(tr("Name is set automatically"), nameGroupBox), "nameAutoRadioButton");
    nameBox->addWidget(nameLoadRadioButton);
    addIndented(nameBox, nameComboBox, true);
    nameBox->addWidget(nameAutoRadioButton);
    column->addWidget(nameGroupBox);

    valueGroupBox = named(new QGroupBox(tr("Value"), parent), "valueGroupBox");
    auto valueBox = new QVBoxLayout(valueGroupBox);
    valueLoadRadioButton = named(new QRadioButton(tr("Load from Shape file"), valueGroupBox), "valueLoadRadioButton");
    valueComboBox = named(new QComboBox(valueGroupBox), "valueComboBox");
    valueSpecifyRadioButton = named(new QRadioButton(tr("Specify value"), valueGroupBox), "valueSpecifyRadioButton");
    valueEditWidgetContainer =
        named(new guimisc::widget::WidgetContainerWidget(valueGroupBox), "valueEditWidgetContainer");
    valueBox->addWidget(valueLoadRadioButton);
    addIndented(valueBox, valueComboBox, true);
    valueBox->addWidget(valueSpecifyRadioButton);
    addIndented(valueBox, valueEditWidgetContainer, false);
    column->addWidget(valueGroupBox);
}

void NameValueGroups::setLabels(const QStringList& labels)
{
    // Emptying first keeps each item's index equal to its label's position: with labels A, B, C,
    // choosing C gives index 2. An empty list leaves index -1.
    nameComboBox->clear();
    valueComboBox->clear();
    nameComboBox->addItems(labels);
    valueComboBox->addItems(labels);
}

QTableWidget* newAttributeTable(QWidget* parent, const char* objectName)
{
    auto table = named(new QTableWidget(parent), objectName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

void setTableLabels(QTableWidget* table, const QStringList& labels)
{
    // Drops the old cells and headers but keeps the row count, which setTableRows() then sets.
    table->clear();
    table->setColumnCount(labels.size());
    table->setHorizontalHeaderLabels(labels);
}

void setTableRows(QTableWidget* table, const QList<QList<QVariant>>& rows)
{
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QList<QVariant>& row = rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            // The table owns the item. A null variant becomes an empty text.
            table->setItem(r, c, new QTableWidgetItem(row.at(c).toString()));
        }
    }
}

} // namespace detail
} // namespace tinshp
