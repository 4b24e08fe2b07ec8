/*
 * Checks the start dialog from outside: which recent projects and links it shows, how long texts
 * are shortened, and which result and choice a user's action leaves behind. Settings and link
 * resources are put in place before the dialog reads them, and the modal runs go through
 * runWith(), which acts on the dialog from inside its own event loop. Choices are compared with
 * plain numbers, so renumbering StartPageDialog::Choice breaks these tests.
 */
#include "LandforgeTestSupport.h"
#include "TestSupport.h"

#include <QTabWidget>
#include "startpage/StartPage.h"
#include "startpage/StartPageLabel.h"
#include "startpage/StartPageTabs.h"

#include <QLabel>
#include <QPushButton>
#include <QResource>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace landforgetest;

namespace {

// The links resources of the tests, registered while the object lives.
class LinkResources {
public:
    LinkResources() { EXPECT_TRUE(QResource::registerResource(QStringLiteral(LANDFORGE_LINKS_RCC))); }
    ~LinkResources() { QResource::unregisterResource(QStringLiteral(LANDFORGE_LINKS_RCC)); }
};

// Searches for the base class and filters by dynamic_cast, because StartPageRecentProject has no
// meta-object of its own that findChildren() could tell apart. The entries come in the order in
// which they were created.
QList<landforge::StartPageRecentProject*> recentEntries(QWidget* dialog)
{
    QList<landforge::StartPageRecentProject*> entries;
    for (auto label : dialog->findChildren<landforge::StartPageLabel*>()) {
        if (auto entry = dynamic_cast<landforge::StartPageRecentProject*>(label)) {
            entries << entry;
        }
    }
    return entries;
}

// Runs the dialog modally while the action runs once it is shown.
template <class F>
int runWith(QDialog& dialog, F action)
{
    // exec() blocks, so the action is queued first and fires once the dialog's event loop runs.
    // Capturing by reference works because this function does not return before exec() does. The
    // action has to close the dialog, or exec() would keep waiting.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        action();
    });
    return dialog.exec();
}

} // namespace

TEST(StartPage, ShowsAtMostTheFirstSixRecentProjects)
{
    SettingsSandbox settings;
    {
        // Covers the empty setting and the initial state, where 4 is NoChoice. The list is read in
        // the constructor, so the names stored below reach only the second dialog.
        landforge::StartPageDialog dialog(nullptr);
        EXPECT_TRUE(recentEntries(&dialog).isEmpty());
        EXPECT_EQ(dialog.choice(), 4);
        EXPECT_TRUE(dialog.filename().isEmpty());
    }
    QStringList files;
    for (int i = 1; i <= 8; ++i) {
        files << QStringLiteral("/p/site%1.kpj").arg(i);
    }
    QSettings().setValue(QStringLiteral("general/recentprojects"), files);
    landforge::StartPageDialog dialog(nullptr);
    const auto entries = recentEntries(&dialog);
    // Eight names are stored and six shown. ASSERT stops the test here on a wrong count, before
    // the loop indexes the entries.
    ASSERT_EQ(entries.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(entries[i]->filename(), files[i]);
        EXPECT_EQ(entries[i]->title(), QStringLiteral("site%1").arg(i + 1));
    }
}

TEST(StartPage, LongFileNamesAndUrlsAreShortened)
{
    // The folder has n + 1 characters, counting the slash: folderOf(24) plus "/area.kpj" makes 25
    // + 9 = 34, one below the limit of 35, and folderOf(25) makes exactly 35.
    auto folderOf = [](int n) { return QStringLiteral("/") + QString(n, QLatin1Char('f')); };
    struct Case {
        QString folder;
        QString name;
        QString expected;
    };
    const QString f24 = folderOf(24), f25 = folderOf(25), f40 = folderOf(40);
    const QString longName = QStringLiteral("a-rather-long-name.kpj"); // 22 characters
    const QString name21 = QStringLiteral("exactly-21-chars.kpjx");
    const Case cases[] = {
        {f24, QStringLiteral("area.kpj"), f24 + QStringLiteral("/area.kpj")}, // 34 characters: whole
        {f25, QStringLiteral("area.kpj"),
         f25.left(13) + QStringLiteral("...") + f25.right(10) + QStringLiteral("/area.kpj")},
        {f40, longName, f40 + QStringLiteral("...") + f40.right(10) + QLatin1Char('/') + longName},
        {f40, name21, QStringLiteral("...") + f40.right(10) + QLatin1Char('/') + name21},
    };
    for (const Case& c : cases) {
        const QString file = c.folder + QLatin1Char('/') + c.name;
        // The labels are never shown here; the constructor alone computes title and subtitle.
        landforge::StartPageRecentProject entry(file, nullptr);
        EXPECT_EQ(entry.subTitle(), c.expected) << file.toStdString();
    }
    landforge::StartPageRecentProject dotted(QStringLiteral("/p/river.v2.kpj"), nullptr);
    EXPECT_EQ(dotted.title(), QStringLiteral("river"));

    // The prefix has 20 characters, so 19 more make 39, the longest URL shown whole. One more
    // character reaches 40 and triggers the cut.
    const QString url39 = QStringLiteral("https://example.org/") + QString(19, QLatin1Char('u'));
    const QString url40 = url39 + QLatin1Char('z');
    landforge::StartPageLink shortLink(QStringLiteral("Guide"), url39, nullptr);
    landforge::StartPageLink longLink(QStringLiteral("Guide"), url40, nullptr);
    EXPECT_EQ(shortLink.subTitle(), url39);
    EXPECT_EQ(longLink.subTitle(), url40.left(22) + QStringLiteral("...") + url40.right(15));
    EXPECT_EQ(longLink.subTitle().size(), 40);
    EXPECT_EQ(longLink.toolTip(), url40);
    EXPECT_EQ(longLink.title(), QStringLiteral("Guide"));
}

