/*
 * Rewrites library failure texts by first cutting the file notes that name the working copy, then
 * putting the user's path wherever the copy is still mentioned.
 */
#include "model/FileMessages.h"

#include <QDir>
#include <QRegularExpression>

namespace landforge {

namespace {

// " (file: copy)" and " (file: copy, line: n)" for the copy in either form
// of separators.
QRegularExpression fileNote(const QString& copy)
{
    const QString a = QRegularExpression::escape(copy);
    const QString b = QRegularExpression::escape(QDir::toNativeSeparators(copy));
    // Both paths go in with one arg() call, so a "%2" inside a path is not taken for a
    // placeholder.
    return QRegularExpression(QStringLiteral(" \\(file: (?:%1|%2)(?:, line: (\\d+))?\\)").arg(a, b));
}

QString withoutNote(QString text, const QString& copy)
{
    const QRegularExpression note = fileNote(copy);
    for (QRegularExpressionMatch m = note.match(text); m.hasMatch(); m = note.match(text)) {
        const QString line = m.captured(1);
        text.replace(m.capturedStart(), m.capturedLength(),
                     line.isEmpty() ? QString() : QStringLiteral(" (line %1)").arg(line));
    }
    return text;
}

} // namespace

QString reasonOnly(const QString& text, const QString& copy, const QString& userFile)
{
    if (copy.isEmpty()) {
        return text;
    }
    // Notes go first: once the path in them was replaced, the pattern built from copy would no
    // longer find them.
    QString result = withoutNote(text, copy);
    if (!userFile.isEmpty()) {
        result.replace(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(userFile));
        result.replace(copy, QDir::toNativeSeparators(userFile));
    }
    return result;
}

} // namespace landforge
