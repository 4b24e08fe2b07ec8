#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// One application object for all tests of a program.
inline QApplication* ensureHostTestApp()
{
    static int argc = 1;
    static char arg0[] = "host_tests";
    static char* argv[] = {arg0, nullptr};
    if (QApplication::instance() == nullptr) {
        new QApplication(argc, argv);
    }
    return qApp;
}

// Runs handle on the next modal dialog as soon as it shows (the caller then
// opens it with exec()); it waits for at most about two seconds, and no
// longer than `owner` lives (the test's own object): a watcher left from a
// test whose dialog never came would otherwise take the dialog of the next
// test, with the references of one that has ended.
inline void whenModalShows(QObject* owner, std::function<void(QWidget*)> handle)
{
    auto timer = new QTimer(owner);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, handle]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && ++*tries < 200) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (modal != nullptr) {
            handle(modal);
        }
    });
    timer->start(10);
}