TEST(StartPage, CtrlNChoosesANewCreateModeProject)
{
    SettingsSandbox settings;
    landforge::StartPageDialog dialog(nullptr);
    const int result = runWith(dialog, [&] {
        dialog.activateWindow();
        // A shortcut only reaches the active window, so being exposed is not enough.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Through the window system, as a real key press arrives.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_N, Qt::ControlModifier);
        // A button's shortcut clicks it after a short animation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 3000));
        // If the shortcut did nothing, closing the dialog here lets exec() return, and the test
        // fails on the result below instead of hanging.
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.choice(), 0);
}

TEST(StartPage, ChoosingARecentProjectAcceptsWithItsFileName)
{
    SettingsSandbox settings;
    QSettings().setValue(QStringLiteral("general/recentprojects"),
                         QStringList{QStringLiteral("/p/first.kpj"), QStringLiteral("/p/second.kpj")});
    landforge::StartPageDialog dialog(nullptr);
    // Entry 1 is the second project, which shows that the name comes from the clicked label and
    // not simply from the first one. Code 2 is ProjectFile.
    const int result = runWith(dialog, [&] { QTest::mouseClick(recentEntries(&dialog).at(1), Qt::LeftButton); });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.choice(), 2);
    EXPECT_EQ(dialog.filename(), QStringLiteral("/p/second.kpj"));

    // The open button leaves the file dialog to the main window: code 3.
    landforge::StartPageDialog other(nullptr);
    EXPECT_EQ(runWith(other, [&] { other.findChild<QPushButton*>(QStringLiteral("openProjectButton"))->click(); }),
              QDialog::Accepted);
    EXPECT_EQ(other.choice(), 3);
    // Close rejects whatever was chosen.
    landforge::StartPageDialog closed(nullptr);
    EXPECT_EQ(runWith(closed, [&] { closed.reject(); }), QDialog::Rejected);
    EXPECT_EQ(closed.choice(), 4);
}

TEST(StartPage, LinksComeFromTheLocaleResourceOrTheCommonOne)
{
    SettingsSandbox settings;
    struct Case {
        bool resources;
        const char* locale;
        QStringList titles;
        QStringList links;
    };
    const Case cases[] = {
        {true, "fr_FR", {"Manuals", "", "Community"}, {"User guide", "Tutorial", "Forum"}},
        {true, "ja_JP", {QString::fromUtf8("マニュアル")}, {QString::fromUtf8("利用の手引き")}},
        {true, "th_TH", {}, {}}, // its own resource is broken: no links
        {false, "fr_FR", {}, {}},
    };
    // A fresh dialog is needed for each case, since a link list loads only once.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.resources);
        // Registered before loadLinks() looks for the files, and declared before the dialog so
        // that it is destroyed after it. Without it neither the locale's path nor the common one
        // can be opened.
        std::unique_ptr<LinkResources> resources(c.resources ? new LinkResources : nullptr);
        landforge::StartPageDialog dialog(nullptr);
        dialog.loadLinks(QLatin1String(c.locale));
        auto links = dialog.findChild<landforge::StartPageLinks*>();
        ASSERT_TRUE(links);
        QStringList titles, linkTitles;
        // Section headings are the only QLabels in the list, because the links derive from QWidget
        // directly. The two searches therefore separate headings from links.
        for (auto label : links->findChildren<QLabel*>()) {
            titles << label->text();
        }
        for (auto link : links->findChildren<landforge::StartPageLabel*>()) {
            linkTitles << link->title();
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(linkTitles, c.links);
        // No empty "Support" pane: the tab is there only with links.
        auto tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        ASSERT_TRUE(tabs);
        // The "Start Project" tab remains in every case, so the count is 1 without links and 2
        // with them.
        EXPECT_EQ(tabs->count(), c.links.isEmpty() ? 1 : 2);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Start Project"));
    }
}
