/*
 * Fills the widgets of four preference pages from the default QSettings store while the pages are
 * built, and writes them back through each page's save. Every page opens its own short-lived
 * QSettings, so the key strings are what ties reading to writing. The OK button leads to
 * PreferenceDialog::accept and on to validateAndSave, which walks m_pages; Cancel goes to reject
 * and leaves the store as it was. The save methods check nothing themselves, so validate has to
 * pass first. Real numbers on the graphics page have two text forms: the validator's locale in the
 * fields and the C locale in the store.
 */
#include "preferences/PreferenceDialog.h"
#include "preferences/PreferencePages.h"

#include "guimisc/StringSupport.h"
#include "guimisc/widget/DirnameEditWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace landforge {

namespace {

// Each key is used both where a page is filled and where it is saved. Renaming one leaves values
// stored under the old name unread, so the setting falls back as if it had never been set.
const char* const localeKey = "general/locale";
const char* const workspaceKey = "general/workspace";
const char* const minKey = "graphics/colormap_min";
const char* const maxKey = "graphics/colormap_max";
const char* const waterKey = "graphics/colormap_water_surface";
const char* const edgesKey = "graphics/show_tin_edges";
const char* const zScaleKey = "graphics/zscale";

// The parent owns the returned label, so callers never delete it. The object name lets the widget
// be found from outside through QObject lookup or a style sheet.
QLabel* label(const QString& name, const QString& text, QWidget* parent)
{
    auto l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

PreferencePage::PreferencePage(QWidget* parent) : QWidget(parent) { setWindowTitle(tr("Form")); }

// Accepts everything. The font and developers pages rely on this, because a spin box with a range
// and a check box cannot hold input that would need refusing.
bool PreferencePage::validate() { return true; }

// General ------------------------------------------------------------------

PreferencePageGeneral::PreferencePageGeneral(QWidget* parent) : PreferencePage(parent)
{
    setObjectName(QStringLiteral("PreferencePageGeneral"));
    auto layout = new QVBoxLayout(this);

    auto langGroup = new QGroupBox(tr("Language"), this);
    langGroup->setObjectName(QStringLiteral("langGroupBox"));
    auto langLayout = new QVBoxLayout(langGroup);
    m_languageComboBox = new QComboBox(langGroup);
    m_languageComboBox->setObjectName(QStringLiteral("languageComboBox"));
    auto note = label(QStringLiteral("langLabel"),
                      tr("Note: Language setting is applied when Kelpa is launched next time."), langGroup);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    langLayout->addWidget(m_languageComboBox);
    langLayout->addWidget(note);
    layout->addWidget(langGroup);

    auto dirGroup = new QGroupBox(tr("Working Directory"), this);
    dirGroup->setObjectName(QStringLiteral("workingDirGroupBox"));
    auto dirLayout = new QVBoxLayout(dirGroup);
    m_workDirWidget = new guimisc::widget::DirnameEditWidget(dirGroup);
    m_workDirWidget->setObjectName(QStringLiteral("workDirWidget"));
    dirLayout->addWidget(m_workDirWidget);
    dirLayout->addWidget(
        label(QStringLiteral("label"), tr("Note: Working Directory is used to store files used by Kelpa."), dirGroup));
    layout->addWidget(dirGroup);
    layout->addStretch();

    // Only languages that can be shown: a choice without its translation
    // would be stored and ignored.
    m_locales = offeredLocales(languagesFolder());
    // Items are added in the order of m_locales, so a combo box index is also an index into that
    // vector. The item shows the language name, while its data carries the locale name that save
    // stores.
    for (const QLocale& locale : m_locales) {
        m_languageComboBox->addItem(QLocale::languageToString(locale.language()), locale.name());
    }

    QSettings settings;
    // Without a stored choice the system locale is tried. It goes through the QLocale constructor,
    // so two locales are compared rather than two spellings of a name.
    const QLocale stored(settings.value(QLatin1String(localeKey), QLocale::system().name()).toString());
    // When nothing matches, the selection stays on the first item, which is English. A system
    // locale of de_DE, for example, is not among the offered languages and so shows English.
    for (std::size_t i = 0; i < m_locales.size(); ++i) {
        if (m_locales[i] == stored) {
            m_languageComboBox->setCurrentIndex(static_cast<int>(i));
            break;
        }
    }
    // The fallback has to stay the same as in storedWorkspace. If the two differed, save would see
    // a changed directory and warn although the user had edited nothing.
    m_workDirWidget->setDirname(
        settings.value(QLatin1String(workspaceKey), QDir::home().absoluteFilePath(QStringLiteral(".kelpa_workspace")))
            .toString());
}

QDir languagesFolder()
{
    return QDir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("languages")));
}

