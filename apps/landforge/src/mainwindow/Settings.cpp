/*
 * Reads settings in the type of their default, so a missing or unreadable entry gives the default
 * instead of zero or false. The read functions leave the store untouched; storeDefault writes the
 * resulting value back.
 */
#include "mainwindow/Settings.h"

#include <QSettings>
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
        // Settings kept as text come back as strings, so words and digits are both accepted: "
        // TRUE " and "1" give true, "yes" gives the default.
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
        // The whole text must be a number: "12" gives 12, while "3.5" fails and gives the default.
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
    // Defaults of other types get the stored value unconverted.
    default: return stored;
    }
}

} // namespace

bool readBool(const QString& key, bool defaultValue)
{
    return typedValue(QSettings().value(key), defaultValue).toBool();
}

int readInt(const QString& key, int defaultValue) { return typedValue(QSettings().value(key), defaultValue).toInt(); }

double readDouble(const QString& key, double defaultValue)
{
    return typedValue(QSettings().value(key), defaultValue).toDouble();
}

// A valid entry survives, an unreadable one is overwritten by the default.
QVariant storeDefault(const QString& key, const QVariant& defaultValue)
{
    QSettings settings;
    const QVariant value = typedValue(settings.value(key), defaultValue);
    settings.setValue(key, value);
    return value;
}

} // namespace settings
} // namespace landforge
