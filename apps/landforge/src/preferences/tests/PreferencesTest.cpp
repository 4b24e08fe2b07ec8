/*
 * Drives the preferences dialog as a user would and checks what lands in QSettings. A test stores
 * the starting values first, because a dialog shows the values it finds when it is built, then
 * edits widgets found by object name and ends with Ok or Cancel. Message boxes are collected by a
 * BoxAnswerer, which must exist before the call that may raise one. The tests that read or write
 * settings open with a SettingsSandbox. The last part checks the default-storing helper without a
 * dialog, down to the bytes of the settings file.
 */
#include "LandforgeTestSupport.h"
#include "TestSupport.h"
#include "preferences/PreferenceDialog.h"
#include "preferences/PreferencePages.h"
#include "preferences/Settings.h"

#include "guimisc/widget/DirnameEditWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace landforgetest;

namespace {

// The locale whose number format the page validates, for one test.
class DefaultLocale {
public:
    // The old default is copied in the initializer, before the body replaces it; the other way
    // round the destructor would restore the new locale. The default is process-wide, so a dialog
    // must be built and validated while this object lives.
    explicit DefaultLocale(const QLocale& locale) : m_old(QLocale()) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

// What the main window stores at its first start, before the first-start
// run of the preferences.
void writeStartDefaults()
{
    // The keys general/locale and general/workspace are left out on purpose for the tests: a test
    // that needs them sets them itself, and the first-start test expects the dialog to add them.
    QSettings s;
    s.setValue(QStringLiteral("general/recentprojects"), QStringList());
    s.setValue(QStringLiteral("graphics/colormap_min"), -100.0);
    s.setValue(QStringLiteral("graphics/colormap_max"), 100.0);
    s.setValue(QStringLiteral("graphics/colormap_water_surface"), 0.0);
    s.setValue(QStringLiteral("graphics/zscale"), 1.0);
    s.setValue(QStringLiteral("graphics/show_tin_edges"), true);
    s.setValue(QStringLiteral("font/angle_fontsize"), 18);
    s.setValue(QStringLiteral("font/distance_fontsize"), 12);
    s.setValue(QStringLiteral("font/elevation_fontsize"), 18);
    s.setValue(QStringLiteral("font/global_fontsize"), 18);
    s.setValue(QStringLiteral("developers/mode"), false);
}

template <class W>
W* child(QWidget* dialog, const char* name)
{
    // Finds a widget by type and object name together, so renaming it or changing its class in the
    // form fails here with the name in the report.
    W* w = dialog->findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

QLineEdit* edit(QWidget* dialog, const char* name) { return child<QLineEdit>(dialog, name); }

QString stored(const char* key) { return QSettings().value(QLatin1String(key)).toString(); }

} // namespace

// Each row fills the pages, runs validation and expects either one refusal text and nothing
// stored, or success with the values stored.
TEST(Preferences, ValidationRefusesOnlyWhatThePagesRefuse)
{
    SettingsSandbox settings;
    DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* min;
        const char* max;
        const char* scale;
        const char* water;
        bool asciiFolder;
        const char* message; // nullptr: accepted
    };
    // Equal limits pass, as in -100 to -100. The value 1.234 is refused although it is below 5, so
    // the order of the limits is not the sole rule. Rows with two mistakes fix the order of the
    // checks: 10 to 5 with an empty scale reports the range, and 10 to 5 with a non-ASCII folder
    // reports the folder. A scale of -2 or 0 and a water level of "abc" are accepted.
    const Case cases[] = {
        {"-100", "-100", "1", "0", true, nullptr},
        {"10", "5", "1", "0", true, "Color Map range is invalid."},
        {"1.234", "5", "1", "0", true, "Color Map range is invalid."},
        {"", "5", "1", "0", true, "Color Map range is invalid."},
        {"-", "5", "1", "0", true, "Color Map range is invalid."},
        {"1", "5", "", "0", true, "Z-direction Scale is invalid."},
        {"10", "5", "", "0", true, "Color Map range is invalid."},
        {"0", "5", "-2", "abc", true, nullptr},
        {"0", "5", "0", "0", true, nullptr},
        {"10", "5", "1", "0", false, "Working directory contains non-ASCII characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " " << c.scale);
        // Clears what the previous row stored. Otherwise the colour map key could be left over
        // from an accepted row, and a folder already stored as /tmp/kelpa would no longer count as
        // changed and raise its notice.
        QSettings().clear();
        landforge::PreferenceDialog dialog(nullptr);
        edit(&dialog, "colorMapMinLineEdit")->setText(QString::fromUtf8(c.min));
        edit(&dialog, "colorMapMaxLineEdit")->setText(QString::fromUtf8(c.max));
        edit(&dialog, "zScaleLineEdit")->setText(QString::fromUtf8(c.scale));
        edit(&dialog, "colorMapWaterSurfaceLineEdit")->setText(QString::fromUtf8(c.water));
        // The second folder differs from the first by one character outside ASCII, given as its
        // two UTF-8 bytes.
        child<guimisc::widget::DirnameEditWidget>(&dialog, "workDirWidget")
            ->setDirname(c.asciiFolder ? QStringLiteral("/tmp/kelpa") : QString::fromUtf8("/tmp/k\xc3\xa9lpa"));
        testsupport::BoxAnswerer boxes(QMessageBox::Ok);
        const bool ok = dialog.validateAndSave();
        EXPECT_EQ(ok, c.message == nullptr);
        // Exactly one box is expected either way. An accepted row still gets the notice about the
        // working directory, since /tmp/kelpa is not the folder the dialog opened with.
        const QStringList expectedBoxes =
            c.message ? QStringList{QString::fromUtf8(c.message)}
                      : QStringList{QStringLiteral("Working directory setting is applied when Kelpa is launched "
                                                   "next time.")};
        EXPECT_EQ(boxes.texts, expectedBoxes);
        // One key stands for the whole save: a refusal on any page, even the folder or the scale,
        // must leave the colour map unwritten too.
        EXPECT_EQ(QSettings().contains(QStringLiteral("graphics/colormap_min")), ok);
        if (ok) {
            // The water level is compared as text because "abc" has to come back unchanged, while
            // the scale is compared as a number, so its stored spelling may differ.
            EXPECT_EQ(stored("graphics/colormap_water_surface"), QString::fromUtf8(c.water));
            EXPECT_EQ(stored("graphics/zscale").toDouble(), QString::fromUtf8(c.scale).toDouble());
        }
    }
}

TEST(Preferences, FirstStartRunStoresEveryPageKeyWithoutShowingTheDialog)
{
    SettingsSandbox settings;
    DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    writeStartDefaults();
    landforge::PreferenceDialog dialog(nullptr);
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    ASSERT_TRUE(dialog.validateAndSave());
    EXPECT_FALSE(dialog.isVisible());
    // Ten of these keys come from writeStartDefaults; the language and the working directory are
    // the two that the dialog itself has to add.
    const QStringList keys = {"general/locale",
                              "general/workspace",
                              "graphics/colormap_min",
                              "graphics/colormap_max",
                              "graphics/colormap_water_surface",
                              "graphics/show_tin_edges",
                              "graphics/zscale",
                              "font/elevation_fontsize",
                              "font/distance_fontsize",
                              "font/angle_fontsize",
                              "font/global_fontsize",
                              "developers/mode"};
    for (const QString& key : keys) {
        EXPECT_TRUE(QSettings().contains(key)) << key.toStdString();
    }
    EXPECT_FALSE(stored("general/locale").isEmpty());
    EXPECT_EQ(stored("general/workspace"), QDir::home().absoluteFilePath(QStringLiteral(".kelpa_workspace")));
    EXPECT_EQ(stored("graphics/colormap_min").toDouble(), -100);
    // The distance size is 12 while the other three font sizes are 18, so a page that mixed up its
    // keys would show here.
    EXPECT_EQ(QSettings().value(QStringLiteral("font/distance_fontsize")).toInt(), 12);
    EXPECT_TRUE(QSettings().value(QStringLiteral("graphics/show_tin_edges")).toBool());
    // The default folder is what the page shows: no warning.
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// Edits widgets across the pages, among them language, folder, colour map, fonts and developer
// mode, then presses the real Cancel button.
TEST(Preferences, CancelAfterEditingEveryPageWritesNothing)
{
    SettingsSandbox settings;
    writeStartDefaults();
    QSettings().setValue(QStringLiteral("general/locale"), QStringLiteral("ja_JP"));
    QSettings().sync();
    // The key list is taken before the dialog is built, so keys written by the constructor would
    // also be noticed.
    const QStringList before = QSettings().allKeys();
    landforge::PreferenceDialog dialog(nullptr);
    dialog.show();
    child<QComboBox>(&dialog, "languageComboBox")->setCurrentIndex(6);
    child<guimisc::widget::DirnameEditWidget>(&dialog, "workDirWidget")->setDirname(QStringLiteral("/tmp/other"));
    edit(&dialog, "colorMapMinLineEdit")->setText(QStringLiteral("5"));
    child<QCheckBox>(&dialog, "showTinEdgesCheckBox")->setChecked(false);
    child<QSpinBox>(&dialog, "globalFontSizeSpinBox")->setValue(40);
    child<QCheckBox>(&dialog, "developersModeCheckBox")->setChecked(true);
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    QSettings after;
    // The key list shows added or removed keys; the values below show overwritten ones, such as a
    // global font size of 40 in place of 18.
    EXPECT_EQ(after.allKeys(), before);
    EXPECT_EQ(after.value(QStringLiteral("general/locale")).toString(), QStringLiteral("ja_JP"));
    EXPECT_EQ(after.value(QStringLiteral("font/global_fontsize")).toInt(), 18);
    EXPECT_FALSE(after.value(QStringLiteral("developers/mode")).toBool());
}

// Follows a number through both conversions: "1,5" typed under a German locale is stored so that
// it reads as 1.5, and a new dialog shows "1,5" again.
TEST(Preferences, DecimalCommaInputReadsBackAsTheNumberTyped)
{
    SettingsSandbox settings;
    writeStartDefaults();
    {
        DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
        landforge::PreferenceDialog dialog(nullptr);
        edit(&dialog, "colorMapMinLineEdit")->setText(QStringLiteral("1,5"));
        edit(&dialog, "colorMapMaxLineEdit")->setText(QStringLiteral("12,25"));
        edit(&dialog, "zScaleLineEdit")->setText(QStringLiteral("2,5"));
        testsupport::BoxAnswerer boxes(QMessageBox::Ok);
        ASSERT_TRUE(dialog.validateAndSave());
        // The colour mapper and every other reader take the texts as C-locale reals.
        EXPECT_EQ(QSettings().value(QStringLiteral("graphics/colormap_min")).toDouble(), 1.5);
        EXPECT_EQ(stored("graphics/colormap_max").toDouble(), 12.25);
        EXPECT_EQ(stored("graphics/zscale").toDouble(), 2.5);

        // Opening again shows the numbers in the locale's own notation.
        landforge::PreferenceDialog again(nullptr);
        EXPECT_EQ(edit(&again, "colorMapMinLineEdit")->text(), QStringLiteral("1,5"));
        EXPECT_EQ(edit(&again, "colorMapMaxLineEdit")->text(), QStringLiteral("12,25"));
    }
    // Stored text that is no number is shown as it is and refused on Ok.
    QSettings().setValue(QStringLiteral("graphics/colormap_min"), QStringLiteral("low"));
    // The German locale is gone here. The maximum is still 12.25 from the block above, so the
    // refusal comes from "low" alone.
    landforge::PreferenceDialog dialog(nullptr);
    EXPECT_EQ(edit(&dialog, "colorMapMinLineEdit")->text(), QStringLiteral("low"));
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    EXPECT_FALSE(dialog.validateAndSave());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Color Map range is invalid.")});
}

TEST(Preferences, StoredLocaleSelectsItsLanguageOrEnglish)
{
    SettingsSandbox settings;
    writeStartDefaults();
    // With a stored folder that the page leaves alone, Ok raises no notice, and the check for an
    // empty box list below can hold.
    QSettings().setValue(QStringLiteral("general/workspace"), QStringLiteral("/tmp/ws"));
    struct Case {
        const char* storedLocale;
        const char* shownLanguage;
        QLocale::Language storedAfterOk;
    };
    // No translation lies beside the test program: English alone is offered,
    // and a stored language without its translation shows English.
    for (const Case& c : {Case{"ja_JP", "English", QLocale::English}, Case{"de_DE", "English", QLocale::English},
                          Case{"fr_CA", "English", QLocale::English}, Case{"en_US", "English", QLocale::English}}) {
        SCOPED_TRACE(c.storedLocale);
        QSettings().setValue(QStringLiteral("general/locale"), QLatin1String(c.storedLocale));
        landforge::PreferenceDialog dialog(nullptr);
        auto combo = child<QComboBox>(&dialog, "languageComboBox");
        // The expectations rest on there being no translations folder, so the test stops here if
        // one exists, before the single-entry check could fail for that reason.
        ASSERT_FALSE(landforge::languagesFolder().exists());
        EXPECT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->currentText(), QLatin1String(c.shownLanguage));
        testsupport::BoxAnswerer boxes(QMessageBox::Ok);
        ASSERT_TRUE(dialog.validateAndSave());
        // Ok stores the language shown, not the one found: ja_JP is shown as English and then
        // replaced by the English locale name.
        EXPECT_EQ(stored("general/locale"), QLocale(c.storedAfterOk, QLocale::AnyCountry).name());
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

// The list offers English and the languages whose translations ship, in the
// list's order; a file of another kind or locale adds nothing.
TEST(Preferences, OfferedLanguagesAreThoseThatShip)
{
    QTemporaryDir dir;
    const QDir languages(dir.path());
    // Asks for the list anew at each call, so the same helper shows the folder before and after
    // the files are created.
    auto names = [&] {
        QStringList out;
        for (const QLocale& l : landforge::offeredLocales(languages)) out << l.name();
        return out;
    };
    EXPECT_EQ(names(), QStringList{QStringLiteral("en_US")});
    // A folder that does not exist counts like an empty one: English is still offered.
    EXPECT_EQ(landforge::offeredLocales(QDir(dir.filePath(QStringLiteral("missing")))).size(), 1u);
    // The files stay empty, so their names alone decide. Japanese is offered through the qtbase
    // file, German is not offered despite its .qm file, and the French .ts file does not count.
    // Russian is created first yet listed after Japanese, so the order of creation plays no part.
    for (const char* file : {"landforge_ru_RU.qm", "qtbase_ja_JP.qm", "landforge_de_DE.qm", "landforge_fr_FR.ts"}) {
        QFile f(dir.filePath(QLatin1String(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(names(), (QStringList{QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("ru_RU")}));
}

TEST(Preferences, ChangedWorkingDirectoryWarnsOnceAndIsStored)
{
    SettingsSandbox settings;
    writeStartDefaults();
    QSettings().setValue(QStringLiteral("general/workspace"), QStringLiteral("/tmp/ws"));
    {
        landforge::PreferenceDialog dialog(nullptr);
        child<guimisc::widget::DirnameEditWidget>(&dialog, "workDirWidget")->setDirname(QStringLiteral("/tmp/ws2"));
        testsupport::BoxAnswerer boxes(QMessageBox::Ok);
        // Goes through accept as the Ok button would, so saving, the notice and the dialog result
        // are checked together.
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral(
                                   "Working directory setting is applied when Kelpa is launched next time.")});
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Warning")});
    }
    EXPECT_EQ(stored("general/workspace"), QStringLiteral("/tmp/ws2"));
    // This dialog opens with /tmp/ws2 already stored, so accepting it without an edit is no change
    // and must stay silent.
    landforge::PreferenceDialog again(nullptr);
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    again.accept();
    EXPECT_TRUE(boxes.texts.isEmpty());
    // A refused page keeps the dialog open.
    edit(&again, "colorMapMinLineEdit")->setText(QStringLiteral("9"));
    edit(&again, "colorMapMaxLineEdit")->setText(QStringLiteral("1"));
    // The accept above left the result at Accepted. Without this reset a refused second accept
    // would leave that value standing and the check could not tell the two apart.
    again.setResult(QDialog::Rejected);
    again.accept();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    // The typed 9 must not reach the settings; -100 is the value from writeStartDefaults.
    EXPECT_EQ(stored("graphics/colormap_min").toDouble(), -100);
}

// The Font page shows the edit-mode sizes and no empty box for create mode,
// which has none.
TEST(Preferences, FontPageShowsNoEmptyBox)
{
    SettingsSandbox sandbox;
    landforge::PreferenceDialog dialog(nullptr);
    auto tabs = child<QTabWidget>(&dialog, "tabWidget");
    // A widget is visible only when its ancestors are shown as well, so the Font tab must be
    // current and the dialog shown. On another tab the hidden create-mode box would prove nothing.
    tabs->setCurrentIndex(2);
    dialog.show();
    EXPECT_FALSE(child<QGroupBox>(&dialog, "createModeGroupBox")->isVisible());
    EXPECT_TRUE(child<QGroupBox>(&dialog, "editModeGroupBox")->isVisible());
}

// A default is stored where the key holds no value of its type; a value of
// its type stays as the file holds it, and a start that finds every key so
// does not write the file (each write is synced to the disk).
TEST(Preferences, DefaultsAreStoredOnlyWhereTheKeyHoldsNoneOfTheirType)
{
    SettingsSandbox sandbox;
    struct Case {
        const char* key;
        QVariant defaultValue;
        QVariant stored; // invalid: the key is missing
        QVariant value;
        QString text; // what the file then holds
    };
    const QStringList list{QStringLiteral("a"), QStringLiteral("b")};
    // The type of the default decides how the stored text is read. Spaces around a number are
    // tolerated, as in " 2.5" and "12 ", and so are capitals in "FALSE", with the text left
    // untouched. "1.5" is no integer, so 18 replaces it. An empty text in the last column skips
    // the text check; the list is compared on its own.
    const std::vector<Case> cases = {
        {"d/kept", 1.0, QStringLiteral(" 2.5"), 2.5, QStringLiteral(" 2.5")},
        {"d/bad", 1.0, QStringLiteral("abc"), 1.0, QStringLiteral("1")},
        {"d/missing", 1.0, QVariant(), 1.0, QStringLiteral("1")},
        {"b/kept", true, QStringLiteral("FALSE"), false, QStringLiteral("FALSE")},
        {"b/number", false, QStringLiteral("1"), true, QStringLiteral("1")},
        {"b/bad", true, QStringLiteral("maybe"), true, QStringLiteral("true")},
        {"i/kept", 18, QStringLiteral("12 "), 12, QStringLiteral("12 ")},
        {"i/bad", 18, QStringLiteral("1.5"), 18, QStringLiteral("18")},
        {"l/kept", QStringList(), QVariant(list), QVariant(list), QString()},
    };
    {
        // The block ends the life of this QSettings before the helper runs, which hands the
        // prepared values over to the file.
        QSettings s;
        for (const Case& c : cases) {
            if (c.stored.isValid()) {
                s.setValue(QLatin1String(c.key), c.stored);
            }
        }
    }
    for (const Case& c : cases) {
        // The helper returns the value in effect: the stored one if it fits the type, else the
        // default.
        EXPECT_EQ(landforge::settings::storeDefault(QLatin1String(c.key), c.defaultValue), c.value) << c.key;
    }
    QSettings s;
    for (const Case& c : cases) {
        if (!c.text.isEmpty()) {
            EXPECT_EQ(s.value(QLatin1String(c.key)).toString(), c.text) << c.key;
        }
    }
    EXPECT_EQ(s.value(QStringLiteral("l/kept")).toStringList(), list);

    // Again, every key holding a value of its type: the file stays as it was.
    const QString file = s.fileName();
    const QByteArray bytes = testsupport::fileBytes(file);
    const QDateTime written = QFileInfo(file).lastModified();
    // An empty read would make the byte comparison at the end pass without proving anything.
    ASSERT_FALSE(bytes.isEmpty());
    // Lets the clock move on, so that a rewrite would get a different modification time.
    QThread::msleep(20);
    for (const Case& c : cases) {
        landforge::settings::storeDefault(QLatin1String(c.key), c.defaultValue);
    }
    // Writes out anything still pending, so a delayed write would also show in the two checks
    // below.
    QSettings().sync();
    // The time reveals a rewrite with identical content, which the byte comparison alone would
    // miss.
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    EXPECT_EQ(testsupport::fileBytes(file), bytes);
}
