/*
 * Registers a custom QSettings format and reads typed values from the default store with a
 * fallback. The format's two callbacks let Qt's own INI code work on a temporary file and copy
 * between that file and the device QSettings hands them. The read functions and storeDefault share
 * typedValue, which decides whether a stored value fits the type of the default. useEditorFormat
 * has to run before the first QSettings() that should use the format, since the default format is
 * taken at construction.
 */
#include "preferences/Settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QStringList>

namespace landforge {
namespace settings {

namespace {

// The stored value converted to the default's type, or the default; *read
// tells whether it came from the stored value.
QVariant typedValue(const QVariant& stored, const QVariant& defaultValue, bool* read = nullptr)
{
    bool ok = stored.isValid();
    QVariant value = stored;
    if (ok) {
        // The type of the default decides the parsing, as INI values come back as text. With an
        // int default, "12" gives 12, while "12.5" fails and gives the default.
        switch (defaultValue.type()) {
        case QVariant::Bool:
            if (stored.type() != QVariant::Bool) {
                const QString t = stored.toString().trimmed().toLower();
                ok = t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("false") ||
                     t == QLatin1String("0");
                // Any other word, such as "yes", leaves ok false, so the false computed here is
                // dropped in favour of the default.
                value = t == QLatin1String("true") || t == QLatin1String("1");
            }
            break;
        case QVariant::Int: value = stored.toString().trimmed().toInt(&ok); break;
        case QVariant::Double: value = stored.toString().trimmed().toDouble(&ok); break;
        case QVariant::StringList:
            // A plain string is accepted because an INI file stores a list of one element as just
            // that string.
            ok = stored.type() == QVariant::StringList || stored.type() == QVariant::String ||
                 stored.canConvert<QStringList>();
            value = stored.toStringList();
            break;
        default: break;
        }
    }
    if (read) {
        *read = ok;
    }
    return ok ? value : defaultValue;
}

bool readIni(QIODevice& device, QSettings::SettingsMap& map)
{
    // QSettings opens INI files by path and not from a QIODevice, hence the copy. Closing it below
    // flushes the bytes and keeps the file; it is removed when the object goes out of scope.
    QTemporaryFile copy;
    if (!copy.open()) {
        return false;
    }
    copy.write(device.readAll());
    copy.close();
    QSettings ini(copy.fileName(), QSettings::IniFormat);
    const QString general = QStringLiteral("General/");
    for (const QString& key : ini.allKeys()) {
        // Only the leading group is changed: "General/locale" becomes "general/locale", and keys
        // of other groups pass unchanged.
        const QString name = key.startsWith(general) ? QStringLiteral("general/") + key.mid(general.size()) : key;
        map.insert(name, ini.value(key));
    }
    return ini.status() == QSettings::NoError;
}

bool writeIni(QIODevice& device, const QSettings::SettingsMap& map)
{
    QTemporaryFile copy;
    if (!copy.open()) {
        return false;
    }
    copy.close();
    {
        QSettings ini(copy.fileName(), QSettings::IniFormat);
        for (auto it = map.begin(); it != map.end(); ++it) {
            ini.setValue(it.key(), it.value());
        }
        // Forces the text onto the disk, so that the status covers the write and the file can be
        // read back below.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            return false;
        }
    }
    QFile text(copy.fileName());
    if (!text.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = text.readAll();
    return device.write(bytes) == bytes.size();
}

} // namespace

QSettings::Format editorFormat()
{
    // The static runs the registration once; a repeated call would register a further format with
    // a different id.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("conf"), readIni, writeIni);
    return format;
}

void useEditorFormat() { QSettings::setDefaultFormat(editorFormat()); }

bool readBool(const QString& key, bool defaultValue)
{
    return typedValue(QSettings().value(key), defaultValue).toBool();
}

int readInt(const QString& key, int defaultValue) { return typedValue(QSettings().value(key), defaultValue).toInt(); }

double readDouble(const QString& key, double defaultValue)
{
    return typedValue(QSettings().value(key), defaultValue).toDouble();
}

QVariant storeDefault(const QString& key, const QVariant& defaultValue)
{
    QSettings settings;
    bool stored = false;
    const QVariant value = typedValue(settings.value(key), defaultValue, &stored);
    // A value the file holds already is not written again: each write of
    // the file is synced to the disk, a wait at every start.
    if (!stored) {
        // Reached for a missing key and also for unusable text: "abc" under an int default of 5 is
        // replaced by 5.
        settings.setValue(key, value);
    }
    return value;
}

} // namespace settings
} // namespace landforge
