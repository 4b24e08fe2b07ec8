#pragma once

// The start page's tabs: "Start Project" with the recent projects, "Support"
// with the web links.

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace landforge {

class StartPageLinks : public QWidget {
    Q_OBJECT

public:
    explicit StartPageLinks(QWidget* parent);
    ~StartPageLinks() override;

    // Reads ":/data/startpagelinks_<locale>.xml", or ":/data/startpagelinks.xml"
    // when the former does not exist; a missing or broken resource gives no links.
    void loadLinks(const QString& localeName);
    // Whether it holds no link.
    bool isEmpty() const;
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

} // namespace landforge
