/*
 * Builds the dialog that asks for the file, project name and datum texts of a LandXML export and
 * hands them back as a LandXmlExportSetting. The line edits hold the result: setting() never looks
 * at the lists or radio buttons, so the toggled and index handlers must copy each chosen preset
 * into the fields. The name of a projection pair can preselect the horizontal preset and the
 * coordinate-system name, by way of landXmlEpsgCode and landXmlEpsgZone. askLandXmlExportSetting
 * runs the sequence: construct, apply the pair, ask, read the fields.
 */
#include "export/LandXmlExportDialog.h"

#include "export/ExportQuestions.h"

#include "mvc/core/UserQuestions.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "guimisc/widget/FilenameEditWidget.h"
#include "proj/ProjectionPair.h"

namespace landforge {

namespace {

// The text goes through tr() into the list; the code goes untranslated into the line edit and from
// there into the setting.
struct HorizontalDatumPreset {
    const char* text;
    const char* code;
};

// The row order matters twice: the list index picks the row in handleHorizontalDatumChanged, and
// EPSG_RANGES refers to rows by number. Moving a row means changing datumIndex there as well.
const HorizontalDatumPreset HORIZONTAL_PRESETS[] = {
    {"Japan Plane Rectangular CS (World Geodetic System) 2000", "JGD2000"},
    {"Japan Plane Rectangular CS (World Geodetic System) 2011", "JGD2011"},
    {"Japan Plane Rectangular CS (Japan Geodetic System)", "TD"},
};

struct VerticalDatumPreset {
    const char* text; // UTF-8
    const char* code;
    // Copied as text, sign included, into the differTP field; nothing here calculates with it.
    const char* differTp;
};

// A row is found by its list index and not by its code, because A.P stands here twice with
// different differTP values (-1.1344 and -0.8333).
const VerticalDatumPreset VERTICAL_PRESETS[] = {
    {"東京湾中等潮位", "T.P", ""},
    {"北上川", "K.P", "-0.8745"},
    {"鳴瀬川", "S.P", "-0.0873"},
    {"利根川", "Y.P", "-0.8402"},
    {"荒川・中川・多摩川", "A.P", "-1.1344"},
    {"淀川", "O.P", "-1.3000"},
    {"吉野川", "A.P", "-0.8333"},
    {"渡川", "T.P.W", "+0.113"},
    {"琵琶湖", "B.S.L", "+84.371"},
};

// Plane-rectangular zones I to XIX of the three datums: the first EPSG code
// of each range and the datum preset it selects.
struct EpsgRange {
    int first;
    int datumIndex;
};

// With 19 zones each, the ranges run from 2443 to 2461, 6669 to 6687 and 30161 to 30179. They do
// not overlap, so a code matches one row at most.
const EpsgRange EPSG_RANGES[] = {{2443, 0}, {6669, 1}, {30161, 2}};
const int ZONE_COUNT = 19;

QLineEdit* namedLineEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel* namedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The stretch is 1 for a line edit or the file name widget and 0 for the rest. The file name
// widget is recognised by its object name, which must therefore be set before the call. The row
// has no parent until addLayout takes it over.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout();
    // Text fields take the room; the spacer keeps lists and buttons at their size.
    for (QWidget* w : widgets) row->addWidget(w, qobject_cast<QLineEdit*>(w) || w->objectName() == "filenameWidget");
    row->addStretch(0);
    return row;
}

} // namespace

// The zone is the offset in the range plus one: 2451 gives 2451 - 2443 + 1 = 9 with datum index 0,
// and 6687 gives 19 with index 1. A code outside the ranges, such as the -1 of landXmlEpsgCode,
// gives the default result with datumIndex -1.
LandXmlEpsgZone landXmlEpsgZone(int epsgCode)
{
    for (const EpsgRange& r : EPSG_RANGES) {
        if (epsgCode >= r.first && epsgCode < r.first + ZONE_COUNT) return {r.datumIndex, epsgCode - r.first + 1};
    }
    return {};
}

int landXmlEpsgCode(const QString& projectionName)
{
    // Case-sensitive, and text after the digits is ignored. The digits may be missing from a
    // match, as in a bare "EPSG:"; toInt then fails, as it does on a number too large for an int,
    // and the result is -1.
    static const QRegularExpression pattern(QStringLiteral("^EPSG:\\s*([0-9]*)"));
    const QRegularExpressionMatch m = pattern.match(projectionName);
    if (!m.hasMatch()) return -1;
    bool ok = false;
    const int code = m.captured(1).toInt(&ok);
    return ok ? code : -1;
}