std::vector<QLocale> offeredLocales(const QDir& languages)
{
    // English goes in without a check for a file, so the list is never empty and index 0 is a
    // valid selection.
    std::vector<QLocale> locales{QLocale(QLocale::English, QLocale::AnyCountry)};
    for (QLocale::Language language : {QLocale::Japanese, QLocale::Korean, QLocale::Thai, QLocale::Indonesian,
                                       QLocale::Chinese, QLocale::French, QLocale::Spanish, QLocale::Russian}) {
        // With AnyCountry, QLocale picks the default country of the language, so the name has both
        // parts: Japanese gives ja_JP, and the file pattern below becomes *_ja_JP.qm.
        const QLocale locale(language, QLocale::AnyCountry);
        // One matching file is enough, whatever stands before the underscore. A missing folder
        // offers no language besides English.
        if (languages.exists() &&
            !languages.entryList({QStringLiteral("*_%1.qm").arg(locale.name())}, QDir::Files).isEmpty()) {
            locales.push_back(locale);
        }
    }
    return locales;
}

// Static, so the path can be read without building a page. It reads the store and not the edit
// widget, which is what lets save compare the old value with the new one.
QString PreferencePageGeneral::storedWorkspace()
{
    QSettings settings;
    return settings
        .value(QLatin1String(workspaceKey), QDir::home().absoluteFilePath(QStringLiteral(".kelpa_workspace")))
        .toString();
}

// Only the characters of the path are checked here, not whether the directory exists. Refusing
// keeps the dialog open, since validateAndSave then returns false.
bool PreferencePageGeneral::validate()
{
    if (guimisc::StringSupport::isAscii(m_workDirWidget->dirname())) {
        return true;
    }
    QMessageBox::critical(this, tr("Error"), tr("Working directory contains non-ASCII characters."));
    return false;
}

void PreferencePageGeneral::save()
{
    // This comparison must come before the setValue calls below; after them the stored and the
    // shown directory would be equal and the warning would never appear. The warning only informs,
    // and saving goes on once it is closed.
    if (storedWorkspace() != m_workDirWidget->dirname()) {
        QMessageBox::warning(this, tr("Warning"),
                             tr("Working directory setting is applied when Kelpa is launched next time."));
    }
    QSettings settings;
    // The item's data is stored, not its visible text: for the Japanese entry that is ja_JP, the
    // form the constructor can turn back into a QLocale.
    settings.setValue(QLatin1String(localeKey), m_languageComboBox->currentData().toString());
    settings.setValue(QLatin1String(workspaceKey), m_workDirWidget->dirname());
}

// Graphics -----------------------------------------------------------------

