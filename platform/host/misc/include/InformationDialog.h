#pragma once

#include <QString>

class QWidget;

// Messages that the user can switch off, one setting per name.
class InformationDialog {
public:
    // Shows the message unless the user chose not to see the message of this
    // name again.
    static void warning(QWidget* parent, const QString& title, const QString& message, const QString& name);

private:
    InformationDialog() = delete;
};
