#pragma once

#include "guimisc/xml/StringContainer.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/ModelItemView.h"
#include "tin/core/Point.h"

#include <memory>
#include <string>
#include <vector>

namespace landforge {

// A chain of points of the parent's point set that the triangulation keeps
// as edges; stored as a file of point ids, one a line ("breakline%1.bln").
class BreaklineItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    using Points = std::vector<std::shared_ptr<tin::core::Point>>;

    // Takes ownership of points.
    BreaklineItem(const QString& caption, Points* points, mvc::core::ModelItem* parent);
    // For loading: empty caption and chain.
    explicit BreaklineItem(mvc::core::ModelItem* parent);
    ~BreaklineItem() override;

    const Points& points() const;
    void setPoints(const Points& points);
    void setExternalFileIndex(int index);

    // Writes the ids the chain's points carry now, one a line.
    static void writeBreaklineFile(const std::string& path, const BreaklineItem* item);
    // Reads the ids and resolves them against the parent's point set; an id
    // no point carries, or a line whose first field is no number, throws
    // common::exception::InvalidFileFormatException naming the file.
    static void readBreaklineFile(const std::string& path, BreaklineItem* item);

    QString itemTypeName() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    void loadExternalData(const std::string& path) override;
    void saveExternalData(const std::string& path) override;
    QRectF myBoundingBox() const override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

    guimisc::xml::StringContainer m_caption;
    std::unique_ptr<Points> m_points;
};

class BreaklineItemController : public mvc::core::ModelItemControllerT<BreaklineItem> {
    Q_OBJECT

public:
    explicit BreaklineItemController(const BreaklineItem* item);
    ~BreaklineItemController() override;
    void addCustomMenuItems(QMenu* menu) override;
};

class BreaklineItemView : public mvc::core::ModelItemViewT<BreaklineItem> {
public:
    explicit BreaklineItemView(const BreaklineItem* item);
    ~BreaklineItemView() override;

protected:
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
};

} // namespace landforge
