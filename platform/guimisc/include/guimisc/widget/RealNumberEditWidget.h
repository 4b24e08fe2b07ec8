#pragma once

#include "../GuimiscExport.h"

#include <QLineEdit>

namespace guimisc {
namespace widget {

// A line edit for a real number (C-locale syntax). Text that is no number
// leaves value() at the last valid number.
class GUIMISC_EXPORT RealNumberEditWidget : public QLineEdit {
    Q_OBJECT

public:
    explicit RealNumberEditWidget(QWidget* parent = nullptr);
    ~RealNumberEditWidget() override;

    double value() const;
    bool hasValidValue() const;

public slots:
    void setValue(double value);

signals:
    void valueChanged(double value);

private slots:
    void handleTextEdited(const QString& text);

private:
    double m_value;
    bool m_valid;
};

} // namespace widget
} // namespace guimisc
