#include "tinshp/ShpImportSettingWizard.h"

#include "NameValueForm.h"
#include "ShpFiles.h"

#include "guimisc/widget/RealNumberEditWidget.h"
#include "guimisc/widget/WidgetContainerWidget.h"
#include "tin/core/Polygon.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSet>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTextCodec>
#include <QVBoxLayout>
#include <QWizardPage>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tinshp {

using guimisc::widget::RealNumberEditWidget;

class ShpImportSettingWizard::ValueSettingPage : public QWizardPage {
    Q_OBJECT

public:
    explicit ValueSettingPage(QWidget* parent = nullptr);

    detail::NameValueGroups groups;
    QTableWidget* tableWidget;
    QList<QList<QVariant>> rows;
};

class ShpImportSettingWizard::ItemSettingPage : public QWizardPage {
    Q_OBJECT

public:
    explicit ItemSettingPage(QWidget* parent = nullptr);

    // Rows of the items table of which every cell is selected, taken once.
    const QSet<int>& pickedRecords();

    QRadioButton* allRadioButton;
    QRadioButton* regionRadioButton;
    QGroupBox* regionGroupBox;
    RealNumberEditWidget* xMinLineEdit;
    RealNumberEditWidget* xMaxLineEdit;
    RealNumberEditWidget* yMinLineEdit;
    RealNumberEditWidget* yMaxLineEdit;
    QRadioButton* itemsRadioButton;
    QTableWidget* itemsTableWidget;

private:
    std::unique_ptr<QSet<int>> m_picked;
};

namespace {

const char VALUE_FORM[] = "ShpImportSettingWizard_ValueSettingPage";
const char ITEM_FORM[] = "ShpImportSettingWizard_ItemSettingPage";

// Whether the cell reads as a value of the type, as the caller will convert
// it: an integer for enumerations, a finite number for reals.
bool holdsValueOf(ShpImportSettingWizard::ValueType type, const QVariant& cell)
{
    bool ok = false;
    if (type == ShpImportSettingWizard::ValueEnumeration) {
        cell.toInt(&ok);
        return ok;
    }
    return std::isfinite(cell.toDouble(&ok)) && ok;
}

// v rounded down (or up) to a multiple of 10^exponent, as the double nearest
// to that decimal; a v that is one already, but for the error of the
// division, stays.
double roundedTo(double v, int exponent, bool up)
{
    const double step = std::pow(10.0, exponent);
    const double n = v / step;
    const double nearest = std::round(n);
    double whole = up ? std::ceil(n) : std::floor(n);
    if (std::abs(n - nearest) <= 1e-9 + std::abs(n) * 1e-15) {
        whole = nearest;
    }
    return QString::number(whole * step, 'f', std::max(0, -exponent)).toDouble();
}

} // namespace

ShpImportSettingWizard::ValueSettingPage::ValueSettingPage(QWidget* parent) : QWizardPage(parent)
{
    setObjectName(QString::fromLatin1(VALUE_FORM));
    setTitle(tr("Name and Value import setting"));
    resize(517, 320);
    auto row = new QHBoxLayout(this);
    auto column = new QVBoxLayout();
    groups.build(this, column, VALUE_FORM);
    column->addStretch();
    row->addLayout(column);
    tableWidget = detail::newAttributeTable(this, "tableWidget");
    row->addWidget(tableWidget, 1);

    groups.nameLoadRadioButton->setChecked(true);
    groups.valueLoadRadioButton->setChecked(true);
    connect(groups.nameLoadRadioButton, &QRadioButton::toggled, groups.nameComboBox, &QWidget::setEnabled);
    connect(groups.valueLoadRadioButton, &QRadioButton::toggled, groups.valueComboBox, &QWidget::setEnabled);
    connect(groups.valueSpecifyRadioButton, &QRadioButton::toggled, groups.valueEditWidgetContainer,
            &QWidget::setEnabled);
}

