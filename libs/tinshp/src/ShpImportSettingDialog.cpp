#include "tinshp/ShpImportSettingDialog.h"

#include "NameValueForm.h"
#include "ShpFiles.h"

#include "guimisc/widget/WidgetContainerWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextCodec>
#include <QVBoxLayout>

#include <algorithm>

namespace tinshp {

namespace {

const char FORM[] = "tinshp::ShpImportSettingDialog";

} // namespace

struct ShpImportSettingDialog::Form {
    QLabel* encodingLabel = nullptr;
    QComboBox* encodingComboBox = nullptr;
    detail::NameValueGroups groups;
    QTableWidget* tableWidget = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

ShpImportSettingDialog::ShpImportSettingDialog(const std::string& shpFileName, QWidget* parent)
    : QDialog(parent), m_shpFileName(shpFileName), m_form(new Form)
{
    setWindowTitle(tr("Dialog"));
    resize(482, 366);
    auto outer = new QVBoxLayout(this);
    auto row = new QHBoxLayout();
    auto column = new QVBoxLayout();

    auto encodingRow = new QHBoxLayout();
    m_form->encodingLabel = new QLabel(tr("Encoding:"), this);
    m_form->encodingLabel->setObjectName("encodingLabel");
    m_form->encodingComboBox = new QComboBox(this);
    m_form->encodingComboBox->setObjectName("encodingComboBox");
    m_form->encodingComboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_form->encodingComboBox->setMaximumWidth(200);
    encodingRow->addWidget(m_form->encodingLabel);
    encodingRow->addWidget(m_form->encodingComboBox);
    encodingRow->addStretch();
    column->addLayout(encodingRow);
    m_form->groups.build(this, column, FORM);
    column->addStretch();
    row->addLayout(column);
    m_form->tableWidget = detail::newAttributeTable(this, "tableWidget");
    row->addWidget(m_form->tableWidget, 1);
    outer->addLayout(row);

    m_form->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_form->buttonBox->setObjectName("buttonBox");
    outer->addWidget(m_form->buttonBox);
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &ShpImportSettingDialog::accept);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, this, &ShpImportSettingDialog::reject);

    QList<QByteArray> names = QTextCodec::availableCodecs();
    std::sort(names.begin(), names.end(), [](const QByteArray& a, const QByteArray& b) { return qstrcmp(a, b) < 0; });
    for (const QByteArray& name : names) m_form->encodingComboBox->addItem(QString::fromLatin1(name));
    const QByteArray localeName = QTextCodec::codecForLocale()->name();
    m_form->encodingComboBox->setCurrentIndex(static_cast<int>(names.indexOf(localeName)));

    m_form->groups.valueGroupBox->hide();
    connect(m_form->encodingComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ShpImportSettingDialog::updateTable);
    updateTable();
}

ShpImportSettingDialog::~ShpImportSettingDialog() { delete m_form; }

ShpImportSettingDialog::NameSetting ShpImportSettingDialog::nameSetting() const
{
    return m_form->groups.nameLoadRadioButton->isChecked() ? NameLoad : NameAuto;
}

int ShpImportSettingDialog::nameIndex() const { return m_form->groups.nameComboBox->currentIndex(); }

ShpImportSettingDialog::ValueSetting ShpImportSettingDialog::valueSetting() const
{
    return m_form->groups.valueLoadRadioButton->isChecked() ? ValueLoad : ValueSpecify;
}

int ShpImportSettingDialog::valueIndex() const { return m_form->groups.valueComboBox->currentIndex(); }

void ShpImportSettingDialog::setValueSpecifyWidget(QWidget* widget)
{
    m_form->groups.valueEditWidgetContainer->setWidget(widget);
    m_form->groups.valueGroupBox->show();
}

void ShpImportSettingDialog::accept()
{
    const detail::NameValueGroups& g = m_form->groups;
    // isVisibleTo: the group counts as shown before the dialog itself is.
    if (g.valueGroupBox->isVisibleTo(this) && !g.nameAutoRadioButton->isChecked() &&
        !g.valueSpecifyRadioButton->isChecked() && g.valueComboBox->currentIndex() == g.nameComboBox->currentIndex()) {
        QMessageBox::warning(this, tr("Warning"), tr("You can not specify the same column for both Name and Value."));
        return;
    }
    QDialog::accept();
}

void ShpImportSettingDialog::updateTable()
{
    // No current encoding (the locale codec is not listed): the locale codec.
    QTextCodec* codec = detail::codecOrDefault(m_form->encodingComboBox->currentText(), QTextCodec::codecForLocale());
    detail::AttributeTable table = detail::readAttributeTable(m_shpFileName, codec);
    setLabels(table.labels);
    setData(table.rows);
}

void ShpImportSettingDialog::setLabels(const QStringList& labels)
{
    m_form->groups.setLabels(labels);
    detail::setTableLabels(m_form->tableWidget, labels);
}

void ShpImportSettingDialog::setData(const QList<QList<QVariant>>& rows)
{
    detail::setTableRows(m_form->tableWidget, rows);
}

} // namespace tinshp
