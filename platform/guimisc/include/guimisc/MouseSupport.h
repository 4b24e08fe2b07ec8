#pragma once

#include "GuimiscExport.h"

#include <QPoint>
#include <QPointF>

namespace guimisc {

class GUIMISC_EXPORT MouseSupport {
public:
    // Pick radius in pixels.
    static int nearRadius();
    // True when the two points are no farther apart than limit.
    static bool isNear(const QPointF& p1, const QPointF& p2, double limit);
    // Screen points within nearRadius() pixels.
    static bool isNear(const QPoint& p1, const QPoint& p2);

private:
    MouseSupport() = delete;
};

class GUIMISC_EXPORT KeyboardSupport {
public:
    // Return or Enter (keypad).
    static bool isEnterKey(int key);

private:
    KeyboardSupport() = delete;
};

} // namespace guimisc
