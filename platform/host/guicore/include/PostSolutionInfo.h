#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "v4PostZoneDataContainer.h"

// The calculation results of the project: zone containers by dimension and
// the current step.
class PostSolutionInfo : public QObject {
    Q_OBJECT

public:
    enum Dimension { dim1D = 0, dim2D = 1, dim3D = 2 };

    explicit PostSolutionInfo(QObject* parent = nullptr);
    ~PostSolutionInfo() override;

    const std::vector<v4PostZoneDataContainer*>& v4ZoneContainers2D() const;
    const std::vector<v4PostZoneDataContainer*>& v4ZoneContainers3D() const;
    // Null when there is no zone of that name.
    v4PostZoneDataContainer* v4ZoneContainer2D(const std::string& zoneName) const;
    v4PostZoneDataContainer* v4ZoneContainer3D(const std::string& zoneName) const;

    // Adds a 2-D or 3-D zone and emits updated(); other dimensions are ignored.
    void addZoneContainer(Dimension dimension, std::unique_ptr<v4PostZoneDataContainer> container);

    int currentStep() const;
    // Emits currentStepUpdated().
    void setCurrentStep(int step);

signals:
    void updated();
    void currentStepUpdated();

private:
    std::vector<std::unique_ptr<v4PostZoneDataContainer>> m_owned;
    std::vector<v4PostZoneDataContainer*> m_zones2D;
    std::vector<v4PostZoneDataContainer*> m_zones3D;
    int m_currentStep = 0;
};