ShpImportSettingWizard::ItemSettingPage::ItemSettingPage(QWidget* parent) : QWizardPage(parent)
{
    auto tr = [](const char* text) { return QCoreApplication::translate(ITEM_FORM, text); };
    setObjectName(QString::fromLatin1(ITEM_FORM));
    setTitle(ItemSettingPage::tr("Import target item setting"));
    resize(463, 450);
    auto column = new QVBoxLayout(this);

    allRadioButton = new QRadioButton(tr("All Items"), this);
    allRadioButton->setObjectName("allRadioButton");
    allRadioButton->setChecked(true);
    column->addWidget(allRadioButton);

    regionRadioButton = new QRadioButton(tr("Specify Region"), this);
    regionRadioButton->setObjectName("regionRadioButton");
    column->addWidget(regionRadioButton);

    regionGroupBox = new QGroupBox(tr("Region"), this);
    regionGroupBox->setObjectName("regionGroupBox");
    regionGroupBox->setEnabled(false);
    auto grid = new QGridLayout(regionGroupBox);
    auto field = [this, grid, &tr](int row, int col, const char* label, const char* labelName, const char* editName) {
        auto l = new QLabel(tr(label), regionGroupBox);
        l->setObjectName(labelName);
        auto edit = new RealNumberEditWidget(regionGroupBox);
        edit->setObjectName(editName);
        grid->addWidget(l, row, col);
        grid->addWidget(edit, row, col + 1);
        return edit;
    };
    xMinLineEdit = field(0, 0, "X min:", "xMinLabel", "xMinLineEdit");
    yMinLineEdit = field(0, 2, "Y min:", "yMinLabel", "yMinLineEdit");
    xMaxLineEdit = field(1, 0, "X max:", "xMaxLabel", "xMaxLineEdit");
    yMaxLineEdit = field(1, 2, "Y max:", "yMaxLabel", "yMaxLineEdit");
    auto regionRow = new QHBoxLayout();
    regionRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    regionRow->addWidget(regionGroupBox);
    column->addLayout(regionRow);

    itemsRadioButton = new QRadioButton(tr("Select Items"), this);
    itemsRadioButton->setObjectName("itemsRadioButton");
    column->addWidget(itemsRadioButton);

    itemsTableWidget = detail::newAttributeTable(this, "itemsTableWidget");
    itemsTableWidget->setEnabled(false);
    auto itemsRow = new QHBoxLayout();
    itemsRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    itemsRow->addWidget(itemsTableWidget);
    column->addLayout(itemsRow, 1);

    connect(regionRadioButton, &QRadioButton::toggled, regionGroupBox, &QWidget::setEnabled);
    connect(itemsRadioButton, &QRadioButton::toggled, itemsTableWidget, &QWidget::setEnabled);
}

const QSet<int>& ShpImportSettingWizard::ItemSettingPage::pickedRecords()
{
    if (!m_picked) {
        m_picked.reset(new QSet<int>());
        for (const QModelIndex& index : itemsTableWidget->selectionModel()->selectedRows(0)) {
            m_picked->insert(index.row());
        }
    }
    return *m_picked;
}

struct ShpImportSettingWizard::Impl {
    std::string shpFileName;
    ValueSettingPage* valuePage = nullptr;
    ItemSettingPage* itemPage = nullptr;
    QTextCodec* codec = QTextCodec::codecForLocale();
    ValueType valueType = ValueNone;
};

ShpImportSettingWizard::ShpImportSettingWizard(const std::string& shpFileName, QWidget* parent)
    : QWizard(parent), m_impl(new Impl)
{
    m_impl->shpFileName = shpFileName;
    m_impl->valuePage = new ValueSettingPage(this);
    m_impl->itemPage = new ItemSettingPage(this);
    setWindowTitle(tr("Shape file import wizard"));
    addPage(m_impl->valuePage);
    addPage(m_impl->itemPage);
    updateTables();
}

// The pages are children of the wizard and go with it.
ShpImportSettingWizard::~ShpImportSettingWizard() { delete m_impl; }

ShpImportSettingWizard::NameSetting ShpImportSettingWizard::nameSetting() const
{
    return m_impl->valuePage->groups.nameAutoRadioButton->isChecked() ? NameAuto : NameLoad;
}

int ShpImportSettingWizard::nameIndex() const { return m_impl->valuePage->groups.nameComboBox->currentIndex(); }

ShpImportSettingWizard::ValueSetting ShpImportSettingWizard::valueSetting() const
{
    return m_impl->valuePage->groups.valueSpecifyRadioButton->isChecked() ? ValueSpecify : ValueLoad;
}

int ShpImportSettingWizard::valueIndex() const { return m_impl->valuePage->groups.valueComboBox->currentIndex(); }

