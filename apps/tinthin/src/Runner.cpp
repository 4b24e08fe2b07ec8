/*
 * Keeps a window alive while a long computation runs on a second thread. The GUI thread starts the
 * worker, then alternates between a bounded wait, a read of the shared status object and event
 * processing. The status object is the only link back from the engine, so it must outlive the
 * thread.
 */
#include "Runner.h"

#include <QApplication>
#include <QString>
#include <memory>

#include "WaitDialog.h"
#include "tinshrink/tinshrink.h"

TinShrinkExecuteThread::TinShrinkExecuteThread(const std::string& input, const std::string& output, double interval,
                                               int subdivision, double minimumArea, double distanceThreshold1,
                                               double distanceThreshold2, double angleThreshold,
                                               StatusContainerI* status)
    : m_input(input), m_output(output), m_interval(interval), m_subdivision(subdivision), m_minimumArea(minimumArea),
      m_distanceThreshold1(distanceThreshold1), m_distanceThreshold2(distanceThreshold2),
      m_angleThreshold(angleThreshold), m_status(status)
{}

// Waits here, while the strings and the status pointer used by run() still exist; destroying a
// QThread that is still running would abort the program.
TinShrinkExecuteThread::~TinShrinkExecuteThread() { wait(); }

void TinShrinkExecuteThread::run()
{
    tinshrink_main(m_input, m_output, m_interval, m_subdivision, m_minimumArea, m_distanceThreshold1,
                   m_distanceThreshold2, m_angleThreshold, m_status);
}

Runner::Runner(const std::string& input, const std::string& output, double interval, int subdivision,
               double minimumArea, double distanceThreshold1, double distanceThreshold2, double angleThreshold,
               StatusContainerGui* status)
    : m_thread(input, output, interval, subdivision, minimumArea, distanceThreshold1, distanceThreshold2,
               angleThreshold, status),
      m_status(status)
{}

Runner::~Runner() = default;

void Runner::run()
{
    std::unique_ptr<WaitDialog> dialog(new WaitDialog(nullptr));
    dialog->disableCancelButton();
    dialog->showProgressBar();
    dialog->setRange(0, 100);
    dialog->setProgress(0);
    dialog->show();
    // Lets the dialog paint before the first wait, which can block this thread for a full second.
    QApplication::processEvents();

    m_thread.start(QThread::InheritPriority);
    while (!m_thread.isFinished()) {
        // Returns early once the engine finishes, so a short run is not held for the whole second
        // and its final status is still read below.
        m_thread.wait(1000);
        std::string text1;
        std::string text2;
        int percentage = 0;
        m_status->getStatus(&text1, &text2, &percentage);
        const QString message =
            QString("%1 %2").arg(QString::fromUtf8(text1.c_str())).arg(QString::fromUtf8(text2.c_str()));
        dialog->setMessage(message);
        dialog->setProgress(percentage);
        QApplication::processEvents();
    }
    // The loop ends with 0 whatever the engine returned, and this works only once exec() is
    // running.
    QApplication::exit(0);
}
