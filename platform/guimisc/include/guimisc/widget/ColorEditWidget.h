#pragma once

#include "../GuimiscExport.h"

#include <QColor>
#include <QLabel>

namespace guimisc {
namespace widget {

// Shows a colour; a click opens a colour dialog.
class GUIMISC_EXPORT ColorEditWidget : public QLabel {
    Q_OBJECT

public:
    explicit ColorEditWidget(QWidget* parent = nullptr);
    ~ColorEditWidget() override;

    QColor color() const;

public slots:
    void setColor(const QColor& color);
    void openDialog();

signals:
    void colorChanged(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    // Fills the inside with the colour itself: a palette alone does not
    // reach the screen under every style and parent (a tool bar of a
    // window in an MDI area shows the window colour).
    void paintEvent(QPaintEvent* e) override;

private:
    void updateLook();

    QColor m_color;
};

} // namespace widget
} // namespace guimisc
