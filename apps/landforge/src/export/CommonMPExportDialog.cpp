/*
 * Builds the dialog that edits one CommonMPExportSetting and hands the result back as a new value.
 * askCommonMPExportSetting creates the dialog, loads the values to show through setSetting and
 * reads them back with setting. The combo boxes work with indexes from 0 while the setting holds
 * numbers from 1, so both directions shift by one. The zone list depends on the coordinate system:
 * handleCsChange rebuilds it when that index changes, so the system has to be set before the zone.
 */
#include "export/CommonMPExportDialog.h"

#include "export/ExportQuestions.h"

#include "mvc/core/UserQuestions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "guimisc/widget/DirnameEditWidget.h"

namespace landforge {

namespace {

// The coordinate systems in code order (code = index + 1) and the zone
// numbers each offers.
struct CoordinateSystem {
    // Source text, not yet translated: QT_TRANSLATE_NOOP only marks it, and the constructor
    // translates it when it fills the combo box.
    const char* text;
    // Zones are numbered from 1 to this count; 0 means the system has none, which disables the
    // zone list.
    int zones;
};

// Reordering or inserting entries would change the meaning of codes already saved with projects.
// For example, "UTM (Northern Hemisphere)" at index 4 is code 5.
// CommonMPGridExporter::kilometerPostText also relies on codes 1 and 2 being the entries without
// zones.
const CoordinateSystem COORDINATE_SYSTEMS[] = {
    {QT_TRANSLATE_NOOP("CommonMPExportDialog", "Latitude-Longitude CS (World Geodetic System)"), 0},
    {QT_TRANSLATE_NOOP("CommonMPExportDialog", "Latitude-Longitude CS (Japan Geodetic System)"), 0},
    {QT_TRANSLATE_NOOP("CommonMPExportDialog", "Japan Plane Rectangular CS (World Geodetic System)"), 19},
    {QT_TRANSLATE_NOOP("CommonMPExportDialog", "Japan Plane Rectangular CS (Japan Geodetic System)"), 19},
    {QT_TRANSLATE_NOOP("CommonMPExportDialog", "UTM (Northern Hemisphere)"), 60},
    {QT_TRANSLATE_NOOP("CommonMPExportDialog", "UTM (Southern Hemisphere)"), 60},
};

QLabel* namedLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QCoreApplication::translate("CommonMPExportDialog", text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The stretch takes the spare width, so the combo box does not fill the whole grid column. The row
// is returned without a parent; the grid takes ownership of it in addLayout.
QHBoxLayout* comboRow(QComboBox* combo)
{
    auto* row = new QHBoxLayout();
    row->addWidget(combo);
    row->addStretch(1);
    return row;
}

} // namespace

// Dialog

CommonMPExportDialog::CommonMPExportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CommonMPExportDialog"));
    resize(440, 186);
    setWindowTitle(QCoreApplication::translate("CommonMPExportDialog", "Export CommonMP Grid"));

    m_folderWidget = new guimisc::widget::DirnameEditWidget(this);
    m_folderWidget->setObjectName(QStringLiteral("folderWidget"));
    m_riverNameEdit = new QLineEdit(this);
    m_riverNameEdit->setObjectName(QStringLiteral("riverNameEdit"));
    m_dateEdit = new QLineEdit(this);
    m_dateEdit->setObjectName(QStringLiteral("dateEdit"));
    m_csComboBox = new QComboBox(this);
    m_csComboBox->setObjectName(QStringLiteral("csComboBox"));
    for (const CoordinateSystem& cs : COORDINATE_SYSTEMS) {
        m_csComboBox->addItem(QCoreApplication::translate("CommonMPExportDialog", cs.text));
    }
    m_systemNumberComboBox = new QComboBox(this);
    m_systemNumberComboBox->setObjectName(QStringLiteral("systemNumberComboBox"));

    auto* grid = new QGridLayout();
    grid->addWidget(namedLabel("folderLabel", "Export Folder:", this), 0, 0);
    grid->addWidget(m_folderWidget, 0, 1);
    grid->addWidget(namedLabel("riverNameLabel", "River Name:", this), 1, 0);
    grid->addWidget(m_riverNameEdit, 1, 1);
    grid->addWidget(namedLabel("dateLabel", "Survey Date:", this), 2, 0);
    grid->addWidget(m_dateEdit, 2, 1);
    grid->addWidget(namedLabel("csLabel", "Coordinate System:", this), 3, 0);
    grid->addLayout(comboRow(m_csComboBox), 3, 1);
    grid->addWidget(namedLabel("systemNumberLabel", "System Number:", this), 4, 0);
    grid->addLayout(comboRow(m_systemNumberComboBox), 4, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // Connected after the list was filled: the zone list starts empty.
    connect(m_csComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CommonMPExportDialog::handleCsChange);
}

CommonMPExportDialog::~CommonMPExportDialog() = default;

// Index -1 (nothing selected) leaves the zone list empty but enabled; a system without zones
// leaves it empty and disabled.
void CommonMPExportDialog::handleCsChange(int index)
{
    m_systemNumberComboBox->clear();
    m_systemNumberComboBox->setEnabled(true);
    if (index < 0 || index >= static_cast<int>(std::size(COORDINATE_SYSTEMS))) return;
    const int zones = COORDINATE_SYSTEMS[index].zones;
    if (zones == 0) {
        m_systemNumberComboBox->setEnabled(false);
        return;
    }
    // Adding to an empty combo box selects its first entry, so after a change of system zone 1 is
    // current until another is chosen. An earlier zone is not kept, as the lists differ in length
    // (19 or 60).
    for (int z = 1; z <= zones; ++z) m_systemNumberComboBox->addItem(QString::number(z));
}

void CommonMPExportDialog::setSetting(const CommonMPExportSetting& setting)
{
    m_folderWidget->setDirname(setting.folderName.value());
    m_riverNameEdit->setText(setting.riverName.value());
    m_dateEdit->setText(setting.surveyDate.value());
    // Must come before the zone: a changed index runs handleCsChange at once, which clears and
    // refills the zone list. With the two lines swapped, the zone just selected would be lost.
    // Code 3 selects index 2 and so offers zones 1 to 19.
    m_csComboBox->setCurrentIndex(setting.coordinateSystem.value() - 1);
    m_systemNumberComboBox->setCurrentIndex(setting.systemNumber.value() - 1);
}

CommonMPExportSetting CommonMPExportDialog::setting() const
{
    CommonMPExportSetting s;
    s.folderName.setValue(m_folderWidget->dirname());
    // Only surrounding blanks are dropped here; commas, quotes and the like pass through and are
    // looked for by CommonMPGridExporter::offendingText.
    s.riverName.setValue(m_riverNameEdit->text().trimmed());
    s.surveyDate.setValue(m_dateEdit->text().trimmed());
    s.coordinateSystem.setValue(m_csComboBox->currentIndex() + 1);
    // An empty zone list has index -1, which gives 0, the value for no zone.
    s.systemNumber.setValue(m_systemNumberComboBox->currentIndex() + 1);
    return s;
}

std::optional<CommonMPExportSetting> askCommonMPExportSetting(mvc::core::UserQuestions& questions,
                                                              const CommonMPExportSetting& shown)
{
    return mvc::core::askWithDialog<CommonMPExportDialog>(
        questions,
        [&](QWidget* parent) {
            auto dialog = new CommonMPExportDialog(parent);
            dialog->setSetting(shown);
            return dialog;
        },
        [](const CommonMPExportDialog& dialog) { return dialog.setting(); });
}

} // namespace landforge
