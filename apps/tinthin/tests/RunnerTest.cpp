/*
 * Drives the runner in a real event loop with an input that cannot be read, while a timer records
 * what the dialog shows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "Runner.h"
#include "WaitDialog.h"

namespace {

QApplication* ensureApp()
{
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "tinthin_runner_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    return qApp;
}

} // namespace

TEST(RunnerTest, DialogShowsTheLastStatusOfAQuickEngineAndTheLoopEndsWithZero)
{
    ensureApp();
    StatusContainerGui status;
    Runner runner("/nonexistent/in.stl", "/nonexistent/out.stl", 1, 1, 0, 0.2, 5, 135, &status);

    // What the wait dialog shows while the runner processes events.
    QString message;
    // Outside the dialog's range of 0 to 100, so it shows if the watcher never met a dialog.
    int progress = -1;
    QTimer watcher;
    // A zero interval fires whenever events are processed, including the runner's last pass after
    // it has set the final message. The values are copied because the dialog is gone when run()
    // returns.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<WaitDialog*>(w)) {
                message = dialog->message();
                progress = dialog->progress();
            }
        }
    });
    watcher.start();
    QTimer::singleShot(0, &runner, SLOT(run()));
    EXPECT_EQ(0, QApplication::exec());

    std::string text1;
    std::string text2;
    int percentage = -1;
    status.getStatus(&text1, &text2, &percentage);
    EXPECT_EQ("Error: cannot read the input", text1);
    // The runner joins the two texts with one space.
    EXPECT_EQ(QString::fromStdString(text1 + " " + text2), message);
    EXPECT_EQ(percentage, progress);
}
