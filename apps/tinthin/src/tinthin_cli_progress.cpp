/*
 * Runs the engine behind a progress window, with the values parsed before any Qt object exists.
 * The event loop starts first, and a queued call then enters the runner, which ends that loop.
 */
#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QVariant>

#include "CommandLine.h"
#include "common/process/StandardDescriptors.h"
#include "Runner.h"
#include "Translations.h"
#include "tinshrink/StatusContainerGui.h"

int main(int argc, char** argv)
{
    common::process::openClosedStandardDescriptors();
    // argc is captured by reference because QApplication keeps a reference to it.
    return runWithCommandLine(argc, argv, [&argc, argv](const CommandLine& line) {
        // Declared before the runner, so it is destroyed after the runner's thread has ended.
        StatusContainerGui status;
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName("Umbo Organization");
        QCoreApplication::setOrganizationDomain("umbo.org");
        QCoreApplication::setApplicationName("Umbo GUI 4");

        // Needs the organization and application names set above to find its storage.
        QSettings settings;
        const QString language = settings.value("general/locale", QLocale::system().name()).toString();
        installTranslations(&app, language);

        Runner runner(line.input, line.output, line.interval, line.subdivision, line.minimumArea,
                      line.distanceThreshold1, line.distanceThreshold2, line.angleThreshold, &status);
        // Queued rather than called directly, since an exit() before exec() would have no effect.
        QTimer::singleShot(0, &runner, SLOT(run()));
        return app.exec();
    });
}
