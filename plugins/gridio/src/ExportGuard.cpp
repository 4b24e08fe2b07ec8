/*
 * Runs an export so that a failure ends in a message box and a false result instead of an
 * exception. The check runs first, before the target is opened; the writer then fills a
 * ReplacingFile, which is committed on success and cancelled otherwise. What either callback
 * throws is turned into text by thrownBy, so both share one way of reporting.
 */
#include "ExportGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <exception>
#include <optional>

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

// Runs work; gives the text of what it threw, nothing when it returned.
std::optional<QString> thrownBy(const std::function<void()>& work, const char* translationContext)
{
    try {
        work();
        return std::nullopt;
    } catch (const guimisc::exception::QStringRuntimeError& e) {
        // Caught ahead of std::exception to keep the message as a QString, without a conversion
        // from the local 8-bit encoding.
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate(translationContext, "Unknown error.");
    }
}

} // namespace

bool guardedExport(const QString& fileName, QWidget* parent, const char* translationContext, bool tellOpenFailure,
                   const std::function<void()>& check, const std::function<void(QIODevice*)>& write)
{
    if (const std::optional<QString> refusal = thrownBy(check, translationContext)) {
        showFailure(fileName, parent, translationContext, *refusal);
        return false;
    }
    guimisc::ReplacingFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        // With tellOpenFailure false the user sees nothing here, and the false result is the only
        // sign.
        if (tellOpenFailure) showFailure(fileName, parent, translationContext, file.reason());
        return false;
    }
    // Stays false when write throws, as commit is then skipped, and when commit itself returns
    // false; in the second case cause is empty.
    bool committed = false;
    std::optional<QString> cause = thrownBy(
        [&] {
            write(&file);
            committed = file.commit();
        },
        translationContext);
    if (committed) {
        // What of the earlier file could not be kept (its group), told once.
        if (!file.notice().isEmpty()) {
            QMessageBox::warning(parent, QCoreApplication::translate(translationContext, "Warning"), file.notice());
        }
        return true;
    }
    // A write that failed tells the system's reason rather than the writer's.
    if (!file.reason().isEmpty()) cause = file.reason();
    file.cancel();
    showFailure(fileName, parent, translationContext, cause.value_or(QString()));
    return false;
}
