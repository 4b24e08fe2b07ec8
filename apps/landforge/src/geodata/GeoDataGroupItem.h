#pragma once

// The geodata groups and their view; the editors of a polygon's value are in
// GeoDataGroupValueEditWidgets.h, their dialog in
// GeoDataGroupValueEditDialog.h.

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"

#include <QPair>
#include <QVariant>

#include <set>
#include <vector>

namespace landforge {

class GeoDataPolygonItem;
class GeoDataPolylineItem;

// The editor of one polygon value; implemented by the group's widgets.
class GeoDataGroupValueEditWidget {
public:
    virtual ~GeoDataGroupValueEditWidget();
    virtual QVariant value() const = 0;
    virtual void setValue(const QVariant& value) = 0;
};

// A folder of geodata polygons and polylines with a fixed name key and the
// kind of value its polygons carry. Items added by the user or an import go
// to the front; the group names their data files "geodata%1.dat" by position
// at every save.
class GeoDataGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    enum ValueType { ValueNone = 0, ValueEnumeration = 1, ValueReal = 2 };
    using ValueList = std::vector<QPair<int, QString>>;

    // The value editors the group builds (GeoDataGroupValueEditWidgets.h).
    class EnumValueEditWidget;
    class RealValueEditWidget;

    GeoDataGroupItem(const QString& name, const QString& caption, mvc::core::ModelItem* parent);
    GeoDataGroupItem(const QString& name, const QString& caption, const QString& unit, mvc::core::ModelItem* parent);
    GeoDataGroupItem(const QString& name, const QString& caption, const ValueList& values,
                     mvc::core::ModelItem* parent);
    ~GeoDataGroupItem() override;

    const QString& name() const;
    int valueType() const;
    // A new editor for the value kind, without parent (the caller owns it);
    // null for a group without value.
    GeoDataGroupValueEditWidget* buildValueEditWidget() const;
    void countItems(int* polygons, int* polylines) const;
    // A new item under this group, not yet one of its children.
    GeoDataPolygonItem* createPolygonItem(const QString& caption);
    GeoDataPolylineItem* createPolylineItem(const QString& caption);
    // "Polygon%1" / "Polyline%1" with the first n from 1 whose text no child
    // carries; taken, when given, stands for the children's captions.
    QString newPolygonName(const std::set<QString>* taken = nullptr) const;
    QString newPolylineName(const std::set<QString>* taken = nullptr) const;
    // Marks the project modified (an import that pushes no command).
    void markModified();

    QString itemTypeName() const override;

signals:
    void geoDataPolylineChanged();

private:
    void init(const QString& name, int valueType);
    QString newName(const QString& pattern, const std::set<QString>* taken) const;
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

    QString m_name;
    int m_valueType = ValueNone;
    QString m_unit;
    ValueList m_values;
};

// The group draws nothing itself; its items draw themselves.
class GeoDataGroupItemView : public mvc::core::ModelItemViewT<GeoDataGroupItem> {
public:
    explicit GeoDataGroupItemView(const GeoDataGroupItem* item);
    ~GeoDataGroupItemView() override;
};

} // namespace landforge
