#pragma once

#include "../GuimiscExport.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace guimisc {
namespace widget {

// A folder name: a line edit with a browse button.
class GUIMISC_EXPORT DirnameEditWidget : public QWidget {
    Q_OBJECT

public:
    explicit DirnameEditWidget(QWidget* parent = nullptr);
    ~DirnameEditWidget() override;

    QString dirname() const;
    void setDirname(const QString& dirname);

signals:
    void dirnameChanged(const QString& dirname);

private slots:
    void browse();

private:
    QLineEdit* m_edit;
    QPushButton* m_button;
};

} // namespace widget
} // namespace guimisc
