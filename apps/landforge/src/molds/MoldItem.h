#pragma once

#include "guimisc/xml/StringContainer.h"
#include "mold/core/Mold.h"
#include "mvc/proj/ProjectItem.h"
#include "tin/core/Point.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

class QPoint;

namespace tin {
namespace core {
class Polygon;
class Tin;
} // namespace core
} // namespace tin

namespace landforge {

class DetailView;
class MoldItemController;
class MoldItemView;

// One named mold of an edit-mode project: its name is the attribute "name"
// of its element in "project.xml", its profile a mold file of its own
// ("mold%1.mld", numbered by the group). Vertex i is (L[i], H[i]).
class MoldItem : public mvc::proj::ProjectItem {
    Q_OBJECT

public:
    MoldItem(const QString& name, const mold::core::Mold& mold, mvc::proj::ProjectItem* parent);
    MoldItem(const QString& name, mold::core::Mold::EditType editType, const std::vector<double>& l,
             const std::vector<double>& h, double baseL, double baseH, mvc::proj::ProjectItem* parent);
    // Loading: no name and no mold until the mold file is read.
    explicit MoldItem(mvc::proj::ProjectItem* parent);
    // Empty lists, base point (0, 0).
    MoldItem(mold::core::Mold::EditType editType, mvc::proj::ProjectItem* parent);
    ~MoldItem() override;

    QString name() const;
    void setName(const QString& name);
    // The file name "mold<index>.mld".
    void setFileIndex(int index);

    // The mold itself; null only for a loading item before its file is read.
    const mold::core::Mold* mold() const { return m_mold.get(); }

    std::size_t pointCount() const;
    bool empty() const;
    mold::core::Mold::EditType editType() const;
    double baseL() const;
    double baseH() const;
    const std::vector<double>& l() const;
    const std::vector<double>& h() const;
    // Indices are checked: std::out_of_range "invalid vector<T> subscript".
    double lValue(std::size_t i) const;
    double hValue(std::size_t i) const;
    QPointF pointAt(std::size_t i) const;
    QPointF firstPoint() const;
    QPointF lastPoint() const;
    // The box of the vertices and the base point; null without vertices.
    QRectF boundingRect() const;
    // Ascending indices of the vertices strictly inside the (convex) polygon
    // given in (L, H).
    std::vector<std::size_t> pointsInPolygon(const tin::core::Polygon& polygon) const;

    // Unchecked indices, as the mold's own operations.
    void insertLH(std::size_t i, const QPointF& p);
    void insertLH(std::size_t i, double l, double h);
    void eraseLH(std::size_t i);
    void setLH(std::size_t i, const QPointF& p);
    void setLH(std::size_t i, double l, double h);
    void setLH(const std::vector<double>& l, const std::vector<double>& h);
    void pushbackLH(const QPointF& p);
    void popbackLH();
    void clear();
    void setBasePoint(double l, double h);
    void setEditType(mold::core::Mold::EditType editType);

    // The translated "Add" or "Sub"; other types as the mold library names them.
    static QString editTypeText(mold::core::Mold::EditType type);
    // The text of the item's type; empty without a mold.
    QString editTypeText() const;

    MoldItemController* controller();
    MoldItemView* view();
    // The painter if it was made, else null.
    MoldItemView* existingView() const { return m_view.get(); }
    void setDetailView(DetailView* view) { m_detailView = view; }
    DetailView* detailView() const { return m_detailView; }
    void showRightClickMenu(const QPoint& globalPos);

    // The mold swept along the path; null when the sweep gives nothing. The
    // caller owns the TIN. Throws common::exception::RuntimeException for an
    // open path and a type that is neither Add nor Sub.
    tin::core::Tin* createTin(const std::vector<tin::core::Point>& path, bool closed,
                              const std::unordered_set<std::size_t>& indices) const;

    // Marks the project modified; used by the edits that push no command.
    void markModified();

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    void loadExternalData(const std::string& filename) override;
    void saveExternalData(const std::string& filename) override;

    mold::core::Mold& m();
    const mold::core::Mold& m() const;

    guimisc::xml::StringContainer m_name;
    std::unique_ptr<mold::core::Mold> m_mold;
    std::unique_ptr<MoldItemController> m_controller;
    std::unique_ptr<MoldItemView> m_view;
    DetailView* m_detailView = nullptr;
};

// Whether the outline of the item's mold swept along the path neither
// crosses nor touches itself. An open path is tested as one ring of both
// sides; a closed path side by side (the sides may cross each other). A
// sweep with an empty side is not valid.
bool createMoldOutlineSides(const MoldItem& item, const std::vector<tin::core::Point>& path, bool closed);

// The test of createMoldOutlineSides over two given sides (the sweep's
// first and last section points, in path order).
bool outlineSidesValid(const std::vector<tin::core::Point>& sideA, const std::vector<tin::core::Point>& sideB,
                       bool closed);

// The same test by every pair of edges (no pre-filter): the reference of
// the benchmark.
bool outlineSidesSimplePairwise(const std::vector<tin::core::Point>& sideA, const std::vector<tin::core::Point>& sideB,
                                bool closed);

} // namespace landforge
