#pragma once

#include <QApplication>

// One application object for all tests of the program.
inline QApplication* ensureApp()
{
    static int argc = 1;
    static char arg0[] = "guimisc_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = nullptr;
    if (QApplication::instance() == nullptr) {
        app = new QApplication(argc, argv);
    }
    return app;
}
