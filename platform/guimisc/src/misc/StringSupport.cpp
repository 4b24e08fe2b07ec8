/*
 * Converts and tests strings, splits a single CSV line, and remembers the last used folder for the
 * whole process behind a mutex.
 */
#include "guimisc/LastIODirectory.h"
#include "guimisc/StringSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace guimisc {

std::string StringSupport::toStr(const QString& str)
{
    QByteArray bytes = str.toLocal8Bit();
    // The size is passed along so that embedded null characters don't cut the string short.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool StringSupport::isAscii(const QString& str)
{
    for (QChar c : str) {
        if (c.unicode() >= 128) {
            return false;
        }
    }
    return true;
}

// The input a,"b,""c""", gives three fields: a, then b,"c" and an empty one after the last comma.
// An empty line gives one empty field.
QStringList StringSupport::parseCSVLine(const QString& line)
{
    QString l = line;
    while (l.endsWith('\n') || l.endsWith('\r')) {
        l.chop(1);
    }

    QStringList ret;
    QString field;
    bool inQuotes = false;
    for (int i = 0; i < l.size(); ++i) {
        QChar c = l.at(i);
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < l.size() && l.at(i + 1) == '"') {
                    field.append('"');
                    // Skips the second quote of the pair, which would otherwise end the quoted
                    // part.
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.append(c);
            }
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            ret.push_back(field);
            field.clear();
        } else {
            field.append(c);
        }
    }
    ret.push_back(field);
    return ret;
}

namespace {

QMutex lastDirMutex;
QString lastDir;

} // namespace

QString LastIODirectory::get()
{
    QMutexLocker lock(&lastDirMutex);
    if (lastDir.isEmpty()) {
        return QDir::homePath();
    }
    return lastDir;
}

void LastIODirectory::set(const QString& folder)
{
    QMutexLocker lock(&lastDirMutex);
    lastDir = folder;
}

// Takes no lock here: set() locks the mutex itself, and it is not recursive.
void LastIODirectory::setFromAbsoluteFileName(const QString& filename) { set(QFileInfo(filename).absolutePath()); }

} // namespace guimisc
