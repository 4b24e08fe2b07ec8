#pragma once

// The preferences window: General, Graphics, Font and Developers pages that
// read their settings keys when built and write them back only when every
// page accepts its input.

#include "preferences/PreferencePages.h"

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QTabWidget;
class QWidget;

namespace landforge {

class PreferenceDialog : public QDialog {
    Q_OBJECT

public:
    explicit PreferenceDialog(QWidget* parent);
    // Validates the pages in tab order, stopping at the first refusal; saves
    // every page only when all accept.
    bool validateAndSave();

public slots:
    void accept() override;

private:
    QTabWidget* m_tabWidget;
    QDialogButtonBox* m_buttonBox;
    std::vector<PreferencePage*> m_pages;
};

} // namespace landforge