// Dialog

LandXmlExportDialog::LandXmlExportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LandXmlExportDialog"));
    resize(553, 271);
    setWindowTitle(tr("Export to LandXML"));

    m_filenameWidget = new guimisc::widget::FilenameEditWidget(this);
    m_filenameWidget->setObjectName(QStringLiteral("filenameWidget"));
    m_projectNameLineEdit = namedLineEdit("projectNameLineEdit", this);

    m_horizontalDatumRadioButton1 = new QRadioButton(this);
    m_horizontalDatumRadioButton1->setObjectName(QStringLiteral("horizontalDatumRadioButton1"));
    m_horizontalDatumRadioButton2 = new QRadioButton(this);
    m_horizontalDatumRadioButton2->setObjectName(QStringLiteral("horizontalDatumRadioButton2"));
    m_horizontalDatumComboBox = new QComboBox(this);
    m_horizontalDatumComboBox->setObjectName(QStringLiteral("horizontalDatumComboBox"));
    // The first item added becomes the current one. The list's signal is not connected yet, so no
    // handler runs here.
    for (const HorizontalDatumPreset& p : HORIZONTAL_PRESETS) m_horizontalDatumComboBox->addItem(tr(p.text));
    m_horizontalDatumLineEdit = namedLineEdit("horizontalDatumLineEdit", this);

    m_verticalDatumRadioButton1 = new QRadioButton(this);
    m_verticalDatumRadioButton1->setObjectName(QStringLiteral("verticalDatumRadioButton1"));
    m_verticalDatumRadioButton2 = new QRadioButton(this);
    m_verticalDatumRadioButton2->setObjectName(QStringLiteral("verticalDatumRadioButton2"));
    m_verticalDatumComboBox = new QComboBox(this);
    m_verticalDatumComboBox->setObjectName(QStringLiteral("verticalDatumComboBox"));
    for (const VerticalDatumPreset& p : VERTICAL_PRESETS) m_verticalDatumComboBox->addItem(QString::fromUtf8(p.text));
    m_verticalDatumLineEdit = namedLineEdit("verticalDatumLineEdit", this);

    m_horizontalCoordinateSystemNameLineEdit = namedLineEdit("horizontalCoordinateSystemNameLineEdit", this);
    m_differTpLineEdit = namedLineEdit("differTpLineEdit", this);

    // All four radio buttons have the dialog as parent, and Qt would treat them as one exclusive
    // set. The two groups let one horizontal and one vertical choice be checked at the same time.
    auto* horizontalGroup = new QButtonGroup(this);
    horizontalGroup->setObjectName(QStringLiteral("buttonGroup"));
    horizontalGroup->addButton(m_horizontalDatumRadioButton1);
    horizontalGroup->addButton(m_horizontalDatumRadioButton2);
    auto* verticalGroup = new QButtonGroup(this);
    verticalGroup->setObjectName(QStringLiteral("buttonGroup_2"));
    verticalGroup->addButton(m_verticalDatumRadioButton1);
    verticalGroup->addButton(m_verticalDatumRadioButton2);

    auto* grid = new QGridLayout();
    grid->addWidget(namedLabel("filenameLabel", tr("Export File:"), this), 0, 0);
    grid->addLayout(rowOf({m_filenameWidget}), 0, 1);
    grid->addWidget(namedLabel("projectNameLabel", tr("Project name:"), this), 1, 0);
    grid->addLayout(rowOf({m_projectNameLineEdit}), 1, 1);
    auto* horizontalLabelColumn = new QVBoxLayout();
    horizontalLabelColumn->addWidget(namedLabel("horizontalDatumLabel", tr("Horizontal datum:"), this));
    horizontalLabelColumn->addStretch(1);
    // The label spans both radio button rows, and the stretch below it keeps it level with the
    // first.
    grid->addLayout(horizontalLabelColumn, 2, 0, 2, 1);
    grid->addLayout(rowOf({m_horizontalDatumRadioButton1, m_horizontalDatumComboBox}), 2, 1);
    grid->addLayout(rowOf({m_horizontalDatumRadioButton2, m_horizontalDatumLineEdit}), 3, 1);
    auto* verticalLabelColumn = new QVBoxLayout();
    verticalLabelColumn->addWidget(namedLabel("verticalDatumLabel", tr("Vertical datum:"), this));
    verticalLabelColumn->addStretch(1);
    grid->addLayout(verticalLabelColumn, 4, 0, 2, 1);
    grid->addLayout(rowOf({m_verticalDatumRadioButton1, m_verticalDatumComboBox}), 4, 1);
    grid->addLayout(rowOf({m_verticalDatumRadioButton2, m_verticalDatumLineEdit}), 5, 1);
    grid->addWidget(namedLabel("horizontalCoordinateSystemNameLabel", tr("Horizontal coordinate system"), this), 6, 0);
    grid->addLayout(rowOf({m_horizontalCoordinateSystemNameLineEdit}), 6, 1);
    grid->addWidget(namedLabel("differTpLabel", tr("differTP"), this), 7, 0);
    grid->addLayout(rowOf({m_differTpLineEdit}), 7, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &LandXmlExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LandXmlExportDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);

    connect(m_horizontalDatumRadioButton1, &QRadioButton::toggled, this,
            &LandXmlExportDialog::enableHorizontalDatumList);
    connect(m_horizontalDatumRadioButton2, &QRadioButton::toggled, this,
            &LandXmlExportDialog::enableHorizontalDatumText);
    // Only the first button applies the preset, so switching to free text leaves the last code in
    // the line edit as a start for typing.
    connect(m_horizontalDatumRadioButton1, &QRadioButton::toggled, this,
            &LandXmlExportDialog::applyHorizontalDatumPreset);
    connect(m_verticalDatumRadioButton1, &QRadioButton::toggled, this, &LandXmlExportDialog::enableVerticalDatumList);
    connect(m_verticalDatumRadioButton2, &QRadioButton::toggled, this, &LandXmlExportDialog::enableVerticalDatumText);
    connect(m_verticalDatumRadioButton1, &QRadioButton::toggled, this, &LandXmlExportDialog::applyVerticalDatumPreset);
    connect(m_verticalDatumRadioButton2, &QRadioButton::toggled, this, &LandXmlExportDialog::clearDifferTp);
    // The signal has more than one overload in Qt 5, so the int one is named. It also fires when
    // code changes the index, which setHorizontalDatumIndex relies on.
    connect(m_horizontalDatumComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LandXmlExportDialog::handleHorizontalDatumChanged);
    connect(m_verticalDatumComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LandXmlExportDialog::handleVerticalDatumChanged);

    m_filenameWidget->setFilter(tr("XML files(*.xml)"));
    m_filenameWidget->setSaveMode(true);
    // These two calls must follow the connections: their toggled signals make the handlers copy
    // the first rows, JGD2000 and T.P, into the line edits. Checked earlier, the buttons would
    // leave both fields empty.
    m_horizontalDatumRadioButton1->setChecked(true);
    m_verticalDatumRadioButton1->setChecked(true);
    // The second button of each pair starts unchecked and sends no toggled signal here, so its
    // line edit has to be disabled directly.
    m_horizontalDatumLineEdit->setEnabled(false);
    m_verticalDatumLineEdit->setEnabled(false);
}

