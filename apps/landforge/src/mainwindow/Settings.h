#pragma once

#include <QString>
#include <QVariant>

namespace landforge {
namespace settings {

// Reads a key of the settings store through a fresh settings object. A
// missing key or text that is no value of the type reads as the default.
bool readBool(const QString& key, bool defaultValue);
int readInt(const QString& key, int defaultValue);
double readDouble(const QString& key, double defaultValue);

// The value as read, written back to the same key.
QVariant storeDefault(const QString& key, const QVariant& defaultValue);

} // namespace settings
} // namespace landforge
