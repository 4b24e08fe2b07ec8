#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

namespace landforge {
namespace settings {

// Reads a key of the settings store through a fresh settings object. A
// missing key or text that is no value of the type reads as the default.
bool readBool(const QString& key, bool defaultValue);
int readInt(const QString& key, int defaultValue);
double readDouble(const QString& key, double defaultValue);

// The settings file format of the editor: Qt's INI text in
// "~/.config/TAFO/Kelpa.conf", read back with the group "general" as
// written (Qt's own INI reader gives it back as "General", so that keys
// such as "general/locale" would not be found after a restart). Registered
// once and made the default of QSettings() by useEditorFormat.
QSettings::Format editorFormat();
void useEditorFormat();

// The value as read, or the default where the key holds none of its type;
// the key then holds it (written only where it did not).
QVariant storeDefault(const QString& key, const QVariant& defaultValue);

} // namespace settings
} // namespace landforge
