/*
 * Builds the start dialog and turns a click on a button or label into a recorded choice. A click
 * travels upward as signals: a label emits clicked(), its list finds the sender and passes on the
 * file name, the launch tab forwards that and its own button clicks, and the dialog stores the
 * choice and accepts. Web links take a shorter path: the link list opens them itself and the
 * dialog stays open. Recent projects are read from the settings during construction, whereas links
 * appear only after loadLinks(), which belongs before showing the dialog because it may remove the
 * Support tab.
 */
#include "startpage/StartPage.h"
#include "startpage/StartPageLabel.h"
#include "startpage/StartPageTabs.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace landforge {

// Label --------------------------------------------------------------------

StartPageLabel::StartPageLabel(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The height stays at the 40 pixels of sizeHint(), which the fixed rows of paintEvent() count
    // on; the width may follow the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

StartPageLabel::~StartPageLabel() = default;

// Stores the text without asking for a repaint, so a label already on screen shows it at its next
// paint. setSubTitle() works the same way.
void StartPageLabel::setTitle(const QString& title) { m_title = title; }

void StartPageLabel::setSubTitle(const QString& subTitle) { m_subTitle = subTitle; }

QSize StartPageLabel::sizeHint() const { return QSize(300, 40); }

// Fires on the press of any mouse button, without waiting for the release.
void StartPageLabel::mousePressEvent(QMouseEvent*) { emit clicked(); }

// Text starts at x = 20, to the right of the mark's origin at (2, 2). The title takes rows 0 to 18
// and the subtitle rows 20 to 38, which together fit the 40 pixels of sizeHint().
void StartPageLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawPixmap(2, 2, QPixmap(QStringLiteral(":/images/headMark.png")));
    QFont titleFont(QStringLiteral("Helvetica"), 11);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.drawText(QRect(20, 0, width() - 20, 19), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(QFont(QStringLiteral("Helvetica"), 9));
    painter.setPen(Qt::darkGray);
    painter.drawText(QRect(20, 20, width() - 20, 19), Qt::AlignLeft | Qt::AlignVCenter, m_subTitle);
}

StartPageLink::StartPageLink(const QString& title, const QString& url, QWidget* parent)
    : StartPageLabel(parent), m_url(url)
{
    setTitle(title);
    // A URL under 40 characters is shown whole; a longer one keeps its start and end in 22 + 3 +
    // 15 = 40 characters. The tooltip and url() still hold all of it.
    setSubTitle(url.length() < 40 ? url : url.left(22) + QStringLiteral("...") + url.right(15));
    setToolTip(url);
}

StartPageLink::~StartPageLink() = default;

StartPageRecentProject::StartPageRecentProject(const QString& filename, QWidget* parent)
    : StartPageLabel(parent), m_filename(filename)
{
    const QFileInfo info(filename);
    // baseName() stops at the first dot, so "river.v2.kpj" gets the title "river".
    setTitle(info.baseName());
    QString sub = filename;
    if (filename.length() >= 35) {
        const QString folder = info.path();
        const QString name = info.fileName();
        // The head of the folder gets what the name leaves of 21 characters. With a folder of 26
        // characters and the name "area.kpj" (8), head is 13 and the text has 13 + 3 + 10 + 1 + 8
        // = 35 characters. A name of exactly 21 leaves head at 0, so the text begins with the
        // dots.
        const int head = 21 - name.length();
        sub = (head < 0 ? folder : folder.left(head)) + QStringLiteral("...") + folder.right(10) + QLatin1Char('/') +
              name;
    }
    // Only the displayed text is shortened and gets native separators; filename() returns the path
    // as it was given.
    setSubTitle(QDir::toNativeSeparators(sub));
}

StartPageRecentProject::~StartPageRecentProject() = default;

// Links --------------------------------------------------------------------

StartPageLinks::StartPageLinks(QWidget* parent) : QWidget(parent) {}

StartPageLinks::~StartPageLinks() = default;

void StartPageLinks::loadLinks(const QString& localeName)
{
    // The layout doubles as the mark that links were loaded: a second call returns here, even for
    // another locale.
    if (m_layout) {
        return;
    }
    m_layout = new QVBoxLayout(this);
    QString path = QStringLiteral(":/data/startpagelinks_%1.xml").arg(localeName);
    // The fallback depends only on whether the locale's resource exists. One that exists but does
    // not parse gives no links, not the common ones.
    if (!QFile::exists(path)) {
        path = QStringLiteral(":/data/startpagelinks.xml");
    }
    QDomDocument doc;
    QFile file(path);
    // A failed parse is replaced by an empty document, and a file that cannot be opened leaves doc
    // empty too. In both cases root is null and the loop below adds nothing.
    if (file.open(QIODevice::ReadOnly) && !doc.setContent(&file)) {
        doc = QDomDocument();
    }
    const QDomElement root = doc.documentElement();
    // The tree has two levels: the children of the root are sections, whose title becomes a
    // heading, and their children are links. Texts come from attributes, and a missing one reads
    // as an empty string.
    for (QDomNode section = root.firstChild(); !section.isNull(); section = section.nextSibling()) {
        addTitle(section.toElement().attribute(QStringLiteral("title")));
        for (QDomNode link = section.firstChild(); !link.isNull(); link = link.nextSibling()) {
            const QDomElement e = link.toElement();
            addLink(e.attribute(QStringLiteral("title")), e.attribute(QStringLiteral("url")));
        }
    }
    m_layout->addStretch();
}

// StartPageLink has no Q_OBJECT and so shares the meta-object of StartPageLabel, which means this
// search matches any StartPageLabel below the widget. It works because links are the only such
// labels added here. Before loadLinks() the result is true.
bool StartPageLinks::isEmpty() const { return findChildren<StartPageLink*>().isEmpty(); }

// Needs the layout that loadLinks() creates, as does addLink(); calling either one earlier would
// use a null pointer.
void StartPageLinks::addTitle(const QString& title)
{
    auto label = new QLabel(title, this);
    label->setFont(QFont(QStringLiteral("SanSerif"), 14));
    m_layout->addWidget(label);
}

void StartPageLinks::addLink(const QString& title, const QString& url)
{
    auto link = new StartPageLink(title, url, this);
    connect(link, &StartPageLabel::clicked, this, &StartPageLinks::handleLinkClick);
    m_layout->addWidget(link);
}

void StartPageLinks::handleLinkClick()
{
    // One slot serves all links, so the sender tells which was clicked. The cast is a dynamic_cast
    // because qobject_cast needs a Q_OBJECT class, which StartPageLink is not.
    auto link = dynamic_cast<StartPageLink*>(sender());
    if (link) {
        QDesktopServices::openUrl(QUrl(link->url()));
    }
}

// Recent projects ----------------------------------------------------------

StartPageRecentProjectList::StartPageRecentProjectList(QWidget* parent) : QWidget(parent)
{
    // The layout has to exist before loading, since addProject() puts its entries into it.
    m_layout = new QVBoxLayout(this);
    loadRecentProjects();
}

StartPageRecentProjectList::~StartPageRecentProjectList() = default;

void StartPageRecentProjectList::loadRecentProjects()
{
    QSettings settings;
    // A missing setting reads as an empty list, which leaves only the stretch.
    for (const QString& filename : settings.value(QStringLiteral("general/recentprojects")).toStringList()) {
        addProject(filename);
    }
    // The stretch takes the spare height and keeps the entries at the top. An entry added after
    // this point would land below it.
    m_layout->addStretch();
}

void StartPageRecentProjectList::addProject(const QString& filename)
{
    // Further names are dropped silently, so a stored list of eight shows its first six in stored
    // order.
    if (m_count >= 6) {
        return;
    }
    auto entry = new StartPageRecentProject(filename, this);
    connect(entry, &StartPageLabel::clicked, this, &StartPageRecentProjectList::handleProjectSelection);
    m_layout->addWidget(entry);
    ++m_count;
}

void StartPageRecentProjectList::handleProjectSelection()
{
    auto entry = dynamic_cast<StartPageRecentProject*>(sender());
    if (entry) {
        emit projectSelected(entry->filename());
    }
}

// Tabs ---------------------------------------------------------------------

namespace {

// The parent owns the button. The font is copied from the button and only its size changed, so
// family and style stay those of the application.
QPushButton* bigButton(const QString& name, const QString& text, const QString& icon, QWidget* parent)
{
    auto button = new QPushButton(QIcon(icon), text, parent);
    button->setObjectName(name);
    QFont font = button->font();
    font.setPointSize(14);
    button->setFont(font);
    return button;
}

} // namespace

StartPageLaunchTabWidget::StartPageLaunchTabWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StartPageLaunchTabWidget"));
    resize(446, 383);
    setWindowTitle(tr("Form"));
    setStyleSheet(QStringLiteral("QPushButton { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                 "stop: 0 #fafafa, stop: 0.4 #f4f4f4, stop: 0.5 #e7e7e7, stop: 1.0 #fafafa); }"));
    auto columns = new QHBoxLayout(this);
    columns->setObjectName(QStringLiteral("horizontalLayout_3"));

    auto left = new QVBoxLayout();
    left->setObjectName(QStringLiteral("verticalLayout_3"));
    auto leftRow = new QHBoxLayout();
    leftRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto leftButtons = new QVBoxLayout();
    leftButtons->setObjectName(QStringLiteral("verticalLayout"));
    auto create = bigButton(QStringLiteral("newCreateProjectButton"), tr("Create New TIN"),
                            QStringLiteral(":/images/iconNewCreateProj.png"), this);
    create->setIconSize(QSize(24, 24));
    create->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    leftButtons->addWidget(create);
    leftRow->addLayout(leftButtons);
    // The expanding spacer takes the spare width, so the button keeps its natural size instead of
    // stretching across the column.
    leftRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    left->addLayout(leftRow);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    columns->addLayout(left);

    auto right = new QVBoxLayout();
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    auto rightRow = new QHBoxLayout();
    rightRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto open = bigButton(QStringLiteral("openProjectButton"), tr("Open Project File"),
                          QStringLiteral(":/images/iconOpen.png"), this);
    open->setFlat(false);
    rightRow->addWidget(open);
    rightRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    right->addLayout(rightRow);
    auto recentLabel = new QLabel(tr("Recent Projects:"), this);
    recentLabel->setObjectName(QStringLiteral("recentProjectsLabel"));
    QFont font = recentLabel->font();
    font.setPointSize(12);
    recentLabel->setFont(font);
    right->addWidget(recentLabel);
    auto list = new StartPageRecentProjectList(this);
    list->setObjectName(QStringLiteral("recentProjectsList"));
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    right->addWidget(list);
    columns->addLayout(right);

    // These connect signal to signal: the tab makes no decision itself and leaves the meaning of a
    // click to the dialog.
    connect(create, &QPushButton::clicked, this, &StartPageLaunchTabWidget::newCreateProjectButtonClicked);
    connect(open, &QPushButton::clicked, this, &StartPageLaunchTabWidget::otherProjectButtonClicked);
    connect(list, &StartPageRecentProjectList::projectSelected, this, &StartPageLaunchTabWidget::projectFileSelected);
}

StartPageLaunchTabWidget::~StartPageLaunchTabWidget() = default;

StartPageHelpTabWidget::StartPageHelpTabWidget(QWidget* parent) : QWidget(parent)
{
    auto layout = new QVBoxLayout(this);
    // The list starts out without links; StartPageDialog::loadLinks() fills it through links().
    m_links = new StartPageLinks(this);
    layout->addWidget(m_links);
}

StartPageHelpTabWidget::~StartPageHelpTabWidget() = default;

// Dialog -------------------------------------------------------------------

StartPageDialog::StartPageDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("StartPageDialog"));
    resize(633, 503);
    setWindowTitle(tr("Kelpa Start Page"));
    setStyleSheet(QStringLiteral("QDialog { background-color: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, "
                                 "stop: 0.15 rgb(250, 250, 250), stop: 0.98 rgb(235, 235, 255)); }"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));

    auto header = new QHBoxLayout();
    header->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto image = new QLabel(this);
    image->setObjectName(QStringLiteral("imageLabel"));
    image->setPixmap(QPixmap(QStringLiteral(":/images/imgLandforgeLogo.png")));
    header->addWidget(image);
    auto titles = new QVBoxLayout();
    titles->setObjectName(QStringLiteral("verticalLayout"));
    auto title = new QLabel(tr("Kelpa"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = title->font();
    titleFont.setPointSize(21);
    title->setFont(titleFont);
    titles->addWidget(title);
    auto welcomeRow = new QHBoxLayout();
    welcomeRow->setObjectName(QStringLiteral("horizontalLayout"));
    welcomeRow->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto welcome = new QLabel(tr("Welcome to Kelpa!"), this);
    welcome->setObjectName(QStringLiteral("welcomeLabel"));
    welcomeRow->addWidget(welcome);
    titles->addLayout(welcomeRow);
    titles->addItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    header->addLayout(titles);
    header->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(header);

    auto tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    QFont tabFont = tabs->font();
    tabFont.setPointSize(14);
    tabs->setFont(tabFont);
    // The selected tab reaches 4 pixels over its neighbours on both sides, except at the outer
    // edge of the first and last tab, and unselected tabs sit 3 pixels lower.
    tabs->setStyleSheet(QStringLiteral(
        "QTabWidget::pane { border: 2px solid #C2C7CB; }"
        "QTabWidget::tab-bar { left: 5px; }"
        "QTabBar::tab { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #E1E1E1, "
        "stop: 0.4 #DDDDDD, stop: 0.5 #D8D8D8, stop: 1.0 #D3D3D3); border: 2px solid #C4C4C3; "
        "border-bottom-color: #C2C7CB; border-top-left-radius: 4px; border-top-right-radius: 4px; "
        "min-width: 200px; padding: 5px; }"
        "QTabBar::tab:selected, QTabBar::tab:hover { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
        "stop: 0 #fafafa, stop: 0.4 #f4f4f4, stop: 0.5 #e7e7e7, stop: 1.0 #fafafa); }"
        "QTabBar::tab:selected { border-color: #9B9B9B; border-bottom-color: #C2C7CB; }"
        "QTabBar::tab:!selected { margin-top: 3px; }"
        "QTabBar::tab:selected { margin-left: -4px; margin-right: -4px; }"
        "QTabBar::tab:first:selected { margin-left: 0; }"
        "QTabBar::tab:last:selected { margin-right: 0; }"
        "QTabBar::tab:only-one { margin: 0; }"));
    auto launch = new StartPageLaunchTabWidget(tabs);
    launch->setObjectName(QStringLiteral("startTab"));
    m_helpTab = new StartPageHelpTabWidget(tabs);
    m_helpTab->setObjectName(QStringLiteral("helpTab"));
    tabs->addTab(launch, tr("Start Project"));
    tabs->addTab(m_helpTab, tr("Support"));
    tabs->setCurrentIndex(0);
    // The stretch factor of 1 gives extra height to the tabs, not to the header or the button row.
    layout->addWidget(tabs, 1);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Close has the reject role, so it arrives here and exec() returns Rejected without touching
    // the stored choice.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->setFocus();

    connect(launch, &StartPageLaunchTabWidget::newCreateProjectButtonClicked, this,
            &StartPageDialog::handleNewCreateProjectButtonClick);
    connect(launch, &StartPageLaunchTabWidget::newEditProjectButtonClicked, this,
            &StartPageDialog::handleNewEditProjectButtonClick);
    connect(launch, &StartPageLaunchTabWidget::otherProjectButtonClicked, this,
            &StartPageDialog::handleOpenProjectButtonClick);
    connect(launch, &StartPageLaunchTabWidget::projectFileSelected, this, &StartPageDialog::handleProjectFileSelection);
}

StartPageDialog::~StartPageDialog() = default;

void StartPageDialog::loadLinks(const QString& localeName)
{
    // Loading comes first, because the check below counts the links that were created. Until this
    // function is called, the Support tab stays in place with an empty list.
    m_helpTab->links()->loadLinks(localeName);
    // Without links the "Support" tab would be an empty pane: it is left out.
    auto tabs = findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    const int index = tabs ? tabs->indexOf(m_helpTab) : -1;
    if (index >= 0 && m_helpTab->links()->isEmpty()) {
        // removeTab() takes the page out without deleting it, so m_helpTab and its links() stay
        // valid. A later call finds index -1 and skips this block.
        tabs->removeTab(index);
        m_helpTab->hide();
    }
}

void StartPageDialog::handleNewCreateProjectButtonClick()
{
    // The choice is stored before accept(), which emits accepted() right away, so a slot connected
    // to that signal already sees it. The other handlers keep the same order.
    m_choice = NewCreateProject;
    accept();
}

void StartPageDialog::handleNewEditProjectButtonClick()
{
    m_choice = NewEditProject;
    accept();
}

void StartPageDialog::handleOpenProjectButtonClick()
{
    m_choice = OtherProject;
    accept();
}

void StartPageDialog::handleProjectFileSelection(const QString& filename)
{
    m_choice = ProjectFile;
    // Set for this choice only; with the other choices filename() stays empty in a dialog that is
    // run once.
    m_filename = filename;
    accept();
}

} // namespace landforge