PreferencePageGraphics::PreferencePageGraphics(QWidget* parent) : PreferencePage(parent)
{
    setObjectName(QStringLiteral("PreferencePageGraphics"));
    auto layout = new QVBoxLayout(this);

    auto colorGroup = new QGroupBox(tr("Color Map"), this);
    colorGroup->setObjectName(QStringLiteral("colorMapGroupBox"));
    auto colorLayout = new QVBoxLayout(colorGroup);
    colorLayout->addWidget(label(QStringLiteral("rangeLabel"), tr("Range"), colorGroup));
    auto rangeRow = new QHBoxLayout();
    m_minEdit = lineEdit(QStringLiteral("colorMapMinLineEdit"), colorGroup);
    m_maxEdit = lineEdit(QStringLiteral("colorMapMaxLineEdit"), colorGroup);
    rangeRow->addWidget(label(QStringLiteral("rangeMinLabel"), tr("Min:"), colorGroup));
    rangeRow->addWidget(m_minEdit);
    rangeRow->addWidget(label(QStringLiteral("rangeMaxLabel"), tr("Max:"), colorGroup));
    rangeRow->addWidget(m_maxEdit);
    colorLayout->addLayout(rangeRow);
    auto waterRow = new QHBoxLayout();
    m_waterSurfaceEdit = lineEdit(QStringLiteral("colorMapWaterSurfaceLineEdit"), colorGroup);
    waterRow->addWidget(label(QStringLiteral("waterSurfaceLabel"), tr("Water Surface:"), colorGroup));
    waterRow->addWidget(m_waterSurfaceEdit);
    colorLayout->addLayout(waterRow);
    layout->addWidget(colorGroup);

    auto tinGroup = new QGroupBox(tr("TIN"), this);
    tinGroup->setObjectName(QStringLiteral("TinGroupBox"));
    auto tinLayout = new QVBoxLayout(tinGroup);
    m_showTinEdgesCheckBox = new QCheckBox(tr("Show TIN edges"), tinGroup);
    m_showTinEdgesCheckBox->setObjectName(QStringLiteral("showTinEdgesCheckBox"));
    tinLayout->addWidget(m_showTinEdgesCheckBox);
    layout->addWidget(tinGroup);

    auto zGroup = new QGroupBox(tr("Z-direction Scale"), this);
    zGroup->setObjectName(QStringLiteral("ZScaleGroupBox"));
    auto zLayout = new QHBoxLayout(zGroup);
    m_zScaleEdit = lineEdit(QStringLiteral("zScaleLineEdit"), zGroup);
    zLayout->addWidget(label(QStringLiteral("zScaleScaleLabel"), tr("Scale:"), zGroup));
    zLayout->addWidget(m_zScaleEdit);
    layout->addWidget(zGroup);
    layout->addStretch();

    // Two decimals, no range limits, the number format of the locale in force.
    m_validator = new QDoubleValidator(this);
    // The validator must exist before the fields are filled below, because toShownText takes its
    // locale from it. The three fields share this one object, which the page owns as its parent.
    m_validator->setDecimals(2);
    m_minEdit->setValidator(m_validator);
    m_maxEdit->setValidator(m_validator);
    m_zScaleEdit->setValidator(m_validator);

    QSettings settings;
    // A missing key gives an empty string, which toShownText passes through, so the field starts
    // out empty.
    m_minEdit->setText(toShownText(settings.value(QLatin1String(minKey)).toString()));
    m_maxEdit->setText(toShownText(settings.value(QLatin1String(maxKey)).toString()));
    m_waterSurfaceEdit->setText(settings.value(QLatin1String(waterKey)).toString());
    m_showTinEdgesCheckBox->setChecked(settings.value(QLatin1String(edgesKey)).toBool());
    m_zScaleEdit->setText(toShownText(settings.value(QLatin1String(zScaleKey)).toString()));
}

