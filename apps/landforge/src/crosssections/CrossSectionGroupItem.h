#pragma once

// The cross-section group item and its view; the controller that adds and
// deletes sections is in CrossSectionGroupItemController.h.

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"
#include "tin/core/Point.h"

#include <functional>
#include <vector>

class QWidget;

namespace landforge {

class CrossSectionItem;

// The data file name of the section at the 1-based position n among the
// group's children: "crosssection%1.png" (no such file is written).
void setCrossSectionFilename(CrossSectionItem* item, int n);

// "Cross sections": the folder of the cross sections of an edit-mode
// project, newest additions first, saved as one "CrossSection" element per
// section.
class CrossSectionGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit CrossSectionGroupItem(mvc::core::ModelItem* parent);
    ~CrossSectionGroupItem() override;

    // A new section under the group without a browser row; the attach
    // command that the caller pushes makes it a child.
    CrossSectionItem* newCrossSection(const QString& name, const tin::core::Point& start, const tin::core::Point& end);
    std::vector<CrossSectionItem*> crossSections() const;

    // What opens the window of one section ("Show cross section"); the
    // window layer sets it. Without it no window opens.
    using WindowOpener = std::function<QWidget*(CrossSectionItem*)>;
    void setWindowOpener(WindowOpener opener);
    // The new window of the section, or null.
    QWidget* openWindow(CrossSectionItem* item) const;

    QString itemTypeName() const override;

private:
    WindowOpener m_windowOpener;

    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;
};

class CrossSectionGroupItemView : public mvc::core::ModelItemViewT<CrossSectionGroupItem> {
public:
    explicit CrossSectionGroupItemView(const CrossSectionGroupItem* item);
    ~CrossSectionGroupItemView() override;
};

} // namespace landforge
