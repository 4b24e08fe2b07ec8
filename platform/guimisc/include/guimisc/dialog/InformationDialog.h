#pragma once

#include "../GuimiscExport.h"

#include <QString>

class QWidget;

namespace guimisc {
namespace dialog {

// An information message with a "Do not show this message again" box. The
// choice is kept per key in the application's settings
// ("informationdialog/<key>").
class GUIMISC_EXPORT InformationDialog {
public:
    static void information(QWidget* parent, const QString& title, const QString& message, const QString& key);

    static bool isSuppressed(const QString& key);
    static void setSuppressed(const QString& key, bool suppressed);

private:
    InformationDialog() = delete;
};

} // namespace dialog
} // namespace guimisc