// Inverse of toShownText. With a German validator locale, typed "1234,5" parses to 1234.5 and is
// stored as "1234.5", which reads the same after the locale has changed. The 'f' format avoids
// exponents, and the shortest precision writes no more digits than are needed to get the same
// double back.
QString PreferencePageGraphics::toStoredText(const QString& typed) const
{
    bool ok = false;
    const double value = m_validator->locale().toDouble(typed, &ok);
    if (!ok) {
        return typed;
    }
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString PreferencePageGraphics::toShownText(const QString& stored) const
{
    bool ok = false;
    const double value = QLocale::c().toDouble(stored, &ok);
    if (!ok) {
        return stored;
    }
    QLocale locale = m_validator->locale();
    // Group separators are left out so that the field holds plain digits: in a German locale,
    // stored "1234.5" is shown as "1234,5" and not as "1.234,5".
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

bool PreferencePageGraphics::isAcceptable(QLineEdit* edit) const
{
    // QValidator::validate takes its text and position by non-const reference and may change them,
    // so it gets local copies and the field keeps what was typed. Intermediate results count as
    // refusals too, which includes an empty field.
    QString text = edit->text();
    int pos = 0;
    return m_validator->validate(text, pos) == QValidator::Acceptable;
}

bool PreferencePageGraphics::validate()
{
    const QLocale locale = m_validator->locale();
    // The order of the tests matters: the texts are converted only after both have been accepted,
    // so a failed conversion is not compared as 0. The comparison is numeric and lets equal ends
    // pass: 5 and 5 are valid, while a minimum of 10 with a maximum of 9 is refused.
    const bool rangeValid = isAcceptable(m_minEdit) && isAcceptable(m_maxEdit) &&
                            !(locale.toDouble(m_maxEdit->text()) < locale.toDouble(m_minEdit->text()));
    if (!rangeValid) {
        QMessageBox::critical(this, tr("Error"), tr("Color Map range is invalid."));
        return false;
    }
    if (!isAcceptable(m_zScaleEdit)) {
        QMessageBox::critical(this, tr("Error"), tr("Z-direction Scale is invalid."));
        return false;
    }
    return true;
}

void PreferencePageGraphics::save()
{
    QSettings settings;
    // Fields that passed the validator go through toStoredText, so the store does not depend on
    // the locale in which the dialog was used.
    settings.setValue(QLatin1String(minKey), toStoredText(m_minEdit->text()));
    settings.setValue(QLatin1String(maxKey), toStoredText(m_maxEdit->text()));
    settings.setValue(QLatin1String(waterKey), m_waterSurfaceEdit->text());
    settings.setValue(QLatin1String(edgesKey), m_showTinEdgesCheckBox->isChecked());
    settings.setValue(QLatin1String(zScaleKey), toStoredText(m_zScaleEdit->text()));
}

// Font ---------------------------------------------------------------------

namespace {

struct FontRow {
    const char* key;
    const char* spinName;
};
// The row order is shared with the texts and both spins arrays below, and the loops count to 4. A
// new font size needs an entry at the same position in each of them, and a higher count.
const FontRow fontRows[] = {
    {"font/elevation_fontsize", "elevationFontSizeSpinBox"},
    {"font/distance_fontsize", "distanceFontSizeSpinBox"},
    {"font/angle_fontsize", "angleFontSizeSpinBox"},
    {"font/global_fontsize", "globalFontSizeSpinBox"},
};

} // namespace

PreferencePageFont::PreferencePageFont(QWidget* parent) : PreferencePage(parent)
{
    setObjectName(QStringLiteral("PreferencePageFont"));
    auto layout = new QVBoxLayout(this);
    auto createGroup = new QGroupBox(tr("Create mode"), this);
    createGroup->setObjectName(QStringLiteral("createModeGroupBox"));
    layout->addWidget(createGroup);
    // Create mode has no font setting: its group is kept but not shown empty.
    createGroup->hide();
    auto editGroup = new QGroupBox(tr("Edit mode"), this);
    editGroup->setObjectName(QStringLiteral("editModeGroupBox"));
    auto grid = new QGridLayout(editGroup);
    grid->setObjectName(QStringLiteral("editModeGridLayout"));
    const QString texts[] = {tr("Elevation font size"), tr("Distance font size:"), tr("Angle font size:"),
                             tr("Font size (general):")};
    // Addresses of the members let the loop assign each new spin box to its field. Row 2, for
    // example, takes the angle label, reads font/angle_fontsize and sets m_angle.
    QSpinBox** spins[] = {&m_elevation, &m_distance, &m_angle, &m_global};
    QSettings settings;
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(texts[row], editGroup), row, 0);
        auto spin = new QSpinBox(editGroup);
        spin->setObjectName(QLatin1String(fontRows[row].spinName));
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin->setRange(1, 99);
        spin->setSingleStep(1);
        // The range set above bounds the stored value: a missing key reads as 0 and is shown as 1,
        // and a stored 120 is shown as 99. Saving then writes the bounded number.
        spin->setValue(settings.value(QLatin1String(fontRows[row].key)).toInt());
        grid->addWidget(spin, row, 1);
        *spins[row] = spin;
    }
    grid->setColumnStretch(0, 6);
    grid->setColumnStretch(1, 2);
    layout->addWidget(editGroup);
    layout->addStretch();
}

