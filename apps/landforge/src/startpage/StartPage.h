#pragma once

// The start page: a modal dialog whose "Start Project" tab offers a new
// project, a project file and the recent projects, and whose "Support" tab
// lists web links read from a resource chosen by the locale. The dialog
// only records the user's choice for the main window.

#include "startpage/StartPageTabs.h"

#include <QDialog>
#include <QString>

class QWidget;

namespace landforge {

class StartPageDialog : public QDialog {
    Q_OBJECT

public:
    // Codes of the choice: new create-mode project, new edit-mode project,
    // the file name given, a file chosen by the main window, nothing.
    enum Choice { NewCreateProject = 0, NewEditProject = 1, ProjectFile = 2, OtherProject = 3, NoChoice = 4 };

    explicit StartPageDialog(QWidget* parent);
    ~StartPageDialog() override;

    void loadLinks(const QString& localeName);
    int choice() const { return m_choice; }
    QString filename() const { return m_filename; }

private slots:
    void handleNewCreateProjectButtonClick();
    void handleNewEditProjectButtonClick();
    void handleOpenProjectButtonClick();
    void handleProjectFileSelection(const QString& filename);

private:
    StartPageHelpTabWidget* m_helpTab;
    int m_choice = NoChoice;
    QString m_filename;
};

} // namespace landforge