QVariant ShpImportSettingWizard::getValue(int record, int column) const
{
    const QList<QList<QVariant>>& rows = m_impl->valuePage->rows;
    if (record < 0 || record >= rows.size()) return QVariant();
    const QList<QVariant>& row = rows.at(record);
    if (column < 0 || column >= row.size()) return QVariant();
    return row.at(column);
}

bool ShpImportSettingWizard::isTarget(int record, tin::core::Geometry* geometry)
{
    ItemSettingPage* page = m_impl->itemPage;
    const QSet<int>& picked = page->pickedRecords();
    if (page->allRadioButton->isChecked()) return true;
    if (page->itemsRadioButton->isChecked()) return picked.contains(record);
    if (!page->regionRadioButton->isChecked()) return false;

    tin::core::Rect rect(0, 0, 0, 0);
    if (auto shape = dynamic_cast<tin::core::PlaneShape*>(geometry)) rect = shape->boundingRect();
    return rect.xMin() <= page->xMaxLineEdit->value() && rect.xMax() >= page->xMinLineEdit->value() &&
           rect.yMin() <= page->yMaxLineEdit->value() && rect.yMax() >= page->yMinLineEdit->value();
}

void ShpImportSettingWizard::setDefaultRegion(double xMin, double xMax, double yMin, double yMax)
{
    const double side = std::max(std::abs(xMax - xMin), std::abs(yMax - yMin));
    if (std::isfinite(side) && side > 0) {
        const int exponent = static_cast<int>(std::floor(std::log10(side / 1000)));
        xMin = roundedTo(xMin, exponent, false);
        yMin = roundedTo(yMin, exponent, false);
        xMax = roundedTo(xMax, exponent, true);
        yMax = roundedTo(yMax, exponent, true);
    }
    m_impl->itemPage->xMinLineEdit->setValue(xMin);
    m_impl->itemPage->xMaxLineEdit->setValue(xMax);
    m_impl->itemPage->yMinLineEdit->setValue(yMin);
    m_impl->itemPage->yMaxLineEdit->setValue(yMax);
}

void ShpImportSettingWizard::setValueSpecifyWidget(QWidget* widget)
{
    m_impl->valuePage->groups.valueEditWidgetContainer->setWidget(widget);
}

void ShpImportSettingWizard::setValueType(ValueType type) { m_impl->valueType = type; }

bool ShpImportSettingWizard::validateCurrentPage()
{
    if (currentPage() == m_impl->valuePage && valueSetting() == ValueLoad && m_impl->valueType != ValueNone) {
        const int column = valueIndex();
        const QList<QList<QVariant>>& rows = m_impl->valuePage->rows;
        for (int record = 0; column >= 0 && record < rows.size(); ++record) {
            const QVariant cell = getValue(record, column);
            if (holdsValueOf(m_impl->valueType, cell)) {
                continue;
            }
            const QString field = m_impl->valuePage->groups.valueComboBox->currentText();
            const QString what =
                !cell.isNull() ? tr("Record %1 of the field \"%2\" holds \"%3\", which is not %4.")
                                     .arg(record + 1)
                                     .arg(field, cell.toString(),
                                          m_impl->valueType == ValueEnumeration ? tr("an integer") : tr("a number"))
                               : tr("The field \"%1\" holds no numbers.").arg(field);
            QMessageBox::warning(this, tr("Warning"),
                                 what + QLatin1Char(' ') +
                                     tr("Choose a field of numbers for the value, or \"Specify value\"."));
            return false;
        }
    }
    return QWizard::validateCurrentPage();
}

QString ShpImportSettingWizard::codecName() const { return QString::fromLatin1(m_impl->codec->name()); }

void ShpImportSettingWizard::updateTables()
{
    m_impl->codec = QTextCodec::codecForLocale();
    detail::AttributeTable table = detail::readAttributeTable(m_impl->shpFileName, m_impl->codec);

    ValueSettingPage* valuePage = m_impl->valuePage;
    valuePage->groups.setLabels(table.labels);
    detail::setTableLabels(valuePage->tableWidget, table.labels);
    valuePage->rows = table.rows;
    detail::setTableRows(valuePage->tableWidget, table.rows);

    detail::setTableLabels(m_impl->itemPage->itemsTableWidget, table.labels);
    detail::setTableRows(m_impl->itemPage->itemsTableWidget, table.rows);
}

} // namespace tinshp

#include "ShpImportSettingWizard.moc"
