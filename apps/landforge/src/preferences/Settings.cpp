#include "preferences/Settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QStringList>

namespace landforge {
namespace settings {

namespace {

// The stored value converted to the default's type, or the default.
QVariant typedValue(const QVariant& stored, const QVariant& defaultValue)
{
    if (!stored.isValid()) {
        return defaultValue;
    }
    bool ok = false;
    switch (defaultValue.type()) {
    case QVariant::Bool: {
        if (stored.type() == QVariant::Bool) {
            return stored;
        }
        const QString t = stored.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1")) {
            return true;
        }
        if (t == QLatin1String("false") || t == QLatin1String("0")) {
            return false;
        }
        return defaultValue;
    }
    case QVariant::Int: {
        const int v = stored.toString().trimmed().toInt(&ok);
        return ok ? QVariant(v) : defaultValue;
    }
    case QVariant::Double: {
        const double v = stored.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(v) : defaultValue;
    }
    case QVariant::StringList:
        if (stored.type() == QVariant::StringList || stored.type() == QVariant::String) {
            return stored.toStringList();
        }
        return stored.canConvert<QStringList>() ? QVariant(stored.toStringList()) : defaultValue;
    default: return stored;
    }
}

bool readIni(QIODevice& device, QSettings::SettingsMap& map)
{
    QTemporaryFile copy;
    if (!copy.open()) {
        return false;
    }
    copy.write(device.readAll());
    copy.close();
    QSettings ini(copy.fileName(), QSettings::IniFormat);
    const QString general = QStringLiteral("General/");
    for (const QString& key : ini.allKeys()) {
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
    const QVariant value = typedValue(settings.value(key), defaultValue);
    settings.setValue(key, value);
    return value;
}

} // namespace settings
} // namespace landforge
