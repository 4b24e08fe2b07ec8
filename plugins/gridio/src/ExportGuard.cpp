#include "ExportGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <exception>

#include "guimisc/ReplacingFile.h"
#include "guimisc/exception/QStringRuntimeError.h"

namespace {

void showFailure(const QString& fileName, QWidget* parent, const char* translationContext, const QString& cause)
{
    QMessageBox::critical(parent, QCoreApplication::translate(translationContext, "Error"),
                          QCoreApplication::translate(translationContext, "Error occured while exporting to %1")
                                  .arg(QDir::toNativeSeparators(fileName)) +
                              "\n" + cause);
}

} // namespace

bool guardedExport(const QString& fileName, QWidget* parent, const char* translationContext, bool tellOpenFailure,
                   const std::function<void(QIODevice*)>& write)
{
    guimisc::ReplacingFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (tellOpenFailure) showFailure(fileName, parent, translationContext, file.reason());
        return false;
    }
    QString cause;
    try {
        write(&file);
        if (file.commit()) {
            // What of the earlier file could not be kept (its group), told once.
            if (!file.notice().isEmpty()) {
                QMessageBox::warning(parent, QCoreApplication::translate(translationContext, "Warning"), file.notice());
            }
            return true;
        }
    } catch (const guimisc::exception::QStringRuntimeError& e) {
        cause = e.message();
    } catch (const std::exception& e) {
        cause = QString::fromLocal8Bit(e.what());
    } catch (...) {
        cause = QCoreApplication::translate(translationContext, "Unknown error.");
    }
    // A write that failed tells the system's reason rather than the writer's.
    if (!file.reason().isEmpty()) cause = file.reason();
    file.cancel();
    showFailure(fileName, parent, translationContext, cause);
    return false;
}
