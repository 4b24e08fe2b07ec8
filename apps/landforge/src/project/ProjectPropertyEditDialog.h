#pragma once

// The dialog that holds the coordinate system's edit form.

#include <QDialog>

class QDialogButtonBox;
class QWidget;

namespace landforge {

class ProjectPropertyEditWidget;

// "Project Property": holds one edit widget and a Close button.
class ProjectPropertyEditDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProjectPropertyEditDialog(QWidget* parent);
    ~ProjectPropertyEditDialog() override;
    void setWidget(ProjectPropertyEditWidget* widget);

private:
    QDialogButtonBox* m_buttonBox;
};

} // namespace landforge
