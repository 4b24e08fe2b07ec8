#include "ExportGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <exception>

#include "guimisc/exception/QStringRuntimeError.h"

bool guardedExport(QFile* file, QWidget* parent, const char* translationContext, const std::function<void()>& write)
{
    QString cause;
    try {
        write();
        file->flush();
        if (file->error() == QFileDevice::NoError) return true;
        cause = file->errorString();
    } catch (const guimisc::exception::QStringRuntimeError& e) {
        cause = e.message();
    } catch (const std::exception& e) {
        cause = QString::fromLocal8Bit(e.what());
    } catch (...) {
        cause = QCoreApplication::translate(translationContext, "Unknown error.");
    }
    const QString name = file->fileName();
    file->close();
    file->remove();
    QMessageBox::critical(parent, QCoreApplication::translate(translationContext, "Error"),
                          QCoreApplication::translate(translationContext, "Error occured while exporting to %1")
                                  .arg(QDir::toNativeSeparators(name)) +
                              "\n" + cause);
    return false;
}
