#pragma once

#include "../GuimiscExport.h"

#include <QPointF>
#include <QWidget>

class QLabel;

namespace guimisc {
namespace widget {

// Status-bar display of the mouse position (position plus offset).
class GUIMISC_EXPORT MousePositionWidget : public QWidget {
    Q_OBJECT

public:
    explicit MousePositionWidget(QWidget* parent = nullptr);
    ~MousePositionWidget() override;

    // format as for QString::number ('f', 'g', 'e'), digits its precision.
    void setPrecision(char format, int digits);
    void clear();

    QString xText() const;
    QString yText() const;

public slots:
    void updatePosition(const QPointF& position);
    void setOffset(const QPointF& offset);

private:
    void updateLabels();

    QLabel* m_xLabel;
    QLabel* m_yLabel;
    QPointF m_position;
    QPointF m_offset;
    bool m_hasPosition;
    char m_format;
    int m_digits;
};

} // namespace widget
} // namespace guimisc
