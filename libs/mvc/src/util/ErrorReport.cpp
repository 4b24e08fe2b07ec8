#include "mvc/util/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QtGlobal>

namespace mvc {
namespace util {

void ErrorReport::report(QWidget* parent, const QString& message)
{
    // A box is modal and runs its own event loop; an error raised while one
    // is open (a repaint of a broken item, say) is logged instead of
    // stacking boxes without end.
    static bool reporting = false;
    const QString text =
        message.isEmpty() ? QApplication::translate("mvc::util::ErrorReport", "An unknown error occurred.") : message;
    if (reporting) {
        qWarning("%s", qPrintable(text));
        return;
    }
    reporting = true;
    QWidget* p = parent ? parent : QApplication::activeWindow();
    QMessageBox::critical(p, QApplication::translate("mvc::util::ErrorReport", "Error"), text);
    reporting = false;
}

} // namespace util
} // namespace mvc
