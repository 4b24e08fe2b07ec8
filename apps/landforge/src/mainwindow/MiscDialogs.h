#pragma once

#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>

#include "drawauxiliary/DrawAuxiliaryDialog.h"

class QAction;
class QDomElement;
class QLabel;

namespace landforge {

class MainWindow;

// "About Kelpa", filled from the info resource.
class MainWindowAboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit MainWindowAboutDialog(QWidget* parent);
    ~MainWindowAboutDialog() override;
    void setInfo(const QDomElement& info);

private:
    QLabel* m_labelTitle;
    QLabel* m_labelRelease;
    QLabel* m_labelRights;
    QLabel* m_labelUrl;
    QLabel* m_labelTou;
};

// "Mouse Hint": the picture of the locale's folder, or the default one.
// Closing only hides it.
class MouseHelpDialog : public QDialog {
    Q_OBJECT

public:
    explicit MouseHelpDialog(QWidget* parent);
    ~MouseHelpDialog() override;
    const QPixmap& picture() const { return m_picture; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPixmap m_picture;
};

// Owns and opens the about, mouse-hint and draw-auxiliary dialogs.
class MainWindowMiscDialogManager : public QObject {
    Q_OBJECT

public:
    explicit MainWindowMiscDialogManager(MainWindow* mainWindow);
    ~MainWindowMiscDialogManager() override;
    void setInfo(const QDomElement& info);
    MainWindowAboutDialog* aboutDialog() const { return m_aboutDialog; }
    MouseHelpDialog* mouseHelpDialog() const { return m_mouseHelpDialog; }
    DrawAuxiliaryDialog* drawAuxiliaryDialog() const { return m_drawAuxiliaryDialog; }

public slots:
    void showMouseHelpDialog();
    void showAboutDialog();
    void showDrawAuxiliaryDialog();

private:
    MainWindow* m_mainWindow;
    MainWindowAboutDialog* m_aboutDialog;
    QPointer<MouseHelpDialog> m_mouseHelpDialog;
    // A child of the project window it was made for, which may go first.
    QPointer<DrawAuxiliaryDialog> m_drawAuxiliaryDialog;
};

// A tool bar that reports when it is shown or hidden.
class ToolBar : public QToolBar {
    Q_OBJECT

public:
    ToolBar(const QString& title, QWidget* parent);
    ~ToolBar() override;

signals:
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace landforge
