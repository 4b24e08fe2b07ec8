/*
 * Finds translation files by locale name and installs them in the application, the program's own
 * first and Qt's last. Qt searches translators in reverse order of installation, so Qt's file is
 * asked first.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

QStringList languageFiles(const QString& folder, const QString& language)
{
    const QDir dir(folder);
    QStringList files;
    for (const QFileInfo& info :
         dir.entryInfoList(QStringList() << QString("*_%1.qm").arg(language), QDir::Files, QDir::Unsorted)) {
        files << info.absoluteFilePath();
    }
    return files;
}

QString qtLanguage(const QString& language)
{
    if (language == "zh_TW") return language;
    // "ja_JP" gives "ja"; a name shorter than two characters comes back unchanged.
    return language.left(2);
}

void installTranslations(QCoreApplication* app, const QString& language)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const QString& file : languageFiles(programDir.filePath("languages"), language)) {
        const QFileInfo info(file);
        // The application is the parent and deletes the translator, which must stay alive while
        // installed.
        auto* translator = new QTranslator(app);
        // "umbo_ja_JP.qm" is passed as "umbo_ja_JP"; load() adds the ".qm" itself.
        translator->load(info.fileName().section('.', 0, 0), info.absolutePath());
        app->installTranslator(translator);
    }
    auto* qtTranslator = new QTranslator(app);
    qtTranslator->load(QString("qt_%1.qm").arg(qtLanguage(language)), programDir.filePath("translations"));
    app->installTranslator(qtTranslator);
}
