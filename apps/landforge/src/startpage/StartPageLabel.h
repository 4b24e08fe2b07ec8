/*
 * The base holds and paints two lines of text and reports a mouse press through clicked(), which
 * carries no argument. The derived labels only add a URL or a file name, which the containing list
 * reads back from the signal's sender.
 */
#pragma once

// The start page's clickable labels: the label base, a web link and a
// recent project.

#include <QSize>
#include <QString>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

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

// Without Q_OBJECT this class and StartPageRecentProject share the base's meta-object, so telling
// them apart takes a dynamic_cast.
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

} // namespace landforge
