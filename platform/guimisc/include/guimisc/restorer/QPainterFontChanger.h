#pragma once

#include "../GuimiscExport.h"

#include <QFont>

class QPainter;

namespace guimisc {
namespace restorer {

// Sets the point size of the painter's font; the former font is back at the end.
// A size below 1 leaves the font as it is.
class GUIMISC_EXPORT QPainterFontChanger {
public:
    QPainterFontChanger(QPainter* painter, int size);
    QPainterFontChanger(QPainter* painter, const QFont& font);
    QPainterFontChanger(const QPainterFontChanger&) = delete;
    QPainterFontChanger& operator=(const QPainterFontChanger&) = delete;
    ~QPainterFontChanger();

private:
    QPainter* m_painter;
    QFont m_font;
};

} // namespace restorer
} // namespace guimisc
