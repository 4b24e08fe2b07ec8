#pragma once

#include <QApplication>

namespace landforgebench {

// The application of the benchmarks: the offscreen platform unless
// QT_QPA_PLATFORM names another (the bird's-eye renders need xcb under an
// X server).
inline QApplication* app()
{
    static int argc = 1;
    static char name[] = "landforge_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return new QApplication(argc, argv);
    }();
    return a;
}

} // namespace landforgebench
