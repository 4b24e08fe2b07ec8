#pragma once

// The TIN items and their view; their controller is in
// ReadOnlyTinItemController.h.

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"

#include "tin/core/Tin.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>

#include <future>
#include <memory>
#include <vector>

namespace guimisc {
namespace colormapper {
class ElevationColorMapper;
}
} // namespace guimisc

namespace landforge {

// The TIN of a project window: owns one TIN or none, keeps it in its data
// file "readOnlyTin.tin" as a TIN archive and shows " (no data)" in its
// caption while it holds no TIN or an empty one.
class ReadOnlyTinItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit ReadOnlyTinItem(mvc::core::ModelItem* parent);
    ~ReadOnlyTinItem() override;

    tin::core::Tin* tin() const;
    // Takes ownership of tin (null allowed) and deletes the previous TIN.
    void setTin(tin::core::Tin* tin);
    // Moves the previous TIN into old (an empty TIN when there was none) and
    // takes ownership of tin.
    void swapTin(tin::core::Tin* tin, tin::core::Tin& old);
    void setName(const QString& name);
    void updateCaption();
    // Writes the TIN as a binary STL file; throws on failure.
    // What of the earlier file could not be kept (TinExporter::exportTin).
    QString exportTin(const QString& filename);

    QString itemTypeName() const override;

signals:
    // The changed part of the TIN after an edit in place.
    void tinChanged(const tin::core::Tin& partialTin);
    // The TIN was replaced by another one (or by none).
    void tinReplaced();

private:
    void loadExternalData(const std::string& path) override;
    void saveExternalData(const std::string& path) override;
    QRectF myBoundingBox() const override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;
    // Waits for the spatial index that a load builds on a thread of its own.
    void settle() const;

    tin::core::Tin* m_tin = nullptr;
    QString m_name;
    // A loaded TIN's spatial index, built while the project goes on loading
    // and showing; the TIN is touched only after it (see settle()).
    mutable std::future<void> m_indexing;
    // The loaded TIN's box, read before its index is started: a fit while
    // the index is built needs no wait.
    QRectF m_loadedBox;
};

// The edited TIN of an edit-mode project, kept in "tin.tin".
class TinItem : public ReadOnlyTinItem {
    Q_OBJECT

public:
    explicit TinItem(mvc::core::ModelItem* parent);
    ~TinItem() override;
};

class ReadOnlyTinItemView : public mvc::core::ModelItemViewT<ReadOnlyTinItem> {
public:
    explicit ReadOnlyTinItemView(const ReadOnlyTinItem* item);
    ~ReadOnlyTinItemView() override;

    // Paints the TINs of the checked views into layers, on threads side by
    // side (each TIN's triangles in two halves, each half a layer), for the
    // painter's device (a plain image or pixmap drawn without transform);
    // each view's next paint draws its layers in turn instead of its
    // triangles, so the caller paints the views in its order right after.
    // The faces are opaque, so the layers give the pixels that painting
    // the triangles in turn gives (where faded edges overlap across layers
    // their blend may round one step apart). With fewer than two such
    // views, or with a painter that is not plain, nothing is prepared and
    // the views paint as usual.
    static void prepareLayers(const std::vector<const ReadOnlyTinItemView*>& views, QPainter* painter,
                              const QTransform& transform, const QRectF& area);
    // Drops the layers that no paint used.
    static void dropLayers(const std::vector<const ReadOnlyTinItemView*>& views);

private:
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
    void paintTinOf(QPainter* painter, const QTransform& transform, const QRectF& area) const;
    const guimisc::colormapper::ElevationColorMapper& mapper() const;

    mutable std::vector<std::unique_ptr<QImage>> m_layers;
};

} // namespace landforge