void PreferencePageFont::save()
{
    QSettings settings;
    // Same order as in the constructor; a swap here would store one size under the key of another.
    const QSpinBox* spins[] = {m_elevation, m_distance, m_angle, m_global};
    for (int row = 0; row < 4; ++row) {
        settings.setValue(QLatin1String(fontRows[row].key), spins[row]->value());
    }
}

// Developers ---------------------------------------------------------------

PreferencePageDevelopers::PreferencePageDevelopers(QWidget* parent) : PreferencePage(parent)
{
    setObjectName(QStringLiteral("PreferencePageDevelopers"));
    auto layout = new QVBoxLayout(this);
    m_developersModeCheckBox = new QCheckBox(tr("Developers mode"), this);
    m_developersModeCheckBox->setObjectName(QStringLiteral("developersModeCheckBox"));
    layout->addWidget(m_developersModeCheckBox);
    layout->addStretch();
    QSettings settings;
    // A missing key reads as false, so the mode is off until it has been saved as on.
    m_developersModeCheckBox->setChecked(settings.value(QStringLiteral("developers/mode")).toBool());
}

void PreferencePageDevelopers::save()
{
    QSettings settings;
    settings.setValue(QStringLiteral("developers/mode"), m_developersModeCheckBox->isChecked());
}

// Dialog -------------------------------------------------------------------

PreferenceDialog::PreferenceDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("PreferenceDialog"));
    setWindowTitle(tr("Preferences"));
    resize(424, 399);
    auto layout = new QVBoxLayout(this);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    struct Tab {
        PreferencePage* page;
        const char* name;
        QString text;
    };
    // The array order sets the tab order and, through m_pages, the order of validating and saving.
    // The pages are children of the tab widget, which deletes them; m_pages only borrows the
    // pointers.
    const Tab tabs[] = {
        {new PreferencePageGeneral(m_tabWidget), "generalTab", tr("General")},
        {new PreferencePageGraphics(m_tabWidget), "graphicsTab", tr("Graphics")},
        {new PreferencePageFont(m_tabWidget), "fontTab", tr("Font")},
        {new PreferencePageDevelopers(m_tabWidget), "developersTab", tr("Developers")},
    };
    for (const Tab& tab : tabs) {
        // Replaces the object name the page's constructor gave itself, so inside the dialog the
        // general page is found as generalTab and not as PreferencePageGeneral.
        tab.page->setObjectName(QLatin1String(tab.name));
        m_tabWidget->addTab(tab.page, tab.text);
        m_pages.push_back(tab.page);
    }
    m_tabWidget->setCurrentIndex(0);
    layout->addWidget(m_tabWidget);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &PreferenceDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &PreferenceDialog::reject);
}

bool PreferenceDialog::validateAndSave()
{
    for (PreferencePage* page : m_pages) {
        if (!page->validate()) {
            return false;
        }
    }
    // A separate loop, because saving inside the first one would already have stored the general
    // page when the graphics page refuses.
    for (PreferencePage* page : m_pages) {
        page->save();
    }
    return true;
}

void PreferenceDialog::accept()
{
    // After a refusal the base class is not called, so the dialog stays open with the input intact
    // and the user can correct it.
    if (validateAndSave()) {
        QDialog::accept();
    }
}

} // namespace landforge
