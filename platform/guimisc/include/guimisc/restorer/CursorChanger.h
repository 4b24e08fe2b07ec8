#pragma once

#include "../GuimiscExport.h"

#include <QCursor>
#include <QPointer>

class QWidget;

namespace guimisc {
namespace restorer {

// Shows a cursor on a widget; the former cursor is back at the end.
class GUIMISC_EXPORT CursorChanger {
public:
    CursorChanger(QWidget* widget, const QCursor& cursor);
    CursorChanger(const CursorChanger&) = delete;
    CursorChanger& operator=(const CursorChanger&) = delete;
    ~CursorChanger();

private:
    QPointer<QWidget> m_widget;
    QCursor m_cursor;
    bool m_hadCursor;
};

} // namespace restorer
} // namespace guimisc
