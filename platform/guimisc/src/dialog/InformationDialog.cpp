/*
 * Shows a message box that the user can silence for good: a ticked check box stores a flag in
 * QSettings under the caller's key, and later calls with that key return without a box. Messages
 * sharing a key are silenced together.
 */
#include "guimisc/dialog/InformationDialog.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QSettings>

namespace guimisc {
namespace dialog {

namespace {

QString settingKey(const QString& key) { return QString("informationdialog/%1").arg(key); }

} // namespace

void InformationDialog::information(QWidget* parent, const QString& title, const QString& message, const QString& key)
{
    if (isSuppressed(key)) {
        return;
    }

    QMessageBox box(QMessageBox::Information, title, message, QMessageBox::Ok, parent);
    box.setObjectName("InformationDialog");
    auto check = new QCheckBox(QMessageBox::tr("Do not show this message again"), &box);
    check->setObjectName("dontShowCheckBox");
    box.setCheckBox(check);
    // Blocks until the box closes. The result is not used, so the tick counts however it was
    // closed.
    box.exec();
    if (check->isChecked()) {
        setSuppressed(key, true);
    }
}

bool InformationDialog::isSuppressed(const QString& key)
{
    QSettings settings;
    return settings.value(settingKey(key), false).toBool();
}

void InformationDialog::setSuppressed(const QString& key, bool suppressed)
{
    QSettings settings;
    settings.setValue(settingKey(key), suppressed);
}

} // namespace dialog
} // namespace guimisc
