/*
 * Scope guards for a painter or widget: a constructor records the present state and applies a new
 * one, and the destructor puts the record back. A guard restores the whole pen, font or transform,
 * so nested guards on one painter must end in reverse order, as local variables do. The painter
 * guards use their raw pointer again at the end, so the painter must outlive them.
 */
#include "guimisc/restorer/CursorChanger.h"
#include "guimisc/restorer/QPainterFontChanger.h"
#include "guimisc/restorer/QPainterPenBrushChanger.h"
#include "guimisc/restorer/QPainterRotateChanger.h"
#include "guimisc/restorer/QPainterTranslateChanger.h"

#include <QPainter>
#include <QWidget>

namespace guimisc {
namespace restorer {

QPainterPenBrushChanger::QPainterPenBrushChanger(QPainter* painter, const QPen& pen, const QBrush& brush)
    : m_painter{painter}, m_pen{painter->pen()}, m_brush{painter->brush()}
{
    painter->setPen(pen);
    painter->setBrush(brush);
}

QPainterPenBrushChanger::~QPainterPenBrushChanger()
{
    m_painter->setPen(m_pen);
    m_painter->setBrush(m_brush);
}

QPainterFontChanger::QPainterFontChanger(QPainter* painter, int size) : m_painter{painter}, m_font{painter->font()}
{
    // A size below 1 keeps the current font; the destructor then just sets that same font again.
    if (size < 1) {
        return;
    }
    QFont f = m_font;
    f.setPointSize(size);
    painter->setFont(f);
}

QPainterFontChanger::QPainterFontChanger(QPainter* painter, const QFont& font)
    : m_painter{painter}, m_font{painter->font()}
{
    painter->setFont(font);
}

QPainterFontChanger::~QPainterFontChanger() { m_painter->setFont(m_font); }

QPainterRotateChanger::QPainterRotateChanger(QPainter* painter, double degrees)
    : m_painter{painter}, m_transform{painter->transform()}
{
    // This combines with the current transform; undoing it by the saved matrix also drops other
    // transform changes made meanwhile.
    painter->rotate(degrees);
}

QPainterRotateChanger::~QPainterRotateChanger() { m_painter->setTransform(m_transform); }

QPainterTranslateChanger::QPainterTranslateChanger(QPainter* painter, const QPointF& offset)
    : m_painter{painter}, m_transform{painter->transform()}
{
    painter->translate(offset);
}

QPainterTranslateChanger::~QPainterTranslateChanger() { m_painter->setTransform(m_transform); }

CursorChanger::CursorChanger(QWidget* widget, const QCursor& cursor) : m_widget{widget}, m_cursor{}, m_hadCursor{false}
{
    if (widget == nullptr) {
        return;
    }
    // Must be read before setCursor(), which sets this attribute. cursor() alone can't tell an own
    // cursor from one inherited from the parent.
    m_hadCursor = widget->testAttribute(Qt::WA_SetCursor);
    m_cursor = widget->cursor();
    widget->setCursor(cursor);
}

CursorChanger::~CursorChanger()
{
    if (m_widget.isNull()) {
        return;
    }
    if (m_hadCursor) {
        m_widget->setCursor(m_cursor);
    } else {
        // Setting m_cursor here would pin the inherited shape to the widget.
        m_widget->unsetCursor();
    }
}

} // namespace restorer
} // namespace guimisc
