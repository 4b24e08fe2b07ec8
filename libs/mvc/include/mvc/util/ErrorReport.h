#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace mvc {
namespace util {

// Boundary between Qt's event handling and code that may throw: runs a
// function, and reports an escaping exception in an "Error" message box
// instead of letting it end the program.
class ErrorReport {
public:
    template <class F>
    static bool guard(QWidget* parent, F&& f)
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception& e) {
            report(parent, QString::fromUtf8(e.what()));
        } catch (...) {
            report(parent, QString());
        }
        return false;
    }

    // Shows the message in a critical message box titled "Error".
    static void report(QWidget* parent, const QString& message);
};

} // namespace util
} // namespace mvc
