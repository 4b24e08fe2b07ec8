/*
 * Checks the choice of Qt language names and the file search, using empty files in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Translations.h"

TEST(TranslationsTest, QtTranslationKeepsOnlyTraditionalChineseWhole)
{
    const struct {
        const char* language;
        // The empty name covers input shorter than the two characters kept.
        const char* qt;
    } cases[] = {{"zh_TW", "zh_TW"}, {"ja_JP", "ja"}, {"zh_CN", "zh"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(QString(c.qt), qtLanguage(c.language)) << c.language;
}

TEST(TranslationsTest, EveryPlainFileOfTheLanguageIsFound)
{
    QTemporaryDir dir;
    // Only the first two should match: the third is for another language, and "ja_JP.qm" has no
    // underscore before the language.
    for (const char* name : {"landforge_ja_JP.qm", "umbo_ja_JP.qm", "umbo_en_US.qm", "ja_JP.qm"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder with a matching name must be left out.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub_ja_JP.qm"));
    QStringList found = languageFiles(dir.path(), "ja_JP");
    // The search promises no order, so the list is sorted before comparing.
    found.sort();
    EXPECT_EQ(QStringList() << dir.filePath("landforge_ja_JP.qm") << dir.filePath("umbo_ja_JP.qm"), found);
}
