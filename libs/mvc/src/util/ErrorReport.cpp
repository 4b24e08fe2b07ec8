#include "mvc/util/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

namespace mvc {
namespace util {

void ErrorReport::report(QWidget* parent, const QString& message)
{
    QWidget* p = parent ? parent : QApplication::activeWindow();
    const QString text = message.isEmpty() ? QApplication::translate("mvc::util::ErrorReport", "An unknown error occurred.")
                                           : message;
    QMessageBox::critical(p, QApplication::translate("mvc::util::ErrorReport", "Error"), text);
}

} // namespace util
} // namespace mvc
