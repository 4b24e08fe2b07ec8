#pragma once

#include "AbstractCrosssectionWindow.h"
#include "EdgeVisualizeWindowI.h"
#include "PostSolutionInfo.h"

#include <string>

class PostCrosssectionWindow;

// The drawing area of the post-processing cross-section window: shows one
// result zone, chosen by dimension and zone name.
class PostCrosssectionInternalWindow : public AbstractCrosssectionWindow, public EdgeVisualizeWindowI {
public:
    explicit PostCrosssectionInternalWindow(QWidget* parent);
    ~PostCrosssectionInternalWindow() override;

    // Lets the user choose the zone to show; false when there is none or the
    // choice was cancelled.
    bool setupInitialSetting();
    void setDimensionAndZone(PostSolutionInfo::Dimension dimension, const std::string& zoneName);
    PostSolutionInfo::Dimension dimension() const;
    const std::string& zoneName() const;

    void loadFromProjectMainFile(const QDomNode& node) override;
    void saveToProjectMainFile(QXmlStreamWriter& writer) override;
    void updateEdgeFocus() override;

protected:
    QMdiSubWindow* mdiSubWindow() const override;
    v4Grid* grid() override;
    v4Grid* additionalGrid() override;
    QString additionalGridPrefix() override;

private:
    v4PostZoneDataContainer* zoneContainer() const;
    PostCrosssectionWindow* parentWindow() const;

    PostSolutionInfo::Dimension m_dimension;
    std::string m_zoneName;
};
