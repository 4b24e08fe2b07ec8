#pragma once

#include <QObject>
#include <QThread>
#include <string>

#include "tinshrink/StatusContainerGui.h"

// Runs the engine once with the values it was built with.
class TinShrinkExecuteThread : public QThread {
public:
    TinShrinkExecuteThread(const std::string& input, const std::string& output, double interval, int subdivision,
                           double minimumArea, double distanceThreshold1, double distanceThreshold2,
                           double angleThreshold, StatusContainerI* status);
    ~TinShrinkExecuteThread() override;

protected:
    void run() override;

private:
    std::string m_input;
    std::string m_output;
    double m_interval;
    int m_subdivision;
    double m_minimumArea;
    double m_distanceThreshold1;
    double m_distanceThreshold2;
    double m_angleThreshold;
    StatusContainerI* m_status;
};

// Shows the wait dialog while the engine runs on its thread, polls the
// status once a second and ends the event loop when the engine is done.
class Runner : public QObject {
    Q_OBJECT

public:
    Runner(const std::string& input, const std::string& output, double interval, int subdivision, double minimumArea,
           double distanceThreshold1, double distanceThreshold2, double angleThreshold, StatusContainerGui* status);
    ~Runner() override;

public slots:
    void run();

private:
    TinShrinkExecuteThread m_thread;
    StatusContainerGui* m_status;
};
