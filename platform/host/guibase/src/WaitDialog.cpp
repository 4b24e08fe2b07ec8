/*
 * Forwards the parent to the guimisc dialog, adding no behaviour.
 */
#include "WaitDialog.h"

WaitDialog::WaitDialog(QWidget* parent) : guimisc::dialog::WaitDialog(parent) {}

WaitDialog::~WaitDialog() = default;
