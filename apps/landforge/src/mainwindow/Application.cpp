#include "mainwindow/Application.h"

#include "mainwindow/MainWindow.h"
#include "preferences/PreferencePages.h"
#include "preferences/Settings.h"

#include "gdalimg/GdalImageLoader.h"
#include "guimisc/Termination.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace landforge {

namespace {

int signalFds[2] = {-1, -1};

void handleSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; the event loop does the rest. The
    // flag stops long work that runs without the event loop (waits for the
    // unzip process, the parse of "project.xml").
    guimisc::Termination::request();
    const ssize_t written = ::write(signalFds[0], &byte, 1);
    (void)written;
}

void installTranslators(QApplication* app, const QString& locale)
{
    const QDir languages = languagesFolder();
    if (!languages.exists()) {
        return;
    }
    const QStringList files = languages.entryList({QStringLiteral("*_%1.qm").arg(locale)}, QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        auto translator = new QTranslator(app);
        translator->load(QFileInfo(file).completeBaseName(), languages.absolutePath());
        app->installTranslator(translator);
    }
}

} // namespace

void installTerminationHandler(MainWindow* window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalFds) != 0) {
        return;
    }
    auto notifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        const ssize_t got = ::read(signalFds[1], &byte, 1);
        (void)got;
        // The project goes once the event loops have ended: the signal may
        // come while an open or save runs below a nested loop.
        window->requestTermination();
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int runEditor(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TAFO"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tafo.jp"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelpa"));
    settings::useEditorFormat();

    const QString locale = QSettings().value(QStringLiteral("general/locale"), QLocale::system().name()).toString();
    installTranslators(&app, locale);
    gdalimg::GdalImageLoader::init();

    MainWindow window;
    window.show();
    installTerminationHandler(&window);

    // The start page or the file of the command line opens as the event
    // loop's first work, so that a termination signal that comes while a
    // dialog is open ends the whole loop.
    QTimer::singleShot(0, &window, [&window] {
        if (!window.checkWorkspacePath()) {
            return;
        }
        const QStringList args = QCoreApplication::arguments();
        for (int i = 1; i < args.size(); ++i) {
            if (!args.at(i).startsWith(QLatin1Char('-'))) {
                window.openProject(args.at(i));
                return;
            }
        }
        window.openStartDialog();
    });
    const int status = app.exec();
    if (window.terminationRequested()) {
        window.terminate();
        return 0;
    }
    return status;
}

} // namespace landforge
