/*
 * Declares the dialog that asks for the import step; step() reads the spin box, a child of the
 * dialog.
 */
#pragma once

#include <QDialog>

class QSpinBox;
class QWidget;

namespace landforge {

class CoordinatePointsGroupItemImportSettingDialog : public QDialog {
    Q_OBJECT

public:
    explicit CoordinatePointsGroupItemImportSettingDialog(QWidget* parent);
    ~CoordinatePointsGroupItemImportSettingDialog() override;
    int step() const;

private:
    QSpinBox* m_step;
};

} // namespace landforge
