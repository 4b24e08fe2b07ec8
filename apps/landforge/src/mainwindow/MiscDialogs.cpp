/*
 * Builds the about box and the mouse picture in code, opens them and the draw-auxiliary dialog
 * through one manager, and lets a tool bar signal its visibility. The manager makes the about box
 * at once, so that setInfo has labels to fill, and the other two on first use. Guarded pointers
 * tell it whether such a dialog still exists. The about and draw-auxiliary dialogs block in exec,
 * while the mouse picture stays open beside the work.
 */
#include "mainwindow/MiscDialogs.h"

#include "drawauxiliary/DrawAuxiliaryDialog.h"
#include "mainwindow/MainWindow.h"
#include "project/Project.h"

#include "mvc/proj/VersionNumber.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDomElement>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace landforge {

namespace {

// The object name lets the label be found by name or addressed in a style sheet; the parent owns
// it.
QLabel* makeLabel(const char* name, const QString& text, QWidget* parent)
{
    auto label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The target is the address as QUrl writes it, while the visible text keeps the value as given.
QString link(const QString& value)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(QUrl(value).toString(), value);
}

} // namespace

MainWindowAboutDialog::MainWindowAboutDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MainWindowAboutDialog"));
    resize(394, 152);
    setModal(true);
    setWindowTitle(tr("About Kelpa"));
    auto outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto logo = makeLabel("labelLogo", tr("imglabel"), this);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/imgLogo.png")));
    row->addWidget(logo);
    auto texts = new QVBoxLayout();
    texts->setObjectName(QStringLiteral("verticalLayout"));
    m_labelTitle = makeLabel("labelTitle", tr("title"), this);
    QFont font = m_labelTitle->font();
    font.setPointSize(13);
    font.setWeight(75);
    m_labelTitle->setFont(font);
    m_labelRelease = makeLabel("labelRelease", tr("TextLabel"), this);
    m_labelRights = makeLabel("labelRights", QString(), this);
    m_labelUrl = makeLabel("labelUrl", QString(), this);
    m_labelTou = makeLabel("labelTOU", QString(), this);
    // Without this a click would only emit linkActivated and open no browser.
    m_labelUrl->setOpenExternalLinks(true);
    m_labelTou->setOpenExternalLinks(true);
    // The order of this list is the order of the labels from top to bottom.
    for (QLabel* l : {m_labelTitle, m_labelRelease, m_labelRights, m_labelUrl, m_labelTou}) {
        texts->addWidget(l);
    }
    // The spacer takes the spare height, so the labels keep together at the top.
    texts->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(texts);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(row);
    outer->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

MainWindowAboutDialog::~MainWindowAboutDialog() = default;

// Replaces the placeholder texts of the constructor. It sets each of the five labels anew, so a
// second call leaves nothing of the first.
void MainWindowAboutDialog::setInfo(const QDomElement& info)
{
    QString version = mvc::proj::VersionNumber(info.attribute(QStringLiteral("version"))).toAboutString();
    // The attribute wins over the formatted number as soon as it is present, even when it is
    // empty.
    if (info.hasAttribute(QStringLiteral("displayVersion"))) {
        version = info.attribute(QStringLiteral("displayVersion"));
    }
    m_labelTitle->setText(tr("Kelpa %1").arg(version));
    m_labelRelease->setText(tr("Released on %1").arg(info.attribute(QStringLiteral("release"))));
    // The rights text comes from the attribute "rights" (the copyright year).
    m_labelRights->setText(tr("Copyright %1 TAFO. All rights reserved.").arg(info.attribute(QStringLiteral("rights"))));
    const QString url = info.attribute(QStringLiteral("url"));
    // An empty address leaves the label blank instead of showing a link that leads nowhere.
    m_labelUrl->setText(url.isEmpty() ? QString() : link(url));
    const QString tou = info.attribute(QStringLiteral("tou"));
    m_labelTou->setText(tou.isEmpty() ? QString() : tr("Terms of use: ") + link(tou) + tr(" (Japanese)"));
}

MouseHelpDialog::MouseHelpDialog(QWidget* parent) : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MouseHelpDialog"));
    resize(99, 30);
    setWindowIcon(QIcon(QStringLiteral(":/images/iconMouseHelp.png")));
    setSizeGripEnabled(false);
    setWindowTitle(tr("Mouse Hint"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto image = makeLabel("imageLabel", QString(), this);
    layout->addWidget(image);
    const QString locale = QSettings().value(QStringLiteral("general/locale"), QLocale::system().name()).toString();
    // A locale "ja_JP" looks for ":/images/ja_JP/imgMouseHelp.png"; if the resources have no such
    // picture, the common one is taken.
    QString path = QStringLiteral(":/images/%1/imgMouseHelp.png").arg(locale);
    if (!QFile::exists(path)) {
        path = QStringLiteral(":/images/imgMouseHelp.png");
    }
    m_picture.load(path);
    image->setPixmap(m_picture);
}

MouseHelpDialog::~MouseHelpDialog() = default;

// Ignoring the event stops Qt from closing the dialog, so hiding is done by hand. The manager's
// pointer stays valid and the next call shows the same dialog again.
void MouseHelpDialog::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

// The main window is the parent of the manager and of the about box, so Qt deletes both with it
// and the destructor has nothing to do.
MainWindowMiscDialogManager::MainWindowMiscDialogManager(MainWindow* mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_aboutDialog(new MainWindowAboutDialog(mainWindow))
{}

MainWindowMiscDialogManager::~MainWindowMiscDialogManager() = default;

void MainWindowMiscDialogManager::setInfo(const QDomElement& info) { m_aboutDialog->setInfo(info); }

void MainWindowMiscDialogManager::showMouseHelpDialog()
{
    if (!m_mouseHelpDialog) {
        // The locale is read only in this constructor, so a later change of the setting does not
        // alter the picture of an existing dialog.
        m_mouseHelpDialog = new MouseHelpDialog(m_mainWindow);
    }
    m_mouseHelpDialog->show();
}

void MainWindowMiscDialogManager::showAboutDialog() { m_aboutDialog->exec(); }

void MainWindowMiscDialogManager::showDrawAuxiliaryDialog()
{
    // The pointer turns null when the project window takes its dialog along, so the next project
    // gets a dialog of its own.
    if (!m_drawAuxiliaryDialog) {
        Project* project = m_mainWindow->project();
        // Without a project window there is no parent for the dialog, and the call does nothing.
        if (!project || !project->projectWindow()) {
            return;
        }
        m_drawAuxiliaryDialog = new DrawAuxiliaryDialog(project->projectWindow());
    }
    m_drawAuxiliaryDialog->exec();
}

ToolBar::ToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) { setIconSize(QSize(16, 16)); }

ToolBar::~ToolBar() = default;

// Qt also sends this event when the window around the bar is shown, so the signal follows real
// visibility, not just the user's choice.
void ToolBar::showEvent(QShowEvent* event)
{
    emit visibilityChanged(true);
    QToolBar::showEvent(event);
}

// Likewise, hiding the surrounding window reports false although nobody switched the bar off.
void ToolBar::hideEvent(QHideEvent* event)
{
    emit visibilityChanged(false);
    QToolBar::hideEvent(event);
}

} // namespace landforge
