#pragma once

#include "PostProcessorWindowProjectDataItem.h"

// The project item of a post-processing cross-section window; saves the
// window's zone and line in the project file.
class PostCrosssectionWindowProjectDataItem : public PostProcessorWindowProjectDataItem {
    Q_OBJECT

public:
    PostCrosssectionWindowProjectDataItem(ProjectDataItem* parent, int index, QWidget* parentWindow);
    ~PostCrosssectionWindowProjectDataItem() override;

    QString windowId() const override;
    // Lets the user choose the zone of a new window; false when none was chosen.
    bool setupInitialSetting();

protected:
    void doLoadFromProjectMainFile(const QDomNode& node) override;
    void doSaveToProjectMainFile(QXmlStreamWriter& writer) override;
};
