#pragma once

// The point items of a create-mode project: the item that owns a point set
// and keeps it in a binary point file, and its view with the display
// setting. Their controller is in CoordinatePointsBaseItemController.h.

#include "guimisc/xml/BoolContainer.h"
#include "guimisc/xml/ColorContainer.h"
#include "guimisc/xml/CompositeContainer.h"
#include "guimisc/xml/IntContainer.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"
#include "tin/core/PointSet.h"

#include <memory>
#include <string>

namespace landforge {

class CoordinatePointsBaseItemController;
class CoordinatePointsBaseItemView;

// A model item that owns one point set and stores it as a binary point file
// (count field -1); base of the imported point items and of the points for
// the TIN.
class CoordinatePointsBaseItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    CoordinatePointsBaseItem(const QString& caption, tin::core::PointSet* pointSet, mvc::core::ModelItem* parent,
                             int options);
    ~CoordinatePointsBaseItem() override;

    tin::core::PointSet* pointSet() const;
    CoordinatePointsBaseItemController* pointsController() const;
    CoordinatePointsBaseItemView* pointsView() const;

    QString itemTypeName() const override;

    // Reads a point file: binary, or text when the file does not start with
    // the binary point header. Throws the reader's exception.
    static tin::core::PointSet readPointFile(const std::string& path);
    // Gives the points the ids 0..n-1 in the set's order and writes them.
    static void writePointFile(const std::string& path, const tin::core::PointSet& set);

protected:
    void loadExternalData(const std::string& path) override;
    void saveExternalData(const std::string& path) override;
    QRectF myBoundingBox() const override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

private:
    std::unique_ptr<tin::core::PointSet> m_pointSet;
};

// Colour, marker radius (pixels) and whether markers take the colour of
// their elevation.
class CoordinatePointsBaseItemViewSetting : public guimisc::xml::CompositeContainer {
public:
    CoordinatePointsBaseItemViewSetting();
    CoordinatePointsBaseItemViewSetting(const QColor& color, int radius, bool useColorByValue);
    CoordinatePointsBaseItemViewSetting(const CoordinatePointsBaseItemViewSetting& other);
    CoordinatePointsBaseItemViewSetting& operator=(const CoordinatePointsBaseItemViewSetting& other);
    ~CoordinatePointsBaseItemViewSetting() override;

    guimisc::xml::ColorContainer color;
    guimisc::xml::IntContainer radius;
    guimisc::xml::BoolContainer useColorByValue;
};

class CoordinatePointsBaseItemView : public mvc::core::ModelItemViewT<CoordinatePointsBaseItem> {
public:
    explicit CoordinatePointsBaseItemView(const CoordinatePointsBaseItem* item);
    ~CoordinatePointsBaseItemView() override;

    const CoordinatePointsBaseItemViewSetting& setting() const;
    void setSetting(const CoordinatePointsBaseItemViewSetting& setting);

protected:
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;

private:
    CoordinatePointsBaseItemViewSetting m_setting;
};

} // namespace landforge
