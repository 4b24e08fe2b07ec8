#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// Plain files in folder whose names match "*_<language>.qm", unsorted.
QStringList languageFiles(const QString& folder, const QString& language);
// The language of Qt's own translation file "qt_<language>.qm": "zh_TW"
// stays whole, every other language keeps its first two characters.
QString qtLanguage(const QString& language);
// Installs the program's translations from "languages" and Qt's from
// "translations", both beside the program.
void installTranslations(QCoreApplication* app, const QString& language);