LandXmlExportDialog::~LandXmlExportDialog() = default;

// For "EPSG:6677" the zone is 6677 - 6669 + 1 = 9 and the datum index 1, which selects JGD2011 and
// writes "9(X,Y)" as the coordinate-system name. A code outside the known zones leaves the fields
// as they are.
void LandXmlExportDialog::setProjectionPair(const proj::ProjectionPair* pair)
{
    if (!pair) return;
    const int code = landXmlEpsgCode(QString::fromStdString(pair->name()));
    const LandXmlEpsgZone zone = landXmlEpsgZone(code);
    if (zone.datumIndex < 0) return;
    setHorizontalDatumIndex(zone.datumIndex);
    setHorizontalCoordinateSystemName(QStringLiteral("%1(X,Y)").arg(zone.zone));
}

// Disabled line edits are read too, since they carry the code of the chosen preset. The texts are
// trimmed, but the file name is taken as the widget gives it.
LandXmlExportSetting LandXmlExportDialog::setting() const
{
    LandXmlExportSetting s;
    s.filename.setValue(m_filenameWidget->filename());
    s.projectName.setValue(m_projectNameLineEdit->text().trimmed());
    s.horizontalDatum.setValue(m_horizontalDatumLineEdit->text().trimmed());
    s.verticalDatum.setValue(m_verticalDatumLineEdit->text().trimmed());
    s.horizontalCoordinateSystemName.setValue(m_horizontalCoordinateSystemNameLineEdit->text().trimmed());
    s.differTp.setValue(m_differTpLineEdit->text().trimmed());
    return s;
}

