#pragma once

#include "../GuimiscExport.h"

#include <QBrush>
#include <QPen>

class QPainter;

namespace guimisc {
namespace restorer {

// Sets the painter's pen and brush; the former ones are back at the end.
class GUIMISC_EXPORT QPainterPenBrushChanger {
public:
    QPainterPenBrushChanger(QPainter* painter, const QPen& pen, const QBrush& brush);
    QPainterPenBrushChanger(const QPainterPenBrushChanger&) = delete;
    QPainterPenBrushChanger& operator=(const QPainterPenBrushChanger&) = delete;
    ~QPainterPenBrushChanger();

private:
    QPainter* m_painter;
    QPen m_pen;
    QBrush m_brush;
};

} // namespace restorer
} // namespace guimisc
