#pragma once

#include "edits/GeoEditSurfaceItemI.h"

#include "guimisc/xml/BoolContainer.h"
#include "mold/core/Mold.h"
#include "mvc/core/ModelItemView.h"
#include "tin/core/Point.h"

#include <memory>
#include <vector>

namespace landforge {

class MoldItem;

// A path edit: a mold swept along a path and merged into the edited TIN.
// Its archive "geoedit%1.ges" holds the path, the mold, the swept TIN, the
// extended sweep that is merged, and the added and removed TINs.
class GeoEditSurfaceItem : public GeoEditSurfaceItemI {
    Q_OBJECT

public:
    GeoEditSurfaceItem(const QString& name, const std::vector<tin::core::Point>& path, bool closed,
                       const QString& moldName, const mold::core::Mold& mold, mvc::core::ModelItem* parent);
    GeoEditSurfaceItem(const QString& name, const std::vector<tin::core::Point>& path, bool closed,
                       const MoldItem* moldItem, mvc::core::ModelItem* parent);
    // Loading: empty name and path, an empty Add mold; no TINs.
    explicit GeoEditSurfaceItem(mvc::core::ModelItem* parent);
    ~GeoEditSurfaceItem() override;

    const std::vector<tin::core::Point>& path() const;
    bool closed() const;
    QString moldName() const;
    const mold::core::Mold& mold() const;
    // The mold swept along the path, or null.
    const tin::core::Tin* tin() const;
    // The extended sweep that is merged into the edited TIN, or null.
    const tin::core::Tin* extendedTin() const;
    bool valid() const;
    void setPath(const std::vector<tin::core::Point>& path);
    void setMold(const QString& moldName, const mold::core::Mold& mold);
    void setClosed(bool closed);
    // Rebuilds valid, tin and extendedtin from path, mold and closed.
    void updateTins();

    bool mergeInto(const tin::core::Tin& current, bool* ok) override;
    const QString& filenamePattern() const override;

    // The archive; read and written in the entry order of the format.
    static void writeArchive(const std::string& path, const std::vector<tin::core::Point>& points,
                             const mold::core::Mold& mold, const tin::core::Tin& tin, const tin::core::Tin& extendedTin,
                             const tin::core::Tin& addedTin, const tin::core::Tin& removedTin);
    struct ArchiveContent {
        std::vector<tin::core::Point> path;
        mold::core::Mold mold;
        tin::core::Tin tin;
        tin::core::Tin extendedTin;
        tin::core::Tin addedTin;
        tin::core::Tin removedTin;
    };
    static ArchiveContent readArchive(const std::string& path);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    void loadExternalData(const std::string& filename) override;
    void saveExternalData(const std::string& filename) override;
    QRectF myBoundingBox() const override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The path with a vertex added e beyond each end of an open path (e the
// mold's height range over tan 80 degrees), s lower for Add and s higher
// for Sub; a closed path or another edit type gives a copy.
std::vector<tin::core::Point> createExtendedPath(const std::vector<tin::core::Point>& path,
                                                 const mold::core::Mold& mold, bool closed);
// The mold with its end segments doubled outward (two vertices: the ends
// move apart by half the segment).
mold::core::Mold createExtendedMold(const mold::core::Mold& mold);

class GeoEditSurfaceItemView : public mvc::core::ModelItemViewT<GeoEditSurfaceItem> {
public:
    explicit GeoEditSurfaceItemView(const GeoEditSurfaceItem* item);

protected:
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
};

} // namespace landforge
