#pragma once

#include "../GuimiscExport.h"

#include <QPointF>
#include <QTransform>

class QPainter;

namespace guimisc {
namespace restorer {

// Moves the painter's origin; the former transform is back at the end.
class GUIMISC_EXPORT QPainterTranslateChanger {
public:
    QPainterTranslateChanger(QPainter* painter, const QPointF& offset);
    QPainterTranslateChanger(const QPainterTranslateChanger&) = delete;
    QPainterTranslateChanger& operator=(const QPainterTranslateChanger&) = delete;
    ~QPainterTranslateChanger();

private:
    QPainter* m_painter;
    QTransform m_transform;
};

} // namespace restorer
} // namespace guimisc
