#pragma once

// One imported point file: the item, its view and its controller with the
// copy of the selected points into the points for the TIN.

#include "points/CoordinatePointsBaseItemController.h"

#include "guimisc/xml/StringContainer.h"

#include <QString>

class QAction;
class QMenu;

namespace landforge {

// One imported point file.
class CoordinatePointsItem : public CoordinatePointsBaseItem {
    Q_OBJECT

public:
    // Takes ownership of pointSet.
    CoordinatePointsItem(const QString& caption, tin::core::PointSet* pointSet, mvc::core::ModelItem* parent);
    // For loading.
    explicit CoordinatePointsItem(mvc::core::ModelItem* parent);
    ~CoordinatePointsItem() override;

    void setFileIndex(int n);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

    guimisc::xml::StringContainer m_caption;
};

class CoordinatePointsItemView : public CoordinatePointsBaseItemView {
public:
    explicit CoordinatePointsItemView(const CoordinatePointsItem* item);
    ~CoordinatePointsItemView() override;
};

class CoordinatePointsItemController : public CoordinatePointsBaseItemController {
    Q_OBJECT

public:
    explicit CoordinatePointsItemController(const CoordinatePointsItem* item);
    ~CoordinatePointsItemController() override;
    void addCustomMenuItems(QMenu* menu) override;
    QAction* copyAction() const;

public slots:
    void copySelectedPointsToPointsForTin();

private:
    QAction* m_copyAction;
};

} // namespace landforge
