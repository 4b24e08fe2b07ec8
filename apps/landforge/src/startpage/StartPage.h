#pragma once

// The start page: a modal dialog whose "Start Project" tab offers a new
// project, a project file and the recent projects, and whose "Support" tab
// lists web links read from a resource chosen by the locale. The dialog
// only records the user's choice for the main window.

#include <QDialog>
#include <QString>
#include <QWidget>

class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace landforge {

class StartPageLabel : public QWidget {
    Q_OBJECT

public:
    explicit StartPageLabel(QWidget* parent);
    ~StartPageLabel() override;

    void setTitle(const QString& title);
    void setSubTitle(const QString& subTitle);
    QString title() const { return m_title; }
    QString subTitle() const { return m_subTitle; }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_subTitle;
};

class StartPageLink : public StartPageLabel {
public:
    StartPageLink(const QString& title, const QString& url, QWidget* parent);
    ~StartPageLink() override;
    QString url() const { return m_url; }

private:
    QString m_url;
};

class StartPageRecentProject : public StartPageLabel {
public:
    StartPageRecentProject(const QString& filename, QWidget* parent);
    ~StartPageRecentProject() override;
    QString filename() const { return m_filename; }

private:
    QString m_filename;
};

class StartPageLinks : public QWidget {
    Q_OBJECT

public:
    explicit StartPageLinks(QWidget* parent);
    ~StartPageLinks() override;

    // Reads ":/data/startpagelinks_<locale>.xml", or ":/data/startpagelinks.xml"
    // when the former does not exist; a missing or broken resource gives no links.
    void loadLinks(const QString& localeName);
    void addTitle(const QString& title);
    void addLink(const QString& title, const QString& url);

private slots:
    void handleLinkClick();

private:
    QVBoxLayout* m_layout = nullptr;
};

class StartPageRecentProjectList : public QWidget {
    Q_OBJECT

public:
    explicit StartPageRecentProjectList(QWidget* parent);
    ~StartPageRecentProjectList() override;

    // Reads "general/recentprojects" and shows its first six entries.
    void loadRecentProjects();
    void addProject(const QString& filename);
    int projectCount() const { return m_count; }

signals:
    void projectSelected(const QString& filename);

private slots:
    void handleProjectSelection();

private:
    QVBoxLayout* m_layout;
    int m_count = 0;
};

class StartPageLaunchTabWidget : public QWidget {
    Q_OBJECT

public:
    explicit StartPageLaunchTabWidget(QWidget* parent);
    ~StartPageLaunchTabWidget() override;

signals:
    void newCreateProjectButtonClicked();
    void newEditProjectButtonClicked();
    void otherProjectButtonClicked();
    void projectFileSelected(const QString& filename);
};

class StartPageHelpTabWidget : public QWidget {
    Q_OBJECT

public:
    explicit StartPageHelpTabWidget(QWidget* parent);
    ~StartPageHelpTabWidget() override;
    StartPageLinks* links() const { return m_links; }

private:
    StartPageLinks* m_links;
};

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
