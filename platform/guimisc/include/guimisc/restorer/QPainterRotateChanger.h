#pragma once

#include "../GuimiscExport.h"

#include <QTransform>

class QPainter;

namespace guimisc {
namespace restorer {

// Rotates the painter's coordinate system by degrees (clockwise on screen);
// the former transform is back at the end.
class GUIMISC_EXPORT QPainterRotateChanger {
public:
    QPainterRotateChanger(QPainter* painter, double degrees);
    QPainterRotateChanger(const QPainterRotateChanger&) = delete;
    QPainterRotateChanger& operator=(const QPainterRotateChanger&) = delete;
    ~QPainterRotateChanger();

private:
    QPainter* m_painter;
    QTransform m_transform;
};

} // namespace restorer
} // namespace guimisc
