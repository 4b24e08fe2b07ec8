#pragma once

// The pages of the preference dialog: the page base with its save, and the
// General, Graphics, Font and Developers pages.

#include <QLocale>
#include <QString>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleValidator;
class QLineEdit;
class QSpinBox;

namespace guimisc {
namespace widget {
class DirnameEditWidget;
}
} // namespace guimisc

class QDir;

namespace landforge {

// The folder of the translations, "languages" beside the program.
QDir languagesFolder();
// The locales the language list offers: English, which the program is
// written in, then those of Japanese, Korean, Thai, Indonesian, Chinese,
// French, Spanish and Russian whose translations ("*_<locale>.qm") lie in
// the folder.
std::vector<QLocale> offeredLocales(const QDir& languages);

class PreferencePage : public QWidget {
    Q_OBJECT

public:
    explicit PreferencePage(QWidget* parent = nullptr);
    // Writes the page's widgets to the settings store.
    virtual void save() = 0;
    // Checks the input; on failure shows its own message box.
    virtual bool validate();
};

class PreferencePageGeneral : public PreferencePage {
    Q_OBJECT

public:
    explicit PreferencePageGeneral(QWidget* parent = nullptr);
    void save() override;
    bool validate() override;

    // The stored working directory, or ".kelpa_workspace" in the home folder.
    static QString storedWorkspace();

private:
    QComboBox* m_languageComboBox;
    guimisc::widget::DirnameEditWidget* m_workDirWidget;
    std::vector<QLocale> m_locales;
};

class PreferencePageGraphics : public PreferencePage {
    Q_OBJECT

public:
    explicit PreferencePageGraphics(QWidget* parent = nullptr);
    void save() override;
    bool validate() override;

    // A real typed in the number format of the validator's locale, as the
    // C-locale text that every reader of the settings takes; other texts
    // are returned as they are.
    QString toStoredText(const QString& typed) const;
    // A stored C-locale real in the validator's locale; other texts as they are.
    QString toShownText(const QString& stored) const;

private:
    bool isAcceptable(QLineEdit* edit) const;

    QLineEdit* m_minEdit;
    QLineEdit* m_maxEdit;
    QLineEdit* m_waterSurfaceEdit;
    QCheckBox* m_showTinEdgesCheckBox;
    QLineEdit* m_zScaleEdit;
    QDoubleValidator* m_validator;
};

class PreferencePageFont : public PreferencePage {
    Q_OBJECT

public:
    explicit PreferencePageFont(QWidget* parent = nullptr);
    void save() override;

private:
    QSpinBox* m_elevation;
    QSpinBox* m_distance;
    QSpinBox* m_angle;
    QSpinBox* m_global;
};

class PreferencePageDevelopers : public PreferencePage {
    Q_OBJECT

public:
    explicit PreferencePageDevelopers(QWidget* parent = nullptr);
    void save() override;

private:
    QCheckBox* m_developersModeCheckBox;
};

} // namespace landforge