// Returning before QDialog::accept() keeps the dialog open with its entries, so the user can
// correct the file name. At the replace question only Yes goes on; No is the default button.
void LandXmlExportDialog::accept()
{
    if (m_filenameWidget->filename().isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("Output file is not specified."));
        return;
    }
    // A typed name of an existing file is asked about here, as the save
    // dialog of the browse button asks about the name it gives.
    const QFileInfo target(m_filenameWidget->filename());
    if (target.exists() && !m_filenameWidget->replacementConfirmed() &&
        QMessageBox::warning(
            this, tr("Warning"),
            tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(target.filePath())),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    QDialog::accept();
}

void LandXmlExportDialog::handleHorizontalDatumChanged(int index)
{
    // A combo box reports -1 when it has no current item, so the index is checked before it
    // reaches the table.
    if (index < 0 || index >= static_cast<int>(std::size(HORIZONTAL_PRESETS))) return;
    m_horizontalDatumLineEdit->setText(QString::fromLatin1(HORIZONTAL_PRESETS[index].code));
}

void LandXmlExportDialog::handleVerticalDatumChanged(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(VERTICAL_PRESETS))) return;
    m_verticalDatumLineEdit->setText(QString::fromLatin1(VERTICAL_PRESETS[index].code));
    // Datum code and differTP come from the same row and are replaced together: index 1 writes K.P
    // and -0.8745, overwriting a differTP typed before.
    m_differTpLineEdit->setText(QString::fromLatin1(VERTICAL_PRESETS[index].differTp));
}

// The line edit follows through currentIndexChanged. Qt sends no signal when the index is already
// current, but the field then holds that row's code from the constructor.
void LandXmlExportDialog::setHorizontalDatumIndex(int index) { m_horizontalDatumComboBox->setCurrentIndex(index); }

void LandXmlExportDialog::setHorizontalCoordinateSystemName(const QString& name)
{
    m_horizontalCoordinateSystemNameLineEdit->setText(name);
}

void LandXmlExportDialog::enableHorizontalDatumList(bool on) { m_horizontalDatumComboBox->setEnabled(on); }
void LandXmlExportDialog::enableHorizontalDatumText(bool on) { m_horizontalDatumLineEdit->setEnabled(on); }
// The signal also arrives with false when the button loses its check. Only true may copy the
// preset, or switching to free text would write it again.
void LandXmlExportDialog::applyHorizontalDatumPreset(bool on)
{
    if (on) handleHorizontalDatumChanged(m_horizontalDatumComboBox->currentIndex());
}
void LandXmlExportDialog::enableVerticalDatumList(bool on) { m_verticalDatumComboBox->setEnabled(on); }
void LandXmlExportDialog::enableVerticalDatumText(bool on) { m_verticalDatumLineEdit->setEnabled(on); }
void LandXmlExportDialog::applyVerticalDatumPreset(bool on)
{
    if (on) handleVerticalDatumChanged(m_verticalDatumComboBox->currentIndex());
}
// The differTP of a preset belongs to that preset's datum, so it is removed when the user turns to
// typing a datum.
void LandXmlExportDialog::clearDifferTp(bool on)
{
    if (on) m_differTpLineEdit->clear();
}

// The pair is applied after construction so that its datum replaces the default first row. The
// fields are read through setting() while the dialog still exists.
std::optional<LandXmlExportSetting> askLandXmlExportSetting(mvc::core::UserQuestions& questions,
                                                            const proj::ProjectionPair* pair)
{
    return mvc::core::askWithDialog<LandXmlExportDialog>(
        questions,
        [&](QWidget* parent) {
            auto dialog = new LandXmlExportDialog(parent);
            dialog->setProjectionPair(pair);
            return dialog;
        },
        [](const LandXmlExportDialog& dialog) { return dialog.setting(); });
}

} // namespace landforge
