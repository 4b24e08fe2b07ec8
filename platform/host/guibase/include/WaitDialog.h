#pragma once

#include "guimisc/dialog/WaitDialog.h"

// The host's wait dialog: a message, a progress bar and a Cancel button that
// can be switched off.
class WaitDialog : public guimisc::dialog::WaitDialog {
    Q_OBJECT

public:
    explicit WaitDialog(QWidget* parent = nullptr);
    ~WaitDialog() override;
};
