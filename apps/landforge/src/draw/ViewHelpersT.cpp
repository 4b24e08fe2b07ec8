/*
 * Works out where the overlays' texts go and what the slope labels say. computeSlopeLabels gives
 * positions, texts and alignment flags in world terms; SlopeViewHelperT passes them to its text
 * helpers, which convert each anchor to widget pixels and call paintAlignedText. The font size is
 * read from the settings when a slope helper is built, not at each paint.
 */
#include "draw/ViewHelpersT.h"

#include <QFontMetrics>

#include <cmath>

namespace landforge {

void paintAlignedText(QPainter* painter, const QPointF& anchor, const QString& text, double angle, int alignment)
{
    const QFontMetrics metrics(painter->font());
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    int dx = 0;
    if (alignment & Qt::AlignLeft) {
        dx = 0;
    } else if (alignment & Qt::AlignRight) {
        dx = w;
    } else if (alignment & Qt::AlignHCenter) {
        dx = w / 2;
    }
    int dy = 0;
    if (alignment & Qt::AlignTop) {
        dy = h;
    } else if (alignment & Qt::AlignBottom) {
        dy = 0;
    } else if (alignment & Qt::AlignVCenter) {
        dy = h / 2;
    }
    painter->save();
    painter->translate(anchor);
    painter->rotate(angle);
    // This shift comes after the rotation, so it runs along the turned text: a 40 pixel wide text
    // with AlignRight starts 40 pixels back along its own baseline.
    painter->translate(-dx, dy);
    painter->drawText(QPointF(0, 0), text);
    painter->restore();
}

bool computeSlopeLabels(const QPointF& start, const QPointF& end, SlopeLabels* labels)
{
    const double x1 = start.x(), y1 = start.y(), x2 = end.x(), y2 = end.y();
    if (std::abs(x1 - x2) <= 1e-12 && std::abs(y1 - y2) <= 1e-12) {
        return false;
    }
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    labels->runPos = QPointF((x1 + x2) / 2, y1);
    labels->risePos = QPointF(x2, (y1 + y2) / 2);
    labels->ratioPos = QPointF((x1 + x2) / 2, (y1 + y2) / 2);
    labels->run = QString::number(std::abs(dx), 'f', 2);
    labels->rise = QString::number(std::abs(dy), 'f', 2);
    labels->ratio.clear();
    // A level or upright segment has no gradient and keeps the text empty. From (0, 0) to (4, 2)
    // it is 4 / 2, "1 : 2.00".
    if (dx != 0 && dy != 0) {
        labels->ratio = QStringLiteral("1 : ") + QString::number(std::abs(dx / dy), 'f', 2);
    }
    labels->runAlignment = Qt::AlignHCenter | (dy > 0 ? Qt::AlignTop : Qt::AlignBottom);
    labels->riseAlignment = Qt::AlignVCenter | (dx > 0 ? Qt::AlignLeft : Qt::AlignRight);
    labels->ratioAlignment = (dy > 0 ? Qt::AlignBottom : Qt::AlignTop) | (dx > 0 ? Qt::AlignRight : Qt::AlignLeft);
    return true;
}

int slopeFontSize()
{
    QSettings settings;
    return settings.value(QStringLiteral("font/global_fontsize")).toInt();
}

} // namespace landforge
