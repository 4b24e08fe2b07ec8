#pragma once

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPluginLoader>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>

// The application of the test program, with its settings and its temporary
// folder (TMPDIR) in a folder of its own.
inline QTemporaryDir& testFolder()
{
    static QTemporaryDir folder;
    return folder;
}

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "gridio_tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    qputenv("TMPDIR", QDir(testFolder().path()).filePath("tmp").toLocal8Bit());
    QDir(testFolder().path()).mkpath("tmp");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, testFolder().filePath("settings"));
    new QApplication(argc, argv);
    QCoreApplication::setOrganizationName("KelpaTests");
    QCoreApplication::setApplicationName("gridio_tests");
}

// The plug-in object of the library, as the host loads it.
template <class Interface>
Interface* loadPlugin(const char* library, QPluginLoader* loader)
{
    ensureApp();
    loader->setFileName(QString(KELPA_BINARY_DIR "/lib/lib%1.so").arg(library));
    return qobject_cast<Interface*>(loader->instance());
}

// Runs work while a timer presses OK on every message box it opens; returns
// the box texts in order.
inline QStringList withBoxesAnswered(const std::function<void()>& work)
{
    QStringList texts;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&texts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->windowTitle() + ": " + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    timer.start();
    work();
    return texts;
}

inline int runCommand(const std::string& command) { return std::system(command.c_str()); }
